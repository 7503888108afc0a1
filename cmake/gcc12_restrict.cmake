# GCC 12 at -O3 warns -Wrestrict inside libstdc++ for `"F" + std::to_string(i)`
# (GCC bug 105651, a false positive fixed in GCC 13), which -Werror turns into
# a failed Release build. Targets whose code builds strings that way all over
# (the tests, GoogleTest itself) turn the warning off, on that compiler only.
function(silence_gcc12_restrict_false_positive target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

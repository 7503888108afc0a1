# The fuzz targets need clang's libFuzzer (Debian: clang and libclang-rt-dev).
# Say so plainly instead of failing later on a link error.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS -fsanitize=fuzzer)
set(CMAKE_REQUIRED_LINK_OPTIONS -fsanitize=fuzzer)
check_cxx_source_compiles(
  "#include <cstddef>
   #include <cstdint>
   extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }"
  PRODISK_HAVE_LIBFUZZER)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
if(NOT PRODISK_HAVE_LIBFUZZER)
  message(FATAL_ERROR
    "The fuzz targets need clang with libFuzzer (found ${CMAKE_CXX_COMPILER_ID} "
    "${CMAKE_CXX_COMPILER_VERSION}): configure with CC=clang CXX=clang++, after "
    "apt-get install clang libclang-rt-dev")
endif()

# GoogleTest for the test suite, from whichever of Debian's two packages is there:
# the built library (libgtest-dev), or else its sources (googletest, in
# /usr/src/googletest), compiled as part of this build. Either way the suite
# links GTest::gtest and GTest::gtest_main. With neither, the tests are left
# out (and ctest finds none), so that prodisk itself (and `make demo`) still builds.
set(GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH
  "GoogleTest sources to build when no installed GoogleTest is found")

find_package(GTest QUIET)
if(GTest_FOUND)
  set(PRODISK_HAVE_GTEST ON)
  message(STATUS "GoogleTest: the installed library")
elseif(EXISTS ${GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
  set(PRODISK_HAVE_GTEST ON)
  message(STATUS "GoogleTest: built from ${GOOGLETEST_SOURCE_DIR}")
  # GoogleTest alone: no GoogleMock, nothing of it installed with prodisk, and
  # built only when the suite needs it.
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  if(NOT TARGET GTest::gtest)  # versions before 1.11 name them gtest and gtest_main only
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
  silence_gcc12_restrict_false_positive(gtest)
else()
  set(PRODISK_HAVE_GTEST OFF)
  message(STATUS
    "GoogleTest: not found (neither libgtest-dev nor its sources in "
    "${GOOGLETEST_SOURCE_DIR}), so the tests are left out; "
    "apt-get install libgtest-dev to build them")
endif()

# Two entry points for a fresh clone: `make demo` and `make test`.
# Each goal first runs tools/install-deps.sh, which installs what the goal
# lacks when run as root and otherwise prints the apt-get line to run.
BUILD_DIR ?= build
# The suite runs on the build a packager makes (-O3, no asserts); the sanitizer
# build runs it again with asserts and at -O0.
BUILD_TYPE ?= Release
SANITIZE_DIR ?= build-sanitize
FUZZ_DIR ?= build-fuzz
WINDOWS_DIR ?= build-windows
BENCH_DIR ?= build-bench
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 180
FUZZ_TARGETS ?=
PREFIX ?= /usr/local
# Ninja when it is there, make otherwise.
GENERATOR ?= $(if $(shell command -v ninja 2>/dev/null),Ninja,Unix Makefiles)

# To try the set-up of a fresh machine on one that has everything:
# PRETEND_MISSING="libgtest-dev libbenchmark-dev" hides those packages from
# tools/install-deps.sh and from CMake (in a fresh clone: CMake keeps what it
# found in the cache of a build folder).
PRETEND_MISSING ?=
export PRODISK_PRETEND_MISSING := $(PRETEND_MISSING)
CMAKE_FLAGS ?=
ifneq ($(filter libgtest-dev,$(PRETEND_MISSING)),)
  CMAKE_FLAGS += -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
endif
ifneq ($(filter googletest,$(PRETEND_MISSING)),)
  CMAKE_FLAGS += -DGOOGLETEST_SOURCE_DIR=/nonexistent
endif
ifneq ($(filter nlohmann-json3-dev,$(PRETEND_MISSING)),)
  CMAKE_FLAGS += -DCMAKE_DISABLE_FIND_PACKAGE_nlohmann_json=ON
endif
ifneq ($(filter libbenchmark-dev,$(PRETEND_MISSING)),)
  CMAKE_FLAGS += -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
endif

# $(call configure,FOLDER,BUILD_TYPE,MORE CMAKE ARGUMENTS); a folder configured
# before keeps its generator.
configure = cmake --no-warn-unused-cli -S . -B $(1) $(if $(wildcard $(1)/CMakeCache.txt),,-G "$(GENERATOR)") \
  -DCMAKE_BUILD_TYPE=$(2) $(CMAKE_FLAGS) $(3)
deps = ./tools/install-deps.sh

.PHONY: all build test test-fast test-sanitize windows test-windows demo bench fuzz install clean

all: build

build:
	$(deps) test
	$(call configure,$(BUILD_DIR),$(BUILD_TYPE))
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The whole suite, then the whole suite again under ASan and UBSan.
test: test-fast test-sanitize

test-fast: build
	cd $(BUILD_DIR) && ctest --output-on-failure --no-tests=error -j $(JOBS)

test-sanitize:
	$(deps) test
	$(call configure,$(SANITIZE_DIR),Debug,-DPRODISK_SANITIZE=ON)
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && ctest --output-on-failure --no-tests=error -j $(JOBS)

# prodisk.exe for 64-bit Windows, cross-built with MinGW-w64 (posix threads),
# linked statically: it needs only the system's DLLs.
windows_configure = $(call configure,$(WINDOWS_DIR),$(BUILD_TYPE),-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake)
windows:
	$(deps) windows
	$(windows_configure)
	cmake --build $(WINDOWS_DIR) -j $(JOBS) --target prodisk

# The whole suite cross-built, its unit and end-to-end tests run under wine
# against prodisk.exe; then the Linux build's test of the two builds' locks on
# one image (prodisk beside prodisk.exe under wine).
test-windows:
	$(deps) windows
	$(windows_configure)
	cmake --build $(WINDOWS_DIR) -j $(JOBS)
	./tools/wine-ctest.sh $(WINDOWS_DIR) $(JOBS)
	$(deps) test
	$(call configure,$(BUILD_DIR),$(BUILD_TYPE))
	cmake --build $(BUILD_DIR) -j $(JOBS)
	PRODISK_WINDOWS_BUILD=$(abspath $(WINDOWS_DIR)) ./$(BUILD_DIR)/prodisk_tests --gtest_filter='CrossBuildLocks.*'

# Builds what the tour runs (DEMO_TARGETS) alone, no tests, then the tour.
DEMO_TARGETS = prodisk
demo:
	$(deps) demo
	$(call configure,$(BUILD_DIR),$(BUILD_TYPE))
	cmake --build $(BUILD_DIR) -j $(JOBS) --target $(DEMO_TARGETS)
	./demo/tour.sh $(BUILD_DIR)/prodisk

# Whole-process timings of the commands on two full 32 MB volumes, next to cat
# and cp -r (not part of the tests).
bench:
	$(deps) bench
	$(call configure,$(BENCH_DIR),Release,-DPRODISK_TESTS=OFF -DPRODISK_BENCH=ON)
	cmake --build $(BENCH_DIR) -j $(JOBS)
	./$(BENCH_DIR)/prodisk_bench

# libFuzzer runs of the commands that read or change an image: each target for
# FUZZ_SECONDS, one after the other (FUZZ_TARGETS picks some). Needs clang.
fuzz:
	$(deps) fuzz
	CC=clang CXX=clang++ $(call configure,$(FUZZ_DIR),RelWithDebInfo,-DPRODISK_FUZZ=ON -DPRODISK_SANITIZE=ON -DPRODISK_TESTS=OFF)
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	./tests/fuzz/run_fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# prodisk into PREFIX/bin, its man page into PREFIX/share/man/man1, the README
# into PREFIX/share/doc/prodisk.
install:
	$(deps) demo
	$(call configure,$(BUILD_DIR),$(BUILD_TYPE))
	cmake --build $(BUILD_DIR) -j $(JOBS) --target prodisk
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR) $(BENCH_DIR) $(WINDOWS_DIR)

# Two entry points for a fresh clone: `make demo` and `make test`.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
FUZZ_DIR ?= build-fuzz
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 180
FUZZ_TARGETS ?=

.PHONY: all build test test-fast test-sanitize demo bench fuzz clean

all: build

build:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The whole suite, then the whole suite again under ASan and UBSan.
test: test-fast test-sanitize

test-fast: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPRODISK_SANITIZE=ON
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && ctest --output-on-failure -j $(JOBS)

demo: build
	./demo/tour.sh $(BUILD_DIR)/prodisk $(BUILD_DIR)/make_demo_volume

# Whole-process timings of the commands on two full 32 MB volumes, next to cat
# and cp -r (not part of the tests).
bench:
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRODISK_TESTS=OFF -DPRODISK_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	./build-bench/prodisk_bench

# libFuzzer runs of the commands that read an image: each target for
# FUZZ_SECONDS, one after the other (FUZZ_TARGETS picks some). Needs clang.
fuzz:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DPRODISK_FUZZ=ON -DPRODISK_SANITIZE=ON -DPRODISK_TESTS=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	./tests/fuzz/run_fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR) build-bench

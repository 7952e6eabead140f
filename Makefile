# The README's commands: `make test` (build and every test) and `make bench`.
BUILD ?= build
GENERATOR ?= Ninja
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test bench sanitize clean

all: build

deps:
	@tools/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Benchmarks with their goals; not part of `make test` (figures from a
# shared machine are noisy), which only checks that they still run.
bench: build
	@tests/bench/run_benchmarks.py $(BUILD) --instructions

# Every test again with the address and undefined-behaviour sanitizers, in
# $(BUILD)-asan. Leak reports are off: the session keeps its tables for the
# process's life on purpose. The whole build runs slower, so a fuzz input
# counts as slow only after 10 seconds here.
sanitize: deps
	@cmake -S . -B $(BUILD)-asan -G $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWIN16_SANITIZE=ON \
	  -DWIN16_FUZZ_TIMEOUT=10 >/dev/null
	@cmake --build $(BUILD)-asan -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=0:detect_odr_violation=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(BUILD)-asan --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)

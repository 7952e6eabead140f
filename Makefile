# The README's commands: `make test` (build and every test) and `make bench`.
BUILD ?= build
GENERATOR ?= Ninja
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test bench clean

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

clean:
	rm -rf $(BUILD)

# Set-up, build and run on a fresh Debian 12 machine.
#   make demo   installs what is missing, builds, and runs the demo tour
#   make test   installs what is missing, builds, and runs every test
#   make bench  installs what is missing, builds the benchmarks in release mode, runs them, prints the tables
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps configure build demo test bench clean

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	bash scripts/demo.sh $(BUILD)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPHOTOUTIL_BUILD_BENCHMARKS=ON $(CMAKE_FLAGS)
	cmake --build build-bench -j $(JOBS) --target photoutil_bench photoutil_peak_memory
	bash scripts/bench.sh build-bench

clean:
	rm -rf $(BUILD)

# Set-up, build and run on a fresh Debian 12 machine.
#   make demo   installs what is missing, builds, and runs the demo tour
#   make test   installs what is missing, builds, and runs every test
#   make bench  installs what is missing, builds the benchmarks in release mode, runs them, prints the tables
#   make fuzz-long MINUTES=30 [TARGETS="..."]   a longer fuzzing campaign, shared out among the fuzz targets
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
MINUTES ?= 30
TARGETS ?=

.PHONY: deps configure build demo test bench fuzz-long clean

# The tests and the campaign need the sanitizer tree (clang, ASan, UBSan, libFuzzer);
# the demo does not, also in a build folder that the tests configured before.
SANITIZE_FLAGS = -DPHOTOUTIL_SANITIZE=OFF
test fuzz-long: SANITIZE_FLAGS = -DPHOTOUTIL_SANITIZE=ON

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(SANITIZE_FLAGS) $(CMAKE_FLAGS)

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

fuzz-long: build
	bash fuzz/campaign.sh $(BUILD) $(MINUTES) $(JOBS) $(TARGETS)

clean:
	rm -rf $(BUILD)

# Set-up, build and run on a fresh Debian 12 machine.
#   make demo   installs what is missing, builds, and runs the demo tour
#   make test   installs what is missing, builds, and runs every test
#   make bench  installs what is missing, builds the benchmarks in release mode, runs them, prints the tables
#   make fuzz-long MINUTES=30 [TARGETS="..."]   a longer fuzzing campaign, shared out among the fuzz targets
#   make package       the Debian packages of both Qt majors (debian/, dpkg-buildpackage), in build-deb/
#   make package-test  those packages checked by lintian, installed with apt-get, a host built against /usr, purged
#   make windows-test  the tree cross-built for Windows against Qt built from Debian's sources
#                      (scripts/windows-toolchain.sh, cached), its suites run under Wine (label windows)
# Every target takes QT_MAJOR_VERSION=5 (the default) or 6, e.g. `make test QT_MAJOR_VERSION=6`;
# each major builds in a folder of its own unless BUILD names one.
QT_MAJOR_VERSION ?= 5
ifeq ($(QT_MAJOR_VERSION),5)
BUILD ?= build
else
BUILD ?= build-qt$(QT_MAJOR_VERSION)
endif
PACKAGE_DIR ?= build-deb
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
MINUTES ?= 30
TARGETS ?=

WINDOWS_BUILD ?= build-windows-qt$(QT_MAJOR_VERSION)

.PHONY: deps configure build demo test bench fuzz-long package package-test windows-toolchain windows-test clean

# The tests and the campaign need the sanitizer tree (clang, ASan, UBSan, libFuzzer);
# the demo does not, also in a build folder that the tests configured before.
SANITIZE_FLAGS = -DPHOTOUTIL_SANITIZE=OFF
test fuzz-long: SANITIZE_FLAGS = -DPHOTOUTIL_SANITIZE=ON

deps:
	QT_MAJOR_VERSION=$(QT_MAJOR_VERSION) bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQT_MAJOR_VERSION=$(QT_MAJOR_VERSION) \
	  $(SANITIZE_FLAGS) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	bash scripts/demo.sh $(BUILD)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQT_MAJOR_VERSION=$(QT_MAJOR_VERSION) \
	  -DPHOTOUTIL_BUILD_BENCHMARKS=ON $(CMAKE_FLAGS)
	cmake --build build-bench -j $(JOBS) --target photoutil_bench photoutil_peak_memory
	bash scripts/bench.sh build-bench

fuzz-long: build
	bash fuzz/campaign.sh $(BUILD) $(MINUTES) $(JOBS) $(TARGETS)

# One source package builds both Qt majors (QT_MAJOR_VERSION does not apply). It
# builds from a copy of the tree's files (tracked and new, not ignored) in
# PACKAGE_DIR/photoutil, so that dpkg-buildpackage leaves the .deb files and the
# .changes in PACKAGE_DIR and its build folders out of the tree.
package:
	bash scripts/install-deps.sh --package
	rm -rf $(PACKAGE_DIR)
	mkdir -p $(PACKAGE_DIR)/photoutil
	git ls-files -z --cached --others --exclude-standard | \
	  tar --null --ignore-failed-read -T - -cf - | tar -xf - -C $(PACKAGE_DIR)/photoutil
	cd $(PACKAGE_DIR)/photoutil && DEB_BUILD_OPTIONS="parallel=$(JOBS) $(DEB_BUILD_OPTIONS)" dpkg-buildpackage -us -uc -b
	ls -1 $(PACKAGE_DIR)/*.deb

package-test: package
	bash scripts/package-test.sh $(PACKAGE_DIR)

# The toolchain script prints only its prefix on standard output; a cached prefix is found at once.
windows-toolchain: deps
	bash scripts/windows-toolchain.sh $(QT_MAJOR_VERSION)

windows-test: deps
	prefix="$$(bash scripts/windows-toolchain.sh $(QT_MAJOR_VERSION))" && \
	cmake -S . -B $(WINDOWS_BUILD) -G Ninja -C cmake/PhotoUtilWindowsBuild.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQT_MAJOR_VERSION=$(QT_MAJOR_VERSION) -DPHOTOUTIL_WINDOWS_PREFIX="$$prefix" $(CMAKE_FLAGS)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	cd $(WINDOWS_BUILD) && ctest -L windows --output-on-failure

clean:
	rm -rf $(BUILD)

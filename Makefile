# The two commands of the README (make run, make test) and a few more for developers.
# Each installs the Debian packages it needs, then runs a CMake workflow preset (configure,
# build and, for the tests, run them) from CMakePresets.json.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 180
FUZZ_WORKERS ?= 1
FUZZ_SMOKE_SECONDS ?= 30

# How many compilers and tests run at once: cmake --build and ctest read these.
export CMAKE_BUILD_PARALLEL_LEVEL := $(JOBS)
export CTEST_PARALLEL_LEVEL := $(JOBS)

# $(call workflow,PRESET,GROUPS): the missing Debian packages of the dependency GROUPS
# (tools/install-deps.sh), then the workflow PRESET.
workflow = tools/install-deps.sh $(2) && cmake --workflow --preset $(1)

.PHONY: run test build bench fuzz install package package-check clean

build:
	$(call workflow,release,run)

run: build
	build/release/lumikett $(ARGS)

# The package first, then its own tests in its tree, then the fuzz targets briefly, so that
# they keep building and running; the suites close.
test: package
	tools/install-deps.sh run test
	ctest --preset package
	cmake --workflow --preset fuzz
	fuzz/run.sh build/fuzz $(FUZZ_SMOKE_SECONDS)
	cmake --workflow --preset test

bench:
	$(call workflow,bench,run bench)
	bench/run.sh build/bench

fuzz:
	$(call workflow,fuzz,fuzz)
	fuzz/run.sh build/fuzz $(FUZZ_SECONDS) $(FUZZ_WORKERS)

install: build
	cmake --install build/release

# The Debian package, built with Debian's own compiler and linker flags (hardening
# included), which the package preset takes from the environment.
package:
	tools/install-deps.sh run package
	eval "$$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)" && \
	  cmake --workflow --preset package

# Installs the package on this machine, runs it and removes it again (as root).
package-check: package
	tools/install-deps.sh package-check
	tools/package-check.sh build/package

clean:
	rm -rf build

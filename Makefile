# The two commands of the README (make run, make test) and a few more for developers.
# Each installs the Debian packages it needs, configures with a CMake preset, builds and runs.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 180
FUZZ_WORKERS ?= 1
FUZZ_SMOKE_SECONDS ?= 30

.PHONY: run test build bench fuzz install package package-check clean

build:
	tools/install-deps.sh run
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

run: build
	build/release/lumikett $(ARGS)

# The package first, then its own tests in its tree, then the fuzz targets briefly, so that
# they keep building and running; the suites close.
test: package
	tools/install-deps.sh run test
	ctest --preset package -j $(JOBS)
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	fuzz/run.sh build/fuzz $(FUZZ_SMOKE_SECONDS)
	cmake --preset test
	cmake --build --preset test -j $(JOBS)
	ctest --preset test -j $(JOBS)

bench:
	tools/install-deps.sh run bench
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	bench/run.sh build/bench

fuzz:
	tools/install-deps.sh fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	fuzz/run.sh build/fuzz $(FUZZ_SECONDS) $(FUZZ_WORKERS)

install: build
	cmake --install build/release

# The Debian package, built with Debian's own compiler and linker flags (hardening included).
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
package:
	tools/install-deps.sh run package
	cmake --preset package \
	  -DCMAKE_CXX_FLAGS="$$($(DEB_FLAGS) CPPFLAGS) $$($(DEB_FLAGS) CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_FLAGS) LDFLAGS)"
	cmake --build --preset package -j $(JOBS) --target package

# Installs the package on this machine, runs it and removes it again (as root).
package-check: package
	tools/install-deps.sh package-check
	tools/package-check.sh build/package

clean:
	rm -rf build

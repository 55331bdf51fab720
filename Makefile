# Two entry points, both safe to repeat:
#   make run   installs what is missing, builds, and runs the intro
#   make test  installs what is missing, builds, and runs every test suite
#              (release build, AddressSanitizer+UBSan build, ThreadSanitizer build)
#   make package  build/quorvel_<version>_<arch>.deb
#   make install  cmake --install into $(DESTDIR)$(PREFIX)
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

.PHONY: all deps build run test test-release test-asan test-tsan bench clean install package

all: build

deps:
	@tools/install_deps.sh

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS)

run: build
	./build/quorvel

test: test-release test-asan test-tsan

test-release: build
	cd build && ctest --output-on-failure -j 1

test-asan: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_SANITIZE=address -DQUORVEL_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -L unit

test-tsan: deps
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_SANITIZE=thread -DQUORVEL_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && ctest --output-on-failure -L concurrency

install: build
	DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)"

package: build
	cd build && cpack -G DEB

bench: build
	@for b in build/bench/bench_*; do echo "== $$b"; $$b --benchmark_repetitions=5 --benchmark_report_aggregates_only=true; done

clean:
	rm -rf build build-asan build-tsan

# Two entry points, both safe to repeat:
#   make run   installs what is missing, builds, and runs the intro
#   make test  installs what is missing, builds, and runs every test suite
#              (release build, AddressSanitizer+UBSan build, ThreadSanitizer build,
#              arm64 cross build under qemu-user)
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps build run test test-release test-asan test-tsan test-arm64 bench clean

all: build

deps:
	@tools/install_deps.sh

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS)

run: build
	./build/quorvel

test: test-release test-asan test-tsan test-arm64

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

# arm64: cross-built with Debian's cross toolchain; the asset builders and the
# unit and whole-show suites run under qemu-user. Only those suites are built.
# Left to the native stages: the sound-device cases (SDL's audio start hangs
# under qemu-user 7.2) and the second picture render (minutes under qemu; the
# whole-show hashes already check the picture built here).
ARM64_SUITES = cd build-arm64 && ctest -N -L 'unit|slow' | sed -n 's/^ *Test *\#[0-9]*: //p'
ARM64_SKIP = -ModulePlayer.*:PictureBuilder.RendersTheSameBytesAgain
test-arm64: deps
	cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCH=OFF
	cmake --build build-arm64 -j $(JOBS) --target $$($(ARM64_SUITES))
	cd build-arm64 && GTEST_FILTER='$(ARM64_SKIP)' ctest --output-on-failure -L 'unit|slow'

bench: build
	@for b in build/bench/bench_*; do echo "== $$b"; $$b --benchmark_repetitions=5 --benchmark_report_aggregates_only=true; done

clean:
	rm -rf build build-asan build-tsan build-arm64

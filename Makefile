# Two entry points, both safe to repeat:
#   make run   installs what the intro needs (the run set: a compiler, CMake,
#              SDL2, libopenmpt, libpng), builds the intro alone, and runs it
#   make test  installs what is missing, builds, and runs every test suite
#              (release build, clang AddressSanitizer+UBSan build, ThreadSanitizer
#              build, portable build without SIMD, the web page in headless
#              Chromium, arm64 cross build under qemu-user, Windows cross build
#              under Wine) after the static checks (format, clang-tidy, the
#              guide's names)
#   make package  build/quorvel_<version>_<arch>.deb
#   make release-windows  build/quorvel-2002-invitation-win64.zip
#   make bench-windows  the span and converter benchmarks cross-built, run under Wine
#   make sync-windows   the Windows intro under Wine: its sound and jolts measured
#   make install  cmake --install into $(DESTDIR)$(PREFIX)
#   make format  rewrites the C++ sources in the house style (.clang-format)
#   make lint    runs clang-tidy (.clang-tidy) over the engine and the tools
#   make web     build/web/: the show as a web page (index.html, quorvel.js, quorvel.wasm)
#   make web-serve  serves build/web/ on http://localhost:$(WEB_PORT)/
#   make test-web   the page and the wasm engine tested in headless Chromium,
#                   and a headed run of its jolts against its snares
#   make web-sync   each beat's jolt against its snare, the page in a headed
#                   Chromium under Xvfb through a private PulseAudio (a
#                   longer report)
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

.PHONY: all deps deps-test deps-arm64 build programs build-all setup-check run test test-release test-asan test-tsan test-portable test-arm64 \
	bench clean install package format format-check lint doc-check test-static \
	deps-web web-libs web web-serve test-web web-sync deps-windows test-windows release-windows \
	bench-windows sync-windows

all: build-all

# Each stage installs only the package sets it needs (tools/install_deps.sh).
deps:
	@tools/install_deps.sh run

deps-test:
	@tools/install_deps.sh test

deps-arm64:
	@tools/install_deps.sh arm64

deps-web:
	@tools/install_deps.sh web

# The Windows cross toolchain and Wine, then the static mingw libraries built
# once into the cache outside the clone (about 15 minutes the first time).
deps-windows:
	@tools/install_deps.sh windows
	@tools/build_windows_libs.sh >/dev/null

# The intro alone (and the asset builders it embeds): what `make run` needs.
build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS) --target quorvel

run: build
	./build/quorvel

# The intro and its tools (the capture program, the reports): what installs.
programs: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS)

# Everything: the programs, every test suite and the benchmarks.
build-all: deps-test
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=ON -DQUORVEL_BENCH=ON $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS)

test: test-static test-release test-asan test-tsan test-portable test-web test-arm64 test-windows

test-release: build-all
	cd build && ctest --output-on-failure -j 1

# Built with clang, so that both compilers build everything and run the unit suites.
test-asan: deps-test
	cmake -S . -B build-asan-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_SANITIZE=address -DQUORVEL_BENCH=OFF \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ $(CMAKE_FLAGS)
	cmake --build build-asan-clang -j $(JOBS)
	cd build-asan-clang && ctest --output-on-failure -L unit

test-tsan: deps-test
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_SANITIZE=thread -DQUORVEL_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build build-tsan -j $(JOBS) --target quorvel_concurrency_suites
	cd build-tsan && ctest --output-on-failure -L concurrency

install: build-all
	DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)"

package: programs
	cd build && cpack -G DEB

# The static checks: cheap, so they run first. clang-tidy reads the compile
# commands of the release build's directory, which needs configuring only.
test-static: format-check doc-check setup-check lint

format: deps-test
	tools/format.sh

format-check: deps-test
	tools/format.sh --check

# The run set stays fit for a viewer's desktop.
setup-check: deps-test
	tools/check_package_sets.sh --self-test
	tools/check_package_sets.sh

doc-check:
	tools/check_doc_names.sh --self-test
	tools/check_doc_names.sh

lint: deps-test
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=ON -DQUORVEL_BENCH=ON $(CMAKE_FLAGS) >/dev/null
	tools/lint.sh build $(JOBS)

# No SIMD at all, as on a processor without a SIMD path: the unit suites only.
test-portable: deps-test
	cmake -S . -B build-portable -DCMAKE_BUILD_TYPE=Release -DQUORVEL_SIMD=OFF -DQUORVEL_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build build-portable -j $(JOBS) --target quorvel_unit_suites
	cd build-portable && ctest --output-on-failure -L unit

# arm64: cross-built with Debian's cross toolchain; the asset builders and the
# unit and whole-show suites run under qemu-user. Only those suites are built.
# Left to the native stages: the sound-device cases (SDL's audio start hangs
# under qemu-user 7.2) and the second picture render (minutes under qemu; the
# whole-show hashes already check the picture built here), and the tests that
# start a program of their own (the capture program's command line and videos,
# the pin's death test): a process under qemu-user cannot start another arm64
# program without binfmt, and none of them is processor-specific.
ARM64_SUITES = cd build-arm64 && ctest -N -L 'unit|slow' | sed -n 's/^ *Test *\#[0-9]*: //p'
ARM64_SKIP := -ModulePlayer.*:PictureBuilder.RendersTheSameBytesAgain:SimdPathsDeathTest.*:CaptureProgram.*:LosslessVideo.*:Video1080p60.*:UploadVideo.*:Interrupt.*
test-arm64: deps-test deps-arm64
	cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCH=OFF
	cmake --build build-arm64 -j $(JOBS) --target $$($(ARM64_SUITES))
	cd build-arm64 && GTEST_FILTER='$(ARM64_SKIP)' ctest --output-on-failure -L 'unit|slow'

# The web page. The asset builders run natively (build/assets/; the build
# directory is configured as `make build` does unless it already is), then
# emscripten builds the page against the wasm SDL2 and libopenmpt that
# tools/build_web_libs.sh keeps in the cache outside the clone.
WEB_PORT ?= 8642
WEB_ENV = . tools/web_env.sh &&
WEB_ASSETS = font_strip picture_resource music_module icon_pictures
web-libs: deps-web
	@tools/build_web_libs.sh >/dev/null

web: deps web-libs
	test -f build/CMakeCache.txt || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release \
		-DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS) --target $(WEB_ASSETS)
	$(WEB_ENV) libs=$$(tools/build_web_libs.sh --prefix) && \
	nice -n 10 emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release \
		-DQUORVEL_WEB_SDL2=$$(echo "$$libs" | sed -n 's/^sdl2 //p') \
		-DQUORVEL_WEB_OPENMPT=$$(echo "$$libs" | sed -n 's/^libopenmpt //p') \
		-DQUORVEL_ASSET_DIR=$(CURDIR)/build/assets -DQUORVEL_WEB_OUT=$(CURDIR)/build/web >/dev/null && \
	nice -n 10 cmake --build build-web -j $(JOBS)
	@ls -l build/web

web-serve: web
	@echo "Ctrl-C ends"
	node tools/web_serve.js build/web $(WEB_PORT)

# Headless Chromium, driven through the DevTools protocol (puppeteer-core,
# installed from npm into tests/web/node_modules, which git ignores), then one
# headed run on Xvfb through a private PulseAudio. The native capture program
# gives the soundtrack the wasm player must equal.
test-web: deps-test web
	cmake --build build -j $(JOBS) --target quorvel_capture
	tools/test_web.sh

# A longer report of the browser's picture against its sound than the run in
# make test-web (tools/web_sync.sh).
web-sync: deps-test web
	cmake --build build -j $(JOBS) --target quorvel_capture
	tools/web_sync.sh

# Windows: cross-built with mingw-w64 against the libraries built by
# deps-windows; the asset builders, the unit and slow suites, the capture
# program's pinned whole-show hash check and the intro live on a private Xvfb
# (tests/windows/live_under_wine.sh) run under Wine (64-bit, its prefix in the
# cache). Left out, and left to the native stages: the live suites (an X
# server's tools), the concurrency suites (ThreadSanitizer), and the tests
# that start a program of their own the POSIX way (tests/CMakeLists.txt).
# Then the native end-to-end suite watches the Windows intro from outside
# (WINE_WATCHED): it plays into a private PulseAudio null sink whose monitor
# is recorded while the X screen (640x480, the frame pixel for pixel) is
# read; every screen change must be a frame the scenes draw and the sink
# must hear the song, gaps only where a pause of the machine or Wine's own
# stream running dry explains them.
WIN64_CMAKE = cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake \
	-DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCH=OFF
WINE_WATCHED = cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=ON -DQUORVEL_BENCH=ON \
		$(CMAKE_FLAGS) >/dev/null && \
	cmake --build build -j $(JOBS) --target tests_e2e_live && \
	cd build && QUORVEL_XVFB_SCREEN=640x480x24 QUORVEL_WINE_INTRO=$(CURDIR)/build-win64/quorvel.exe \
		../tests/run_under_xvfb.sh tests/tests_e2e_live --gtest_filter='UnderWine.*'
test-windows: deps-test deps-windows
	$(WIN64_CMAKE) -DQUORVEL_TESTS=ON
	cmake --build build-win64 -j $(JOBS)
	cd build-win64 && ctest --output-on-failure -L 'unit|slow|wine_live'
	$(WINE_WATCHED)

# The same watch as a report of the picture against the sound: each beat's
# jolt minus its snare, held to the bounds (under Wine they do not hold; see
# the README).
sync-windows: deps-test deps-windows
	$(WIN64_CMAKE)
	cmake --build build-win64 -j $(JOBS) --target quorvel
	export QUORVEL_WINE_JUDGE_SYNC=1; $(WINE_WATCHED)

# The Windows release zip: the two programs, quorvel.nfo and the licences.
release-windows: deps-windows
	$(WIN64_CMAKE)
	cmake --build build-win64 -j $(JOBS) --target quorvel quorvel_capture
	tools/release_windows.sh build-win64 build/quorvel-2002-invitation-win64.zip

bench: build-all
	@for b in build/bench/bench_*; do echo "== $$b"; $$b --benchmark_repetitions=5 --benchmark_report_aggregates_only=true; done

# The span and converter benchmarks of the Windows build, under Wine (Google
# Benchmark built for mingw from Debian's sources by deps-windows); compare
# their "x memcpy" column with make bench's. Not part of make test.
WIN64_BENCHES = bench_spans bench_converters
bench-windows: deps-windows
	cmake -S . -B build-win64-bench -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake \
		-DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=ON
	cmake --build build-win64-bench -j $(JOBS) --target $(WIN64_BENCHES)
	@for b in $(WIN64_BENCHES); do echo "== $$b.exe (Wine)"; \
		tools/wine_run.sh build-win64-bench/bench/$$b.exe --benchmark_repetitions=5 \
		--benchmark_report_aggregates_only=true || exit 1; done

clean:
	rm -rf build build-asan build-asan-clang build-tsan build-portable build-arm64 build-web build-web-bench build-win64

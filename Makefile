# One-command entry points; see README.md.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

PREFIX ?= $(CURDIR)/stage

.PHONY: all deps configure test asan bench build clean install fuzz demo

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build build -j $(JOBS)

# The example host: installs what is missing, configures build/ and builds only what the
# program needs, then runs demo_host (pictures in a new folder under the temporary folder,
# named at the end).
demo: configure
	@cmake --build build -j $(JOBS) --target demo_host
	@build/bin/demo_host

test: build
	@cd build && ctest --output-on-failure -j $(JOBS) --timeout 600

asan: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 900

# cmake --install into PREFIX (default stage/ in the tree); a prefix that exists and is not a
# folder is refused.
install: build
	@if [ -z "$(PREFIX)" ]; then echo "make install: PREFIX is empty" >&2; exit 1; fi
	@if [ -e "$(PREFIX)" ] && [ ! -d "$(PREFIX)" ]; then \
	  echo "make install: $(PREFIX) exists and is not a folder" >&2; exit 1; fi
	@cmake --install build --prefix "$(PREFIX)"

bench: deps
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF -DBUILD_BENCHMARKS=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bin/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done

# The libFuzzer harnesses under Fuzz/, built with clang under AddressSanitizer and UBSan,
# each run for FUZZ_SECONDS from its committed corpus (new inputs go to build-fuzz/corpus/,
# reports to build-fuzz/crashes/). Fails when any harness reports.
FUZZ_SECONDS ?= 60
fuzz:
	@scripts/install-deps fuzz
	@cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DFUZZ=ON -DBUILD_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzz_harnesses
	@failed=; for corpus in Fuzz/*/corpus; do \
	  name=$$(basename $$(dirname $$corpus)); \
	  mkdir -p build-fuzz/corpus/$$name build-fuzz/crashes; \
	  echo "fuzz: $$name for $(FUZZ_SECONDS) s"; \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/.ci/lsan.supp:print_suppressions=0 \
	  build-fuzz/bin/fuzz_$$name -max_total_time=$(FUZZ_SECONDS) -timeout=30 -rss_limit_mb=2560 \
	    -print_final_stats=1 -artifact_prefix=build-fuzz/crashes/$$name- build-fuzz/corpus/$$name $$corpus \
	    || failed="$$failed $$name"; \
	done; \
	if [ -n "$$failed" ]; then echo "fuzz: reports from$$failed (inputs in build-fuzz/crashes/)"; exit 1; fi

clean:
	rm -rf build build-asan build-bench stage build-fuzz

# The thumbnail pipeline's threaded tests (memory cache, generator registry, image
# generator, providers) under ThreadSanitizer. FFmpeg itself is not instrumented.
.PHONY: tsan
TSAN_FLAGS = -fsanitize=thread -fno-omit-frame-pointer
tsan: deps
	@cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS="$(TSAN_FLAGS)" -DCMAKE_CXX_FLAGS="$(TSAN_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target PlatformTests_AVFoundation VantrelTests
	@TSAN_OPTIONS=halt_on_error=1 build-tsan/bin/PlatformTests_AVFoundation --gtest_filter='AVAssetImageGenerator*:AVURLAsset*'
	@TSAN_OPTIONS=halt_on_error=1 build-tsan/bin/VantrelTests \
	  --gtest_filter='MemoryCache*:ImageGeneratorRegistry*:VideoProvider*:CacheProvider*:StillImageProvider*:GIFProvider*:Factory*:Strip*'

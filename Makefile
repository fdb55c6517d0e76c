# The two commands a newcomer needs: `make run` and `make test`. Both install what is missing first.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc)
ARGS       ?=

.PHONY: all deps configure build run test test-main test-asan bench fuzz clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

run: build
	$(BUILD)/app/lanefall $(ARGS)

test: test-main test-asan

test-main: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

# Sanitizer build: reuses the content the main build rendered instead of rendering it again.
test-asan: build
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DLANEFALL_SANITIZE=ON \
		-DLANEFALL_CONTENT_DIR=$(abspath $(BUILD))/content -DLANEFALL_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j$(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j$(JOBS) -LE no-sanitizer

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

# The readers' fuzzers (save, settings, catalogue, Vorbis) under clang's libFuzzer, FUZZ_SECONDS
# each. New inputs go to $(FUZZ_BUILD)/corpus; tests/corpus holds the seeds the suite replays.
fuzz: deps
	@scripts/install-deps fuzz
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
		-DCMAKE_CXX_COMPILER=clang++ -DLANEFALL_FUZZ=ON -DLANEFALL_BENCH=OFF \
		-DLANEFALL_CONTENT_DIR=$(abspath $(BUILD))/content >/dev/null
	@cmake --build $(FUZZ_BUILD) -j$(JOBS) --target fuzz_save fuzz_settings fuzz_catalogue fuzz_vorbis
	@for t in save settings catalogue vorbis; do \
		mkdir -p $(FUZZ_BUILD)/corpus/$$t; \
		echo "fuzz: $$t for $(FUZZ_SECONDS) s"; \
		$(FUZZ_BUILD)/tests/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 \
			-rss_limit_mb=2048 -malloc_limit_mb=1024 -print_final_stats=1 \
			$(FUZZ_BUILD)/corpus/$$t tests/corpus/$$t 2>$(FUZZ_BUILD)/fuzz_$$t.log || \
			{ tail -n 40 $(FUZZ_BUILD)/fuzz_$$t.log; exit 1; }; \
		grep -E '^stat::number_of_executed_units' $(FUZZ_BUILD)/fuzz_$$t.log; \
	done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)

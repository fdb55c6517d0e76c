# The two commands a newcomer needs: `make run` and `make test`. Both install what is missing first.
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc)
ARGS       ?=
PREFIX     ?= /usr/local
DESTDIR    ?=
MAKEFLAGS  += --no-print-directory

# One short line per stage; the tools' own output goes to a log that is shown only on failure.
say     = @printf '==> %s\n' "$(1)"
quietly = @scripts/quietly $(BUILD)/logs/$(1).log

.PHONY: all deps configure game build run test check-format test-main test-asan tsan bench fuzz install uninstall sync-check clean

all: build

deps:
	$(call say,Checking the Debian packages the game needs)
	@scripts/install-deps

configure: deps
	$(call say,Configuring the build in $(BUILD)/)
	$(call quietly,configure) cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The game and its content only: what `make run` and `make install` need.
game: configure
	$(call say,Building the game)
	$(call quietly,build-game) cmake --build $(BUILD) -j$(JOBS) --target lanefall
	@scripts/build-content $(BUILD) $(JOBS) $(BUILD)/logs/build-content.log

# Everything: the game, the tests and the benchmarks.
build: game
	$(call say,Building the tests and benchmarks)
	$(call quietly,build-all) cmake --build $(BUILD) -j$(JOBS)

run: game
	$(BUILD)/app/lanefall $(ARGS)

test: check-format test-main test-asan

# Every tracked C++ file as .clang-format has it; names the files that differ.
check-format: deps
	$(call say,Checking the formatting)
	@scripts/check-format

test-main: build
	$(call say,Running the tests)
	@cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

# Sanitizer build: reuses the content the main build rendered instead of rendering it again.
test-asan: build
	$(call say,Building with the address and undefined-behaviour sanitizers in $(ASAN_BUILD)/)
	$(call quietly,configure-asan) cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug \
		-DLANEFALL_SANITIZE=ON -DLANEFALL_CONTENT_DIR=$(abspath $(BUILD))/content -DLANEFALL_BENCH=OFF
	$(call quietly,build-asan) cmake --build $(ASAN_BUILD) -j$(JOBS)
	$(call say,Running the tests under the sanitizers)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j$(JOBS) -LE no-sanitizer

# ThreadSanitizer build and suite (the jobs, the audio threads). tests/tsan.supp silences one known
# report only, in SDL's pixel-format cache.
tsan: build
	$(call say,Building with ThreadSanitizer in $(TSAN_BUILD)/)
	$(call quietly,configure-tsan) cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DLANEFALL_TSAN=ON -DLANEFALL_CONTENT_DIR=$(abspath $(BUILD))/content -DLANEFALL_BENCH=OFF
	$(call quietly,build-tsan) cmake --build $(TSAN_BUILD) -j$(JOBS)
	$(call say,Running the tests under ThreadSanitizer)
	@cd $(TSAN_BUILD) && TSAN_OPTIONS="suppressions=$(abspath tests/tsan.supp):halt_on_error=1:second_deadlock_stack=1" \
		ctest --output-on-failure -j$(JOBS) -LE no-sanitizer

# The start-up and switch benchmarks open a real window: under xvfb-run when there is no display.
bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] || continue; \
		if [ -z "$$DISPLAY" ] && { [ "$${b##*/}" = bench_startup ] || [ "$${b##*/}" = bench_switches ]; }; then xvfb-run -a "$$b"; else "$$b"; fi; done

# The readers' fuzzers (save, settings, catalogue, Vorbis) under clang's libFuzzer, FUZZ_SECONDS
# each. New inputs go to $(FUZZ_BUILD)/corpus; tests/corpus holds the seeds the suite replays.
fuzz: deps
	@scripts/install-deps fuzz
	$(call say,Building the fuzzers with clang in $(FUZZ_BUILD)/)
	$(call quietly,configure-fuzz) cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DLANEFALL_FUZZ=ON \
		-DLANEFALL_BENCH=OFF -DLANEFALL_CONTENT_DIR=$(abspath $(BUILD))/content
	$(call quietly,build-fuzz) cmake --build $(FUZZ_BUILD) -j$(JOBS) \
		--target fuzz_save fuzz_settings fuzz_catalogue fuzz_vorbis
	@for t in save settings catalogue vorbis; do \
		mkdir -p $(FUZZ_BUILD)/corpus/$$t; \
		printf '==> Fuzzing the %s reader for %s s\n' $$t $(FUZZ_SECONDS); \
		$(FUZZ_BUILD)/tests/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 \
			-rss_limit_mb=2048 -malloc_limit_mb=1024 -print_final_stats=1 \
			$(FUZZ_BUILD)/corpus/$$t tests/corpus/$$t 2>$(FUZZ_BUILD)/fuzz_$$t.log || \
			{ tail -n 40 $(FUZZ_BUILD)/fuzz_$$t.log; exit 1; }; \
		grep -E '^stat::number_of_executed_units' $(FUZZ_BUILD)/fuzz_$$t.log; \
	done

# PREFIX (default /usr/local) and DESTDIR as usual; `cmake --install build` does the same.
install: game
	$(call say,Installing into $(DESTDIR)$(PREFIX))
	$(call quietly,install) env DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"
	@echo "    $$(grep -c '' $(BUILD)/install_manifest.txt) files; the list is in $(BUILD)/install_manifest.txt"

uninstall:
	@DESTDIR="$(DESTDIR)" scripts/uninstall $(BUILD)/install_manifest.txt

# Hit sounds against the music in real time (a few minutes): plain, with a pause, with a stall.
sync-check: build
	@cmake --build $(BUILD) --target sync_check -j$(JOBS) >/dev/null
	$(BUILD)/tools/sync_check/sync_check $(ARGS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)

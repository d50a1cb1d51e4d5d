# Quodeck: the two everyday commands are `make run` and `make test`.
BUILD       ?= build
BENCH_BUILD ?= build-bench
FUZZ_BUILD  ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS   ?= 1
JOBS        ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all setup configure build run test bench fuzz clean

all: build

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQD_SANITIZE=ON -DQD_WERROR=ON $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Builds the plug-in and the host program, then plays the demo scenario. The
# build's progress goes to $(BUILD)/make-run.log, so that only the transcript
# is printed; a failed build prints its log.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target quodeck quodeck-host >$(BUILD)/make-run.log 2>&1 || \
	  { cat $(BUILD)/make-run.log; echo "make run: the build failed (log: $(BUILD)/make-run.log)" >&2; exit 1; }
	@$(BUILD)/quodeck-host examples/demo.qds

# Builds everything with AddressSanitizer and UBSan and runs every test.
# The reader of MIDI files is held against mido on the files of a few Debian
# packages, fetched once into the build folder.
test: build
	@bash scripts/fetch_midi_files.sh $(BUILD)/midi-files
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: setup
	@cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQD_TESTS=OFF -DQD_BENCH=ON >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS)
	@set -e; for b in $(BENCH_BUILD)/bench_*; do [ -x "$$b" ] && "$$b"; done

# Builds every fuzz target with clang, libFuzzer, ASan and UBSan, and runs each
# for FUZZ_SECONDS seconds (FUZZ_JOBS at a time) from its seed corpus.
fuzz: setup
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DQD_FUZZ=ON -DQD_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target qd_fuzz_targets
	@bash scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_JOBS)

clean:
	rm -rf $(BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)

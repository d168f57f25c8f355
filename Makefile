# The two set-up commands: `make demo` and `make check`. Everything else is a helper of them.
BUILD   ?= build
ASAN    ?= build-asan
JOBS    ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all build check demo asan-check fuzz clean

all: build

build:
	bash tools/deps.sh check
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_TESTS=ON -DQOR_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

check: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
asan-check:
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DQOR_SANITIZE=ON -DQOR_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS)

# Only the program: the first result needs neither the tests nor the benchmarks.
demo:
	bash tools/deps.sh demo
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_TESTS=OFF -DQOR_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target qor
	bash examples/demo.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN) $(FUZZ)

# Every fuzz target of tests/fuzz (tests/fuzz/fuzz_NAME.cpp) under libFuzzer with the
# sanitizers, FUZZ_SECONDS seconds each, on its seed corpus tests/fuzz/corpus/NAME when there
# is one (new inputs go to $(FUZZ)/corpus/NAME).
FUZZ         ?= build-fuzz
FUZZ_SECONDS ?= 60
fuzz:
	cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	    -DQOR_FUZZ=ON -DQOR_TESTS=OFF -DQOR_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ) -j $(JOBS)
	set -e; for src in tests/fuzz/fuzz_*.cpp; do \
	    name=$$(basename $$src .cpp); seeds=tests/fuzz/corpus/$${name#fuzz_}; \
	    mkdir -p $(FUZZ)/corpus/$${name#fuzz_}; \
	    echo "== $$name"; \
	    LSAN_OPTIONS=suppressions=$(CURDIR)/tests/fuzz/lsan.supp \
	    $(FUZZ)/tests/fuzz/$$name -max_total_time=$(FUZZ_SECONDS) -timeout=10 -close_fd_mask=3 \
	        -artifact_prefix=$(FUZZ)/$$name- $(FUZZ)/corpus/$${name#fuzz_} \
	        $$(test -d $$seeds && echo $$seeds); \
	done

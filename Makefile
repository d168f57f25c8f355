# The two set-up commands: `make demo` and `make check`. Everything else is a helper of them.
BUILD   ?= build
ASAN    ?= build-asan
JOBS    ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all build check demo asan-check fuzz fuzz-resfile clean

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
	rm -rf $(BUILD) $(ASAN)

# Data entry and the calculator under libFuzzer with the sanitizers, for FUZZ_SECONDS seconds
# on the seed corpus (new inputs go to $(FUZZ)/corpus).
FUZZ         ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_SOURCES  = tests/fuzz/fuzz_getdata.cpp src/gen/getdata.cpp src/gen/calc.cpp \
                src/gen/ground.cpp src/gen/scroll.cpp src/gen/func.cpp src/gen/lineedit.cpp
fuzz: $(FUZZ)/fuzz_getdata fuzz-resfile
	mkdir -p $(FUZZ)/corpus
	$(FUZZ)/fuzz_getdata -max_total_time=$(FUZZ_SECONDS) -timeout=10 -close_fd_mask=3 \
	    -artifact_prefix=$(FUZZ)/ $(FUZZ)/corpus tests/fuzz/corpus

$(FUZZ)/fuzz_getdata: $(FUZZ_SOURCES) $(wildcard src/gen/*.h)
	mkdir -p $(FUZZ)
	clang++ -std=c++17 -g -O1 -Wall -Wextra -Isrc \
	    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
	    $(FUZZ_SOURCES) -o $@

# The res-file reader and the viewer's sweep under libFuzzer: arbitrary bytes as a res-file.
FUZZ_RES_SOURCES = tests/fuzz/fuzz_resfile.cpp $(filter-out src/qor/main.cpp,$(wildcard \
                   src/qor/*.cpp src/qor/cubic/*.cpp)) $(wildcard src/gen/*.cpp)
fuzz-resfile: $(FUZZ)/fuzz_resfile
	mkdir -p $(FUZZ)/corpus_resfile
	$(FUZZ)/fuzz_resfile -max_total_time=$(FUZZ_SECONDS) -timeout=10 -close_fd_mask=3 \
	    -artifact_prefix=$(FUZZ)/ $(FUZZ)/corpus_resfile tests/fuzz/corpus_resfile

$(FUZZ)/fuzz_resfile: $(FUZZ_RES_SOURCES) $(wildcard src/gen/*.h src/qor/*.h src/qor/cubic/*.h)
	mkdir -p $(FUZZ)
	clang++ -std=c++17 -g -O1 -Wall -Wextra -Isrc -DQOR_DATADIR='"."' \
	    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
	    $(FUZZ_RES_SOURCES) $(shell pkg-config --cflags --libs cairo) -lX11 -o $@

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
	rm -rf $(BUILD) $(ASAN)

# Data entry and the calculator under libFuzzer with the sanitizers, for FUZZ_SECONDS seconds
# on the seed corpus (new inputs go to $(FUZZ)/corpus).
FUZZ         ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_SOURCES  = tests/fuzz/fuzz_getdata.cpp src/gen/getdata.cpp src/gen/calc.cpp \
                src/gen/ground.cpp src/gen/scroll.cpp src/gen/func.cpp src/gen/wfile.cpp \
                src/gen/lineedit.cpp

# The targets on the program's own readers (the image, the command line, the help file and
# its pager, the res-file and the viewer's sweep over it) are linked with the whole program
# but main; seeds in tests/fuzz/corpus_NAME.
QOR_FUZZ     = image cmdline help resfile
FUZZ_FLAGS   = -std=c++17 -g -O1 -Wall -Wextra -Isrc -fsanitize=address,undefined \
               -fno-sanitize-recover=undefined -DQOR_DATADIR='"."' $(shell pkg-config --cflags cairo)
FUZZ_OBJECTS = $(patsubst %.cpp,$(FUZZ)/obj/%.o,$(filter-out src/qor/main.cpp, \
               $(wildcard src/gen/*.cpp src/qor/*.cpp src/qor/*/*.cpp)))

fuzz: $(FUZZ)/fuzz_getdata $(QOR_FUZZ:%=$(FUZZ)/fuzz_%)
	mkdir -p $(FUZZ)/corpus
	$(FUZZ)/fuzz_getdata -max_total_time=$(FUZZ_SECONDS) -timeout=10 -close_fd_mask=3 \
	    -artifact_prefix=$(FUZZ)/ $(FUZZ)/corpus tests/fuzz/corpus
	for t in $(QOR_FUZZ); do \
	    mkdir -p $(FUZZ)/corpus_$$t && \
	    $(FUZZ)/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 -close_fd_mask=3 \
	        -artifact_prefix=$(FUZZ)/$$t- $(FUZZ)/corpus_$$t tests/fuzz/corpus_$$t || exit 1; \
	done

$(FUZZ)/fuzz_getdata: $(FUZZ_SOURCES) $(wildcard src/gen/*.h)
	mkdir -p $(FUZZ)
	clang++ -std=c++17 -g -O1 -Wall -Wextra -Isrc \
	    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
	    $(FUZZ_SOURCES) -o $@

.SECONDARY: $(FUZZ_OBJECTS)
$(FUZZ)/obj/%.o: %.cpp $(wildcard src/gen/*.h src/qor/*.h src/qor/*/*.h)
	mkdir -p $(dir $@)
	clang++ $(FUZZ_FLAGS) -fsanitize=fuzzer-no-link -c $< -o $@

$(FUZZ)/fuzz_%: tests/fuzz/fuzz_%.cpp $(FUZZ_OBJECTS)
	clang++ $(FUZZ_FLAGS) -fsanitize=fuzzer $^ -lX11 $(shell pkg-config --libs cairo) -o $@

# The two set-up commands are `make demo` and `make test`; everything else builds on them.
JOBS ?= $(shell nproc)
BUILD ?= build
CMAKE_FLAGS ?=
ifeq ($(CI),true)
CMAKE_FLAGS += -DPITSTOP_WERROR=ON
endif
FUZZ_SECONDS ?= 60

.PHONY: deps build demo test bench fuzz sanitize fault-test crash-test consumers clean

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	$(BUILD)/pitstop demo

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

fault-test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -R '^Fault'

crash-test: build
	tools/crash-test $(BUILD)/pitstop
	$(BUILD)/pitstop-power-loss game
	tools/full-disk-test $(BUILD)/pitstop

# The examples built out of tree against the library, as a studio would take it, and run.
consumers: build
	JOBS=$(JOBS) .ci/consumers $(BUILD)

bench: build
	tools/run-benchmarks $(BUILD)

sanitize: deps
	cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPITSTOP_SANITIZE=ON -DPITSTOP_BENCH=OFF \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ $(CMAKE_FLAGS)
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600

fuzz: deps
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPITSTOP_FUZZ=ON -DPITSTOP_BENCH=OFF \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ $(CMAKE_FLAGS)
	cmake --build build-fuzz -j $(JOBS) --target fuzzers
	tools/run-fuzzers build-fuzz $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) build-sanitize build-fuzz

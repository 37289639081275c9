# make run   install what is missing, build, start Peekar
# make test  install what is missing, build, run every test
# make fuzz  build the libFuzzer targets with clang and run each for FUZZ_SECONDS
# make fuzz-smoke  the same for 60 seconds each (CI runs it after make test)
# make bench build and run the benchmarks against their peers

BUILD ?= build
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test fuzz fuzz-build fuzz-smoke bench clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-peekar $(BUILD)/src/peekar

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 900

fuzz-build: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DPEEKAR_CORE_ONLY=ON -DPEEKAR_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/run-fuzzers $(FUZZ_BUILD)

fuzz-smoke: fuzz-build
	FUZZ_SECONDS=60 scripts/run-fuzzers $(FUZZ_BUILD)

bench: build
	@for b in bench/*/run; do echo "== $$b"; $$b $(BUILD) || exit 1; done

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD)

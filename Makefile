# make run   install what is missing, build, start Peekar
# make test  install what is missing, build, run every test, count corpus skips
# make fuzz  build the libFuzzer targets with clang and run each for FUZZ_SECONDS
# make fuzz-smoke  the same for 60 seconds each (CI runs it after make test)
# make bench build and run the benchmarks against their peers
# make install  build the programs and their files (no tests), install them into
#               PREFIX (default /usr/local; DESTDIR is honoured)
# make deb      build the Debian package in DEB_BUILD
# make deb-test build it, check it with lintian, install it here and remove it

BUILD ?= build
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600
DEB_BUILD ?= build-deb
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test fuzz fuzz-build fuzz-smoke bench install deb deb-test clean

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

# The last line says how many corpus tests skipped for want of the shared
# corpus; the status is ctest's.
test: build
	(cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 900); status=$$?; \
	scripts/corpus-skips $(BUILD); exit $$status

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

# Builds only what it installs: the programs and their data files.
install: configure
	cmake --build $(BUILD) -j $(JOBS) --target peekar_installed
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

deb: deps
	DEB_BUILD="$(DEB_BUILD)" JOBS="$(JOBS)" scripts/build-deb

deb-test: deb
	scripts/deb-test $(DEB_BUILD)

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) $(DEB_BUILD)

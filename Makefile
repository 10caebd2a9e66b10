# Two commands do everything on a fresh Debian 12 machine:
#   make run    installs what is missing, builds and starts the program
#   make test   installs what is missing, builds and runs every test
BUILD       ?= build
BUILD_SAN   ?= build-sanitize
BUILD_FUZZ  ?= build-fuzz
JOBS        ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: setup build run test test-sanitize fuzz bench clean

setup:
	bash tools/setup.sh

build: setup
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/OvixViewer

# The tests run in namespaces of their own where the machine allows it (tools/isolated.sh).
test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen bash $(CURDIR)/tools/isolated.sh ctest --output-on-failure -j $(JOBS)

test-sanitize: setup
	cmake -S . -B $(BUILD_SAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOVIX_SANITIZE=ON
	cmake --build $(BUILD_SAN) -j $(JOBS)
	cd $(BUILD_SAN) && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 bash $(CURDIR)/tools/isolated.sh ctest --output-on-failure -j $(JOBS)

fuzz: setup
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOVIX_FUZZ=ON
	cmake --build $(BUILD_FUZZ) -j $(JOBS)
	bash tools/run-fuzzers.sh $(BUILD_FUZZ)/bin $(FUZZ_SECONDS)

bench: setup
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DOVIX_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	for b in build-bench/bin/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_FUZZ) build-bench

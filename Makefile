# make demo  - build, then compile the sample programs for the default target
# make test  - build, then run every test (AddressSanitizer and UBSan build)
# make build - what both use: install missing packages, configure, build

BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: build test demo

build:
	sh scripts/install-deps.sh
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: build
	sh scripts/demo.sh $(BUILD)

# make demo  - build optimised programs into build/, then show them at work
# make test  - build a separate AddressSanitizer + UBSan build in build-test/ and run every test
# make build - what demo uses: install missing packages, configure, build the programs (release)

BUILD ?= build
TEST_BUILD ?= build-test
JOBS ?= $(shell nproc)

.PHONY: build test demo deps

deps:
	sh scripts/install-deps.sh

# What users run: the programs, the runtime, the device data and the two runners that the
# demo and the README use; the test executables are built by `make test` only.
PROGRAMS = vandrel mavrin ravlet vandrel-xml MavrinDLL vdruntime vandrel_device_xml tqvmrun avrsim

# The compiler is optimised by run counts: first an instrumented compiler, built in
# $(PROFILE), compiles the test programs and writes the counts (scripts/train-profile.sh).
PROFILE = $(BUILD)/profile
COUNTS = $(abspath $(PROFILE))/counts

build: deps
	cmake -S . -B $(PROFILE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANDREL_SANITIZE=OFF \
		-DVANDREL_PGO_GENERATE=$(COUNTS)
	cmake --build $(PROFILE) -j $(JOBS) --target vandrel vandrel_device_xml
	JOBS=$(JOBS) sh scripts/train-profile.sh $(PROFILE)/bin/vandrel $(COUNTS)
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANDREL_SANITIZE=OFF \
		-DVANDREL_PGO_USE=$(COUNTS)
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS)

test: deps
	cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANDREL_SANITIZE=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

demo: build
	sh scripts/demo.sh $(BUILD)

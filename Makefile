# make       - install missing packages, build the optimised programs into build/, say what next
# make demo  - the same, then show the programs at work
# make test  - build a separate AddressSanitizer + UBSan build in build-test/ and run every test
# make deps  - only install the missing Debian packages (scripts/install-deps.sh)
# Each build step prints one progress line (scripts/quiet-build.sh).

BUILD ?= build
TEST_BUILD ?= build-test
JOBS ?= $(shell nproc)

.DEFAULT_GOAL := all
.PHONY: all build test demo deps

deps:
	@sh scripts/install-deps.sh

# What users run: the programs, the runtime, the device data, the two runners that the
# demo and the README use and the device table's tool that scripts/device-sweep.sh reads;
# the test executables are built by `make test` only.
PROGRAMS = vandrel mavrin ravlet vandrel-xml MavrinDLL vdruntime vandrel_device_xml tqvmrun avrsim \
	vddevicetable

# The compiler is optimised by run counts: first an instrumented compiler, built in
# $(PROFILE), compiles the test programs and writes the counts (scripts/train-profile.sh).
PROFILE = $(BUILD)/profile
COUNTS = $(abspath $(PROFILE))/counts
STEP = sh scripts/quiet-build.sh

build: deps
	@echo "make: 1 of 3, an instrumented compiler in $(PROFILE)"
	@$(STEP) configure $(PROFILE) -DCMAKE_BUILD_TYPE=Release -DVANDREL_SANITIZE=OFF \
		-DVANDREL_PGO_GENERATE=$(COUNTS)
	@$(STEP) build $(PROFILE) $(JOBS) vandrel vandrel_device_xml
	@echo "make: 2 of 3, it compiles the test programs to count its paths (half a minute idle," \
		"several minutes on a busy machine)"
	@JOBS=$(JOBS) sh scripts/train-profile.sh $(PROFILE)/bin/vandrel $(COUNTS)
	@echo "make: 3 of 3, the programs in $(BUILD), laid out by those counts"
	@$(STEP) configure $(BUILD) -DCMAKE_BUILD_TYPE=Release -DVANDREL_SANITIZE=OFF \
		-DVANDREL_PGO_USE=$(COUNTS)
	@$(STEP) build $(BUILD) $(JOBS) $(PROGRAMS)

all: build
	@echo "make: the programs are in $(BUILD)/bin (vandrel, mavrin, ravlet, vandrel-xml) and the"
	@echo "      runners that stand in for a device in $(BUILD)/tests (tqvmrun, avrsim)."
	@echo "      Next: the README's \"First program\", or make demo to see them at work."

test: deps
	@$(STEP) configure $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVANDREL_SANITIZE=ON
	@$(STEP) build $(TEST_BUILD) $(JOBS)
	@cd $(TEST_BUILD) && ctest --output-on-failure --progress -j $(JOBS)

demo: build
	@sh scripts/demo.sh $(BUILD)

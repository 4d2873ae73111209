# The Makefile only wraps CMake; CMake stays the build.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure build test demo clean windows

deps:
	@./scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja > /dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory windows

# The Windows edition: cross-built with mingw-w64, tested under Wine.
windows:
	@JOBS=$(JOBS) ./scripts/windows-test.sh i686

demo: build
	@echo "demo: not built yet"

clean:
	rm -rf $(BUILD_DIR)

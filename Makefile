# The Makefile only wraps CMake; CMake stays the build.
BUILD_DIR ?= build
JOBS ?= 2
DEMO_DIR := $(BUILD_DIR)/demo

.PHONY: deps configure build test demo clean windows package

deps:
	@./scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja > /dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory windows

# The Debian package of the Linux service (binary, systemd unit, example
# settings), in $(BUILD_DIR).
package: build
	@cd $(BUILD_DIR) && cpack -G DEB

# The Windows edition: cross-built with mingw-w64, tested under Wine; the
# 64-bit build is only built, so that it keeps compiling.
windows:
	@JOBS=$(JOBS) ./scripts/windows-test.sh i686
	@JOBS=$(JOBS) ./scripts/windows-test.sh x86_64 --build-only

# A fresh demo workspace on every run, then one pass with the activity log on
# the console.
demo: build
	@./scripts/make-workspace.sh $(DEMO_DIR)
	@$(BUILD_DIR)/app/quelvar --once --dir $(DEMO_DIR)

clean:
	rm -rf $(BUILD_DIR)

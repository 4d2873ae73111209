# The Makefile only wraps CMake; CMake stays the build.
BUILD_DIR ?= build
JOBS ?= 2
DEMO_DIR := $(BUILD_DIR)/demo
# The extra builds of the tests, each in its own folder, both by clang.
FUZZ_DIR ?= build-fuzz
TSAN_DIR ?= build-tsan
# The Debian package's own build: the program alone, without the suites.
PACKAGE_DIR ?= build-package
# A compiler cache where the machine has one: rebuilds of an unchanged unit
# cost nothing (nothing installs it; a fresh machine builds without it).
CCACHE := $(if $(shell command -v ccache),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CLANG := -DCMAKE_CXX_COMPILER=clang++ $(CCACHE)

.PHONY: deps configure build test demo clean windows sanitized-build sanitize fuzz tsan package

deps:
	@./scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CCACHE) > /dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory sanitized-build
	@cd $(FUZZ_DIR) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory windows

# One clang build (build-fuzz/) under AddressSanitizer and
# UndefinedBehaviorSanitizer serves the fuzz targets (tests/fuzz/) and the
# Linux suites once more: any report fails the test that caused it.
sanitized-build: deps
	@cmake -S . -B $(FUZZ_DIR) -G Ninja $(CLANG) -DQUELVAR_FUZZ=ON \
	  -DQUELVAR_SANITIZERS=address,undefined > /dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS)

# Every fuzz target for a short while.
fuzz: sanitized-build
	@cd $(FUZZ_DIR) && ctest --output-on-failure -j $(JOBS) -R '_fuzz$$'

# The Linux suites under both sanitizers.
sanitize: sanitized-build
	@cd $(FUZZ_DIR) && ctest --output-on-failure -j $(JOBS) -E '_fuzz$$'

# The tests that serve clocks on several threads once more under
# ThreadSanitizer: the pool itself, whole passes with several workers,
# workers creating the collection ledger at once, threads writing one
# SQLite database at once, the alert command's thread, and the condition
# variable that lends a lock to its waits, and the watcher that cancels ODBC
# statements on a stop. Any report fails the test. Not
# part of `test`: its build of the host layer and the executable takes about 8 minutes of processor time (23 minutes on the
# shared machine from a cold cache); the tests themselves take about 2 s.
TSAN_TESTS := PoolRelogios|PassagemParalela|LivroColetaTest.WorkersMaking|ThreadsWritingOneDatabase|AlertRunner|CondVarTest|OdbcSessionTest.AStop|OdbcLockWaitTest
tsan: deps
	@cmake -S . -B $(TSAN_DIR) -G Ninja $(CLANG) -DQUELVAR_SANITIZERS=thread > /dev/null
	@cmake --build $(TSAN_DIR) -j $(JOBS) --target quelvar_host_tests quelvar_collect_tests quelvar_database_tests \
	  quelvar_health_tests quelvar_common_tests quelvar_odbc_tests
	@cd $(TSAN_DIR) && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

# The Debian package of the Linux service (binary, systemd unit, manual page,
# example settings with the demo fleet), in $(PACKAGE_DIR). It installs only
# what building it needs (scripts/install-deps.sh package), not the test
# tools; `make test` checks the package of $(BUILD_DIR) with lintian.
package:
	@./scripts/install-deps.sh package
	@cmake -S . -B $(PACKAGE_DIR) -G Ninja -DQUELVAR_BUILD_TESTS=OFF $(CCACHE) > /dev/null
	@cmake --build $(PACKAGE_DIR) -j $(JOBS)
	@cd $(PACKAGE_DIR) && cpack -G DEB

# The Windows edition: cross-built with mingw-w64, tested under Wine; the
# 64-bit build is only built, so that it keeps compiling.
windows:
	@JOBS=$(JOBS) ./scripts/windows-test.sh i686
	@JOBS=$(JOBS) ./scripts/windows-test.sh x86_64 --build-only

# A fresh demo workspace on every run, then one pass with the activity log on
# the console. Two demo clocks fail on purpose (one never answers, one reports
# another serial), so the pass ends with exit status 2, which is the demo's
# expected outcome.
demo: build
	@./scripts/make-workspace.sh $(DEMO_DIR)
	@$(BUILD_DIR)/app/quelvar --once --dir $(DEMO_DIR) || [ $$? -eq 2 ]

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_DIR) $(TSAN_DIR) $(PACKAGE_DIR)

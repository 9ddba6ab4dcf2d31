# The two set-up commands of the README: `make run` and `make test`.
# The CMake tree lives in build/cmake so that build/demo is free for the sample installation.
BUILD   ?= build/cmake
DEMO    ?= build/demo
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps configure build programs test test-pl test-sanitize fuzz fuzz-build demo run bench clean format format-check

all: build

deps:
	@bash scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only what `make run` runs: the three programs and the generators of the sample installation.
PROGRAMS = katalogvortel rir vostart demo-gen demo-prices demo-update

programs: configure
	@cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS)

test: format-check build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 300

# The whole test suite again in the Polish build (JEZYK 0), in a build folder of its own. The tests
# compare every text against the text table or the named texts, so a Polish text that is missing or
# empty fails here.
PL_BUILD ?= build/pl

test-pl: format-check deps
	@cmake -S . -B $(PL_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJEZYK=0 >/dev/null
	@cmake --build $(PL_BUILD) -j $(JOBS)
	cd $(PL_BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 300

# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer in a build folder of
# its own. Any finding fails the test that shows it; leaks that belong to Qt and fontconfig alone are
# suppressed in tests/lsan-suppressions.txt. Test discovery runs the programs at build time, so the
# build sees the same options. The leak check leaves out the thread-local storage of libraries loaded
# at run time (intercept_tls_get_addr=0): it tells the layout of such a block by a guess that can take
# this glibc's for an older one's, and then crashes in its scan ("Tracer caught signal 11"), depending
# on where a test's allocations happen to fall.
SANITIZE_BUILD ?= build/sanitize
SANITIZE_ENV = ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:intercept_tls_get_addr=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan-suppressions.txt:print_suppressions=0

test-sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_SANITIZE=ON >/dev/null
	$(SANITIZE_ENV) cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && $(SANITIZE_ENV) QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 600

# The libFuzzer targets of fuzz/ built with clang in a build folder of their own, each run for
# FUZZ_SECONDS (a longer run is `make fuzz FUZZ_SECONDS=3600`; FUZZ_TARGETS="dataset order_mail"
# runs only those; FUZZ_RUNS=N runs N inputs each instead, and FUZZ_RUNS=0 only the seeds).
# Fails on a crash, a failed check, a leak, a hang or an out-of-memory.
FUZZ_BUILD   ?= build/fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
FUZZ_RUNS    ?=

fuzz-build: deps
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(FUZZ_BUILD) --target fuzz_all -j $(JOBS)

fuzz: fuzz-build
	@FUZZ_RUNS="$(FUZZ_RUNS)" bash scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# The sample installation: a complete program folder in $(DEMO). The data is written once;
# the programs are copied in on every call so that it always runs the current build.
demo: programs
	@bash scripts/make-demo $(BUILD) $(DEMO)

run: demo
	cd $(DEMO) && ./vostart.exe

bench: build
	@bash scripts/run-bench $(BUILD)

# Every C++ file of the project in the house style; `make test` refuses a file that is not.
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h' 2>/dev/null)

format: deps
	@clang-format -i $(FORMAT_FILES)

format-check: deps
	@clang-format --dry-run --Werror $(FORMAT_FILES) || { echo "Run 'make format' to format these files." >&2; exit 1; }

clean:
	rm -rf build

# The two set-up commands of the README: `make run` and `make test`.
# The CMake tree lives in build/cmake so that build/demo is free for the sample installation.
BUILD   ?= build/cmake
DEMO    ?= build/demo
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps configure build test demo run bench clean format format-check

all: build

deps:
	@bash scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: format-check build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 300

# The sample installation: a complete program folder in $(DEMO). The data is written once;
# the programs are copied in on every call so that it always runs the current build.
demo: build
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

# The two set-up commands of the README:
#   make demo   builds the programs and formats the user manual and its index
#   make check  builds everything and runs every test
BUILD ?= build
# More CMake settings for the build, e.g. CMAKE_FLAGS=-DQLM_WERROR=ON (CI).
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all demo check build deps clean format format-check tidy

all: build

# utf8proc (Debian's libutf8proc-dev) gives the display widths of the -u8
# runs: installed here when it is missing and we run as root, otherwise the
# command to run is shown.
UTF8PROC_INSTALL = apt-get install -y libutf8proc-dev
deps:
	@if [ ! -f /usr/include/utf8proc.h ]; then \
	  if [ "$$(id -u)" -eq 0 ]; then \
	    apt-get update </dev/null && DEBIAN_FRONTEND=noninteractive $(UTF8PROC_INSTALL) </dev/null; \
	  else \
	    echo "utf8proc is missing; install it as root with: $(UTF8PROC_INSTALL)" >&2; exit 1; \
	  fi; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# The user manual (docs/manual.qlm) and its index, with the pages of each entry
# merged (-m), formatted in $(BUILD)/manual,
# which is made anew each time, so that qlm never asks about an old output.
demo: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS) --target qlm qlmidx
	rm -rf $(BUILD)/manual && mkdir -p $(BUILD)/manual
	cp -r docs/manual.qlm docs/idxhead.qlm docs/chapters $(BUILD)/manual/
	cd $(BUILD)/manual && $(abspath $(BUILD))/qlm manual.qlm manual.txt </dev/null
	cd $(BUILD)/manual && $(abspath $(BUILD))/qlmidx -m </dev/null
	cd $(BUILD)/manual && $(abspath $(BUILD))/qlm idxhead.qlm qlmidx.qlm index.txt </dev/null
	cp docs/utf8-example.qlm $(BUILD)/manual/
	cd $(BUILD)/manual && $(abspath $(BUILD))/qlm -u8 utf8-example.qlm utf8-example.txt </dev/null
	@echo
	@echo "The manual:  $(BUILD)/manual/manual.txt"
	@echo "Its index:   $(BUILD)/manual/index.txt"
	@echo "A UTF-8 document formatted with -u8: $(BUILD)/manual/utf8-example.txt"
	@echo "View them with bold and underline:  ul $(BUILD)/manual/manual.txt | less -R"
	@echo "As plain text, without overstrikes: ul -t dumb $(BUILD)/manual/manual.txt"

check: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

clean:
	rm -rf $(BUILD)

# The code is kept in the layout of .clang-format; CI runs format-check.
FORMAT_FILES = $(shell git ls-files '*.cc' '*.h')

format:
	clang-format -i $(FORMAT_FILES)

format-check:
	@clang-format --dry-run --Werror $(FORMAT_FILES)

# clang-tidy with the checks of .clang-tidy on every source of the build, as
# a clang build in $(BUILD)-tidy compiles them (configured only, not built);
# any finding fails.
TIDY_BUILD = $(BUILD)-tidy
RUN_CLANG_TIDY ?= $(shell command -v run-clang-tidy || command -v run-clang-tidy-14)

tidy:
	cmake -S . -B $(TIDY_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
	@$(RUN_CLANG_TIDY) -p $(TIDY_BUILD) -j $(JOBS) -quiet >$(TIDY_BUILD)/tidy.log 2>&1 || \
	  { grep -E -A3 'warning:|error:' $(TIDY_BUILD)/tidy.log; exit 1; }
	@echo "clang-tidy: no findings"

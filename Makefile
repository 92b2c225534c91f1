# The two set-up commands of the README:
#   make demo   builds the programs and formats the user manual and its index
#   make check  builds everything and runs every test
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all demo check build clean format format-check

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

# The user manual (docs/manual.qlm) and its index, with the pages of each entry
# merged (-m), formatted in $(BUILD)/manual,
# which is made anew each time, so that qlm never asks about an old output.
demo:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS) --target qlm qlmidx
	rm -rf $(BUILD)/manual && mkdir -p $(BUILD)/manual
	cp -r docs/manual.qlm docs/idxhead.qlm docs/chapters $(BUILD)/manual/
	cd $(BUILD)/manual && $(abspath $(BUILD))/qlm manual.qlm manual.txt </dev/null
	cd $(BUILD)/manual && $(abspath $(BUILD))/qlmidx -m </dev/null
	cd $(BUILD)/manual && $(abspath $(BUILD))/qlm idxhead.qlm qlmidx.qlm index.txt </dev/null
	@echo
	@echo "The manual:  $(BUILD)/manual/manual.txt"
	@echo "Its index:   $(BUILD)/manual/index.txt"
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

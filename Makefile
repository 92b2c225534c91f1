# The two set-up commands of the README:
#   make demo   builds the programs and formats the shipped example document
#   make check  builds everything and runs every test
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
DEMO_DIR = $(BUILD)/demo

.PHONY: all demo check build clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	rm -rf $(DEMO_DIR) && mkdir -p $(DEMO_DIR)
	cp examples/example.qlm $(DEMO_DIR)/
	cd $(DEMO_DIR) && ../qlm example.qlm example.txt
	@echo "Formatted document: $(DEMO_DIR)/example.txt (view with: less $(DEMO_DIR)/example.txt)"

check: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

clean:
	rm -rf $(BUILD)

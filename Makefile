# The two set-up commands of the README:
#   make demo   builds the programs, formats the user manual and its index and
#               renders both as PDF and HTML
#   make check  builds everything and runs every test
BUILD ?= build
# More CMake settings for the build, e.g. CMAKE_FLAGS=-DQLM_WERROR=ON (CI).
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# Debian packages (PACKAGE=a file or command it provides) that the build and
# the tests need; installed when missing (as root), else the command to run
# is printed. utf8proc (libutf8proc-dev) gives the display widths of the -u8
# runs and of qlmrender; cairo, fontconfig and HarfBuzz make qlmrender's PDF,
# in DejaVu Sans Mono with fallback fonts for what it lacks (the tests draw
# Chinese characters and the Courier-like Nimbus Mono PS).
DEJAVU = fonts-dejavu-core=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
BUILD_PACKAGES = libutf8proc-dev=/usr/include/utf8proc.h pkg-config=pkg-config \
  libcairo2-dev=/usr/include/cairo/cairo-pdf.h libfontconfig-dev=/usr/include/fontconfig/fontconfig.h \
  libharfbuzz-dev=/usr/include/harfbuzz/hb.h libfreetype-dev=/usr/include/freetype2/ft2build.h \
  python3=python3
CJK_FONT = fonts-wqy-microhei=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
TEST_PACKAGES = poppler-utils=pdftotext qpdf=qpdf $(DEJAVU) $(CJK_FONT) \
  fonts-urw-base35=/usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Regular.otf \
  chromium=chromium libxml2-utils=xmllint mandoc=mandoc groff=groff vim=vim

.PHONY: all demo check build deps clean format format-check tidy

all: build

deps:
	@bash .ci/need_packages $(BUILD_PACKAGES)

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# The user manual (docs/manual.qlm) and its index, with the pages of each entry
# merged and the entries sorted by letters, made by qlmbook straight from
# docs/ into $(BUILD)/manual, which is made anew each time: one PDF and one
# HTML document of the manual and its index, with page labels, outline and
# contents links from the page maps; the UTF-8 example is formatted with -u8
# and rendered too.
MANUAL_BOOK = $(abspath $(BUILD))/qlmbook --index-head idxhead.qlm --title "qlm User Manual" \
  --author "The qlm project" \
  --subject "The batch document formatter qlm and the index generator qlmidx"
demo: deps
	@bash .ci/need_packages $(DEJAVU) $(CJK_FONT)
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS) --target qlm qlmidx qlmrender qlmbook
	rm -rf $(BUILD)/manual && mkdir -p $(BUILD)/manual
	cd docs && $(MANUAL_BOOK) -o $(abspath $(BUILD))/manual/manual.pdf manual.qlm </dev/null
	cd docs && $(MANUAL_BOOK) -o $(abspath $(BUILD))/manual/manual.html manual.qlm </dev/null
	cd docs && $(MANUAL_BOOK) -o $(abspath $(BUILD))/manual/manual.txt manual.qlm </dev/null
	cp docs/utf8-example.qlm $(BUILD)/manual/
	cd $(BUILD)/manual && $(abspath $(BUILD))/qlm -u8 utf8-example.qlm utf8-example.txt </dev/null
	cd $(BUILD)/manual && for form in pdf html; do \
	  $(abspath $(BUILD))/qlmrender -o utf8-example.$$form utf8-example.txt || exit 1; done
	@echo
	@echo "The manual with its index:  $(BUILD)/manual/manual.pdf  $(BUILD)/manual/manual.html"
	@echo "As a formatted file:        $(BUILD)/manual/manual.txt"
	@echo "A UTF-8 document formatted with -u8: $(BUILD)/manual/utf8-example.txt (.pdf, .html)"
	@echo "In a terminal with bold and underline:  $(BUILD)/qlmrender -T ansi $(BUILD)/manual/manual.txt | less -R"
	@echo "As plain text, without overstrikes:     $(BUILD)/qlmrender -T text $(BUILD)/manual/manual.txt"
	@echo "The single steps that qlmbook takes are shown in the manual, section 3.9."

check: build
	@bash .ci/need_packages $(TEST_PACKAGES)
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

# The installation of "cmake --install": the programs, the man pages, the
# formatted manual with its index and the formatted UTF-8 example, the
# examples and the editor files, under PREFIX (within DESTDIR when given).
PREFIX ?= /usr/local
.PHONY: install
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

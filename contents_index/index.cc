#include "contents_index/index.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <string>

#include "common/constants.h"
#include "common/messages.h"
#include "common/output_file.h"
#include "common/utf8_text.h"
#include "common/work_folder.h"

namespace Index {

namespace {

Output_File::Handle index_file;
bool is_open = false;
int16_t entry_width = 0;
// Every entry line has the same width, so one buffer made at creation serves
// them all (the width may be up to 32767).
std::string line;
// In UTF-8 the entry lines are composed by columns, in storage made at
// creation.
std::unique_ptr<Utf8_Text::Column_Line> columns;

void Put_Image(int16_t value) {
  char image[8] = {' '};
  char* first = value < 0 ? image : image + 1;
  auto digits = std::to_chars(first, image + sizeof image, value);
  index_file.Put_Line(std::string_view(image, static_cast<size_t>(digits.ptr - image)));
}

// The same line in display columns: the text from column 1, cut to the
// width, the page text flush right over it.
void Add_Entry_Columns(std::string_view text, std::string_view page_text) {
  const long width = entry_width;
  const long page_width = Utf8_Text::Width(page_text);
  if (width < Utf8_Text::Width(text) + page_width) {
    Messages::Warning(Constants::Message::M_4_3_C);
  }
  columns->Clear(static_cast<size_t>(width));
  columns->Place(1, text);
  columns->Place(page_width > width ? 1 : width - page_width + 1, page_text);
  index_file.Put_Line(columns->Bytes(static_cast<size_t>(width)));
}

}  // namespace

void Initialize() {
  index_file.Close();
  is_open = false;
  entry_width = 0;
  line.clear();
  columns.reset();
}

void Create(std::string_view file_name, int16_t width, int16_t text_width, int16_t body_lines,
            bool utf8) {
  try {
    if (width < 0) throw create_error();
    line.assign(static_cast<size_t>(width), ' ');
    columns.reset(utf8 ? new Utf8_Text::Column_Line(static_cast<size_t>(width)) : nullptr);
    index_file.Create(Work_Folder::Path(file_name));
    is_open = true;
    entry_width = width;
    Put_Image(text_width);
    Put_Image(body_lines);
  } catch (...) {
    throw create_error();
  }
}

void Add_Entry(std::string_view text, std::string_view page_text) {
  try {
    if (!is_open) throw index_file_not_open();
    if (columns != nullptr && !(Utf8_Text::Is_Ascii(text) && Utf8_Text::Is_Ascii(page_text))) {
      Add_Entry_Columns(text, page_text);
      return;
    }
    size_t width = static_cast<size_t>(entry_width);
    if (width < text.size() + page_text.size()) {
      Messages::Warning(Constants::Message::M_4_3_C);
    }
    std::fill(line.begin(), line.end(), ' ');
    text.copy(line.data(), std::min(text.size(), width));
    // The page text goes in last, so it wins where the two overlap.
    if (page_text.size() > width) {
      page_text.copy(line.data(), width);
    } else {
      page_text.copy(line.data() + (width - page_text.size()), page_text.size());
    }
    index_file.Put_Line(line);
  } catch (...) {
    Messages::Error(Constants::Message::M_4_2_A);
  }
}

void Close() {
  if (is_open) index_file.Close();
}

bool Is_Open() { return is_open; }

}  // namespace Index

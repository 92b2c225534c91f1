#include "contents_index/index.h"

#include <charconv>
#include <memory>

#include "common/checked.h"
#include "common/constants.h"
#include "common/messages.h"
#include "common/output_file.h"
#include "common/text_measure.h"
#include "common/utf8_text.h"
#include "common/work_folder.h"

namespace Index {

namespace {

Output_File::Handle index_file;
bool is_open = false;
// Whether Record_Entry created the file, with the two header lines.
bool created = false;
Bounded<1, Max_Natural_15> entry_length = Default_Entry_Length;
int16_t entry_width = 0;
// Every entry line has the same width, so one line made at creation serves
// them all (the width may be up to 32767): by bytes, or in UTF-8 by columns.
std::unique_ptr<Text_Measure::Byte_Line> bytes;
std::unique_ptr<Utf8_Text::Column_Line> columns;

void Put_Image(int16_t value) {
  char image[8] = {' '};
  char* first = value < 0 ? image : image + 1;
  auto digits = std::to_chars(first, image + sizeof image, value);
  index_file.Put_Line(std::string_view(image, static_cast<size_t>(digits.ptr - image)));
}

// The text from column 1, cut to the width, the page text flush right over
// it (from column 1 when it is wider than the line).
template <typename Measure>
void Put_Entry(typename Measure::Line& line, std::string_view text, std::string_view page_text) {
  const long width = entry_width;
  const long page_width = Measure::Width(page_text);
  if (width < Measure::Width(text) + page_width) {
    Messages::Warning(Constants::Message::M_4_3_C);
  }
  line.Clear(static_cast<size_t>(width));
  line.Place(1, text);
  line.Place(page_width > width ? 1 : width - page_width + 1, page_text);
  index_file.Put_Line(line.Bytes(static_cast<size_t>(width)));
}

}  // namespace

void Initialize() {
  index_file.Close();
  is_open = false;
  created = false;
  entry_length = Default_Entry_Length;
  entry_width = 0;
  bytes.reset();
  columns.reset();
}

void Create(std::string_view file_name, int16_t width, int16_t text_width, int16_t body_lines,
            bool utf8) {
  try {
    if (width < 0) throw create_error();
    bytes = std::make_unique<Text_Measure::Byte_Line>(static_cast<size_t>(width));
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
    // An entry of ASCII bytes has as many columns as bytes.
    if (columns != nullptr && !(Utf8_Text::Is_Ascii(text) && Utf8_Text::Is_Ascii(page_text))) {
      Put_Entry<Text_Measure::Columns>(*columns, text, page_text);
    } else {
      Put_Entry<Text_Measure::Bytes>(*bytes, text, page_text);
    }
  } catch (...) {
    Messages::Error(Constants::Message::M_4_2_A);
  }
}

void Set_Entry_Length(int length) { entry_length = length; }

void Record_Entry(FOF::Formatted_File file, std::string_view text) {
  if (!created) {
    try {
      Create(File_Name, To_Int16(entry_length),
             To_Int16(Check_Range<0, Max_Natural_15>(FOF::Margin_Width(file))),
             To_Int16(Check_Range<0, Max_Natural_15>(FOF::Body_Lines(file))), FOF::Is_Utf8(file));
      created = true;
    } catch (...) {
      Messages::Error(Constants::Message::M_4_1_H, Messages::Subject{{File_Name}});
      return;
    }
  }
  try {
    FOF::Page_Text page = FOF::Next_Line_Page_Image(file);
    Add_Entry(text, page.View());
  } catch (...) {
    // An entry whose page text cannot be made is dropped.
  }
}

void Close() {
  if (is_open) index_file.Close();
}

bool Is_Open() { return is_open; }

}  // namespace Index

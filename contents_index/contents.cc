#include "contents_index/contents.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "common/characters.h"
#include "common/checked.h"
#include "common/constants.h"
#include "common/decimal.h"
#include "common/messages.h"
#include "common/output_file.h"
#include "common/source_file.h"
#include "common/text_measure.h"
#include "common/utf8_text.h"
#include "common/work_folder.h"
#include "contents_index/page_map.h"

namespace Contents {

namespace {

// Contents lines are built in a buffer of this size, so neither the line
// width nor the end of the text may lie beyond it. Table file lines are read
// in pieces of the same size.
constexpr long Max_Line = 200;

struct table_file_too_short : std::exception {
  const char* what() const noexcept override { return "table_file_too_short"; }
};

struct Table {
  Output_File::Handle File;
  bool Is_Open = false;
  // The file could not be created, and that was reported: later lines try
  // again, but report no more.
  bool Create_Reported = false;
};

int current_table = 0;
char table_file_name[] = "cnt0.cnt";
std::array<Table, Table_Count> tables;
// -fc: .pc prints what the previous run collected, from the previous-table
// files, and the tables this run collects become those files at its end.
bool previous_tables = false;

using Characters::Is_Blank_Like;

std::string File_Name() { return Work_Folder::Path(std::string_view(table_file_name, 8)); }

// The characters up to and including the first blank-like one are skipped;
// the rest is a decimal number, or level 0 when it is none (or there is no
// blank-like character).
int Level_Of(std::string_view level_line) {
  size_t blank = 0;
  while (blank < level_line.size() && !Is_Blank_Like(level_line[blank])) ++blank;
  if (blank == level_line.size()) return 0;
  return Decimal::Parse(level_line.substr(blank + 1)).value_or(0);
}

// One line of the table file. A line that does not fit the read buffer would
// be split and shift the rest of the entries, so it counts as a failure.
std::string_view Read_Line(Source_File::Handle& source, char (&buffer)[Max_Line + 1]) {
  if (source.End_Of_File()) throw table_file_too_short();
  size_t length = source.Get_Line(buffer, sizeof buffer);
  if (length > static_cast<size_t>(Max_Line)) throw range_error();
  return std::string_view(buffer, length);
}

// Text from position S = indent_step * level + 1, dots from the first odd
// position that leaves a blank after the text, then a blank and the page
// text ending in position W, the contents width. Positions are 1-based
// columns of the line, which is composed so that the page field overwrites
// the dots and a text too long.
template <typename Measure>
void Put_Entry(FOF::Formatted_File file, typename Measure::Line& line, int indent_step, int level,
               std::string_view text, std::string_view page_text) {
  if (text.empty()) {
    FOF::Put_Line(file, {});
    return;
  }
  static const std::string dots(Max_Line, '.');
  long width = FOF::Contents_Width(file);
  if (width > Max_Line) throw range_error(width, 0, Max_Line);
  const long text_width = Measure::Width(text);
  long long start = static_cast<long long>(indent_step) * level + 1;
  long long text_end = start + text_width - 1;
  if (start < 1 || text_end > Max_Line) throw range_error(static_cast<long>(text_end), 1, Max_Line);

  line.Clear(static_cast<size_t>(std::max(width, 0L)));
  line.Place(static_cast<long>(start), text);

  long page_blank = width - Measure::Width(page_text);
  if (page_blank < text_end) Messages::Warning(Constants::Message::M_4_3_A);

  long long after_text = start + text_width;
  if (after_text % 2 != 0) ++after_text;
  if (width > after_text) {
    line.Place(static_cast<long>(after_text + 1),
               std::string_view(dots).substr(0, static_cast<size_t>(width - after_text)));
  }

  if (page_blank < 1) throw range_error(page_blank, 1, Max_Line);
  line.Place(page_blank, " ");
  line.Place(page_blank + 1, page_text);
  FOF::Put_Line(file, line.Bytes(static_cast<size_t>(width)));
}

// An entry of ASCII bytes has as many columns as bytes.
void Put_Entry(FOF::Formatted_File file, int indent_step, int level, std::string_view text,
               std::string_view page_text) {
  if (FOF::Is_Utf8(file) && !(Utf8_Text::Is_Ascii(text) && Utf8_Text::Is_Ascii(page_text))) {
    static Utf8_Text::Column_Line line(Max_Line);
    Put_Entry<Text_Measure::Columns>(file, line, indent_step, level, text, page_text);
  } else {
    static Text_Measure::Byte_Line line(Max_Line);
    Put_Entry<Text_Measure::Bytes>(file, line, indent_step, level, text, page_text);
  }
}

// Every entry of a table file, three lines each; the page map learns where
// each line was printed.
void Put_Entries(FOF::Formatted_File file, int indent_step, const std::string& table_file) {
  Source_File::Handle source;
  source.Open(table_file);
  char level_line[Max_Line + 1];
  char text[Max_Line + 1];
  char page_text[Max_Line + 1];
  FOF::Line_Place last_line = FOF::Last_Line_Written(file);
  while (!source.End_Of_File()) {
    int level = Level_Of(Read_Line(source, level_line));
    std::string_view entry_text = Read_Line(source, text);
    std::string_view entry_page = Read_Line(source, page_text);
    Put_Entry(file, indent_step, level, entry_text, entry_page);
    const FOF::Line_Place place = FOF::Last_Line_Written(file);
    if (place.Serial == last_line.Serial) break;  // the line failed (reported)
    last_line = place;
    Page_Map::Printed_Line(place);
  }
}

// The table the previous run left (none, or anything but a plain file such
// as a link planted at its name: an empty table). This run's own
// entries of the table go on being collected for the next run.
void Print_Previous_Table(FOF::Formatted_File file, int indent_step) {
  std::string name = Previous_File_Name(current_table);
  struct stat status {};
  if (lstat(name.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    Messages::Warning(Constants::Message::M_4_3_E,
                      Messages::Subject{{std::to_string(current_table)}});
    return;
  }
  Put_Entries(file, indent_step, name);
}

// At the end of a -fc run: each table collected becomes the previous-table
// file of the next run, and one the run did not collect leaves none. The
// rename replaces a link at the name, never its target.
void Keep_For_Next_Run(int table, bool collected) {
  std::string previous = Previous_File_Name(table);
  if (!collected) {
    Output_File::Delete(previous);
    return;
  }
  std::string name = Table_File_Name(table);
  if (std::rename(name.c_str(), previous.c_str()) != 0) {
    std::string detail = previous;
    detail.append(" (").append(std::strerror(errno)).append(")");
    Messages::Error(Constants::Message::M_4_4_A, detail);
  }
}

// The table is read back from the file this run wrote, whatever another run
// in the same folder did meanwhile, and leaves no file once printed. A table
// whose file could not be written (already reported) is not printed: its
// file is kept with what reached it.
void Print_Table(FOF::Formatted_File file, int indent_step, Output_File::Handle& table_file) {
  // The table's entries leave the map's list of unprinted ones, whether or
  // not their lines can be printed.
  Page_Map::Begin_Table(current_table);
  table_file.Finish();
  if (table_file.Failed()) {
    table_file.Install();
    return;
  }
  try {
    Put_Entries(file, indent_step, table_file.Written_Name());
  } catch (...) {
    table_file.Install();
    throw;
  }
  table_file.Install_And_Remove();
}

}  // namespace

void Initialize() {
  for (Table& table : tables) {
    table.File.Close();
    table.Is_Open = false;
    table.Create_Reported = false;
  }
  previous_tables = false;
  Select_Table(0);
}

void Use_Previous_Tables(bool previous) { previous_tables = previous; }

void Select_Table(int table) {
  if (table < 0 || table >= Table_Count) throw range_error();
  current_table = table;
  table_file_name[3] = static_cast<char>('0' + table);
}

int Current_Table() { return current_table; }

std::string Table_File_Name(int table) {
  std::string name(table_file_name, 8);
  name[3] = static_cast<char>('0' + table);
  return Work_Folder::Path(name);
}

std::string Previous_File_Name(int table) {
  std::string name(Previous_Table_File_Name);
  name[3] = static_cast<char>('0' + table);
  return Work_Folder::Path(name);
}

void Add_Line(int level, std::string_view text, std::string_view page_text, int sheet) {
  try {
    Check_Range<0, Max_Natural_15>(level);
    Table& table = tables[current_table];
    if (!table.Is_Open) {
      try {
        table.File.Create(File_Name());
      } catch (const Output_File::cannot_create_output_file&) {
        if (!table.Create_Reported) Messages::File_Not_Created(File_Name());
        table.Create_Reported = true;
        return;
      }
      table.Is_Open = true;
      table.Create_Reported = false;
    }
    char image[8] = {' '};
    auto digits = std::to_chars(image + 1, image + sizeof image, level);
    table.File.Put_Line(std::string_view(image, static_cast<size_t>(digits.ptr - image)));
    table.File.Put_Line(text);
    table.File.Put_Line(page_text);
    Page_Map::Add_Entry(current_table, level, text, sheet);
  } catch (...) {
    Messages::Error(Constants::Message::M_4_2_B);
  }
}

void Print(FOF::Formatted_File file, int indent_step) {
  try {
    FOF::Break_Line(file);
    bool fill = FOF::Get_Flag(file, FOF::Fill);
    FOF::Set_Flag(file, FOF::Fill, false);
    Table& table = tables[current_table];
    if (previous_tables) {
      Print_Previous_Table(file, indent_step);
    } else if (!table.Is_Open) {
      Messages::Warning(Constants::Message::M_4_3_E,
                        Messages::Subject{{std::to_string(current_table)}});
    } else {
      table.Is_Open = false;
      Print_Table(file, indent_step, table.File);
    }
    FOF::Set_Flag(file, FOF::Fill, fill);
  } catch (...) {
    // Printing stops here: the file stays as it is and fill mode stays off.
    Messages::Error(Constants::Message::M_4_2_O);
  }
}

void Close_All() {
  for (int number = 0; number < Table_Count; ++number) {
    Table& table = tables[static_cast<size_t>(number)];
    bool collected = table.Is_Open;
    if (collected) {
      table.Is_Open = false;
      table.File.Close();
    }
    if (previous_tables) Keep_For_Next_Run(number, collected && !table.File.Failed());
  }
}

std::string_view Written_Name() {
  const Table& table = tables[static_cast<size_t>(current_table)];
  return table.Is_Open ? std::string_view(table.File.Written_Name()) : std::string_view();
}

}  // namespace Contents

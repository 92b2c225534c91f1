/*
 * Writes the map one record at a time, as each event is reported. After Create, the sheet
 * listener, Add_Entry and Printed_Line each build a line and hand it to Put_Record; before it they
 * write nothing. Entry numbers run through all tables together and wait per table in unprinted.
 * Begin_Table moves one table's numbers to printing, and Printed_Line takes them from there in
 * order, so it must follow Begin_Table.
 */
#include "contents_index/page_map.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <vector>

#include "common/characters.h"
#include "common/output_file.h"

namespace Page_Map {

namespace {

constexpr char Backspace = '\b';
constexpr int Table_Count = Page_Map_Format::Table_Count;

Output_File::Handle map_file;
bool is_open = false;
int entry_count = 0;
// Per table the entries not yet printed, and those of the table now printed.
std::array<std::vector<int>, Table_Count> unprinted;
std::vector<int> printing;
std::size_t printed = 0;

void Put_Number(std::string& line, long long value) {
  // A long long needs at most 20 characters with its sign, so the conversion always fits.
  char digits[24];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  line.push_back(' ');
  line.append(digits, static_cast<std::size_t>(result.ptr - digits));
}

// Blank-like characters around a label carry no meaning.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && Characters::Is_Blank_Like(text.front())) text.remove_prefix(1);
  while (!text.empty() && Characters::Is_Blank_Like(text.back())) text.remove_suffix(1);
  return text;
}

void Put_Record(const std::string& line) {
  if (is_open) map_file.Put_Line(line);
}

class Sheet_Recorder : public FOF::Sheet_Listener {
 public:
  void Sheet_Ended(int sheet, const FOF::Page_Text* label) override {
    if (!is_open) return;
    std::string line = "sheet";
    Put_Number(line, sheet);
    if (label != nullptr) {
      std::string_view text = Trimmed(label->View());
      // A label of blanks only is left out, just like a null one.
      if (!text.empty()) line.append(" ").append(text);
    }
    Put_Record(line);
  }
  void Document_Ended(unsigned long long bytes, int sheets) override {
    if (!is_open) return;
    std::string line = "file";
    Put_Number(line, static_cast<long long>(bytes));
    Put_Number(line, sheets);
    Put_Record(line);
  }
};

Sheet_Recorder recorder;

}  // namespace

void Initialize() {
  map_file.Close();
  is_open = false;
  entry_count = 0;
  for (auto& table : unprinted) table.clear();
  printing.clear();
  printed = 0;
}

void Create(std::string_view name) {
  map_file.Create(name);
  // Set only once the file exists: if creating it throws, the flag keeps its old value.
  is_open = true;
  map_file.Put_Line(Page_Map_Format::First_Line);
}

bool Is_Open() { return is_open; }

FOF::Sheet_Listener& Sheets() { return recorder; }

void Add_Entry(int table, int level, std::string_view text, int sheet) {
  if (!is_open || table < 0 || table >= Table_Count) return;
  ++entry_count;
  unprinted[static_cast<std::size_t>(table)].push_back(entry_count);
  std::string line = "entry";
  Put_Number(line, entry_count);
  Put_Number(line, table);
  Put_Number(line, level);
  Put_Number(line, sheet);
  std::string plain = Plain_Text(text);
  if (!plain.empty()) line.append(" ").append(plain);
  Put_Record(line);
}

void Begin_Table(int table) {
  printing.clear();
  printed = 0;
  if (table < 0 || table >= Table_Count) return;
  // The swap leaves the table's own list empty, so entries added from now on wait for its next
  // printing. With entries 1 and 3 in table 0 and 2 in table 1, Begin_Table(0) makes printing {1,
  // 3}.
  printing.swap(unprinted[static_cast<std::size_t>(table)]);
}

void Printed_Line(FOF::Line_Place place) {
  if (!is_open || printed >= printing.size()) return;
  std::string line = "line";
  Put_Number(line, place.Sheet);
  Put_Number(line, place.Line);
  Put_Number(line, printing[printed++]);
  Put_Record(line);
}

// Call this after the document is closed, because Document_Ended still writes the last record.
void Close() {
  if (is_open) map_file.Close();
}

// As a printer would: a backspace moves back one column; a character struck
// onto another replaces it unless it is a blank or an underline mark.
std::string Plain_Text(std::string_view text) {
  std::string plain;
  std::size_t column = 0;
  for (char c : text) {
    if (c == Backspace) {
      if (column > 0) --column;
      continue;
    }
    if (static_cast<unsigned char>(c) < 32 || c == 127) continue;
    // The column never passes the end of plain, so a character is either appended or struck onto
    // an existing one. Both "_\ba" and "a\b_" give "a".
    if (column == plain.size()) {
      plain.push_back(c);
    } else if (c != ' ' && (c != '_' || plain[column] == ' ')) {
      plain[column] = c;
    }
    ++column;
  }
  return plain;
}

}  // namespace Page_Map

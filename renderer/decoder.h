// The renderer's first stage: the decoder reads a formatted file (CR LF line
// ends, a form feed per page, bold and underline as backspace overstrikes)
// and turns its bytes into pages of lines of cells, as a character printer
// would put them on paper. Every form writes from those pages. The decoder
// holds one page at a time and reuses its storage, so memory follows the
// largest page, never the document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Renderer {

// How the bytes above 127 are read. Automatic means UTF-8 when the whole
// input is valid UTF-8, else Latin-1.
enum class Encoding { Automatic, Utf_8, Latin_1 };

// Cell attributes.
inline constexpr std::uint8_t Bold = 1;
inline constexpr std::uint8_t Underline = 2;

// An invalid byte of a UTF-8 input is kept as Raw_Byte + the byte: one
// column, shown as U+FFFD, written back unchanged by the text form.
inline constexpr char32_t Raw_Byte = 0x110000;

// What a raw byte shows as.
inline constexpr char32_t Replacement_Character = 0xFFFD;

enum class Cell_Kind : std::uint8_t {
  Blank,      // a blank, or a column that a tab passed over
  Character,  // a printed character (its code and combining marks)
  Wide_Rest,  // the second column of a two-column character
  Tab_Start,  // the first column that a tab passed over at the line's end
  Tab_Fill,   // the further columns of that tab
};

struct Cell {
  char32_t Code = U' ';
  Cell_Kind Kind = Cell_Kind::Blank;
  std::uint8_t Attributes = 0;
  std::uint16_t Mark_Count = 0;  // combining marks in Line::Marks
  std::uint32_t Mark_Start = 0;
};

// A byte (or code point) that a printer does not print: it takes no column
// and sits before the cell of its column.
struct Control {
  std::size_t Column = 0;
  char32_t Code = 0;
};

struct Line {
  std::vector<Cell> Cells;
  std::vector<char32_t> Marks;
  std::vector<Control> Controls;  // in column order
  bool Ended = false;             // closed by a line end (not by a form feed or the end)

  void Clear();
  bool Has_Content() const { return !Cells.empty() || !Controls.empty(); }
};

// A page as the decoder closes it.
struct Page {
  std::size_t Number = 0;      // 1, 2, ...
  std::size_t Line_Count = 0;  // lines handed over for this page
  bool Form_Feed = false;      // the page was closed by a form feed
};

// A stretch of cells of one line with the same attributes: [First, End).
struct Run {
  std::size_t First = 0;
  std::size_t End = 0;
  std::uint8_t Attributes = 0;
};

// The runs of a line, into RUNS (cleared first, storage kept).
void Runs_Of(const Line& line, std::vector<Run>& runs);

// Appends the UTF-8 form of a code point (Raw_Byte values as U+FFFD).
void Append_Utf8(std::string& out, char32_t code);

// Appends what a cell shows in UTF-8: blanks for blank and tab columns,
// nothing for the second column of a wide character.
void Append_Cell_Utf8(std::string& out, const Line& line, const Cell& cell);

// Bytes and code points that a printer does not print.
inline bool Is_Control(char32_t code) {
  return code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F);
}

// The code points that Unicode keeps out of interchange (U+FDD0 to U+FDEF,
// and the last two of every plane).
inline bool Is_Noncharacter(char32_t code) {
  return (code >= 0xFDD0 && code <= 0xFDEF) || (code < Raw_Byte && (code & 0xFFFE) == 0xFFFE);
}

// TEXT as valid UTF-8 (a byte that is not part of valid UTF-8 becomes
// U+FFFD) without control characters or non-characters: a title as the PDF
// and HTML forms give it.
std::string Printable_Text(std::string_view text);

// Display width of a code point that is not a control: 0, 1 or 2 columns,
// as the formatter's UTF-8 runs count it.
int Width_Of(char32_t code);

// The decoder. Feed it the input in pieces of any size, then Finish; each
// completed line goes to the line handler (valid only during that call) with
// the number of its page, and the end of each page to the page handler.
//
// Overstrikes: a backspace moves one column left (never past column 1), a
// bare CR to column 1; a character written onto an occupied column
//   - that is the same character makes it bold;
//   - that is "_" underlines it; a character onto "_" is underlined;
//   - a blank changes nothing, and anything replaces a blank;
//   - any other character replaces the one there.
// The characters written after a run of backspaces up to where the run began
// are one overstrike group: when the group underlines at least one character,
// its characters that repeat the one below are the marks of an underline that
// leaves punctuation out, not bold.
class Decoder {
 public:
  using Line_Handler = std::function<void(const Line&, std::size_t page_number)>;
  using Page_Handler = std::function<void(const Page&)>;

  Decoder(bool utf8, Line_Handler on_line, Page_Handler on_page);

  void Feed(const unsigned char* bytes, std::size_t count);
  void Finish();

  // A line that grows past COLUMNS + Kept_Columns columns is handed over in
  // pieces of COLUMNS columns (a multiple of the tab width; the piece is not
  // Ended), so that a line without an end takes bounded memory. A backspace
  // or a carriage return then reaches back to the columns not yet handed
  // over, no further. 0, the default: lines are handed over whole.
  void Hand_Over_Long_Lines(std::size_t columns) { piece_columns_ = columns; }
  static constexpr std::size_t Kept_Columns = 4096;

  // At most this many combining marks are kept on one cell; more are dropped.
  static constexpr std::uint16_t Max_Marks = 16;

 private:
  void Take_Byte(unsigned char byte);
  void Flush_Carry_Raw();
  void Take_Code(char32_t code);
  void Backspace();
  void Carriage_Return();
  void Tab();
  void End_Line(bool ended);
  void End_Page(bool form_feed);
  void Add_Control(char32_t code);
  void Add_Mark(char32_t mark);
  void Write(char32_t code, int width);
  void Put(char32_t code, int width, std::size_t column);
  void Finish_Group();
  void Hand_Over_When_Long();
  void Hand_Over_Piece();
  Line& Current() { return line_; }

  struct Group_Entry {
    std::size_t Column;
    char32_t Code;
    int Width;
  };

  bool utf8_;
  Line_Handler on_line_;
  Page_Handler on_page_;
  Page page_;
  Line line_;
  Line piece_;  // the piece of a long line being handed over
  std::size_t piece_columns_ = 0;
  std::size_t cursor_ = 0;
  bool pending_cr_ = false;
  bool in_backspaces_ = false;
  bool page_open_ = false;
  // The overstrike group after a run of backspaces: columns [start, end).
  bool group_active_ = false;
  std::size_t group_start_ = 0;
  std::size_t group_end_ = 0;
  std::vector<Group_Entry> group_;
  // The cell the last character was written into, for its combining marks;
  // none when that character only overstruck.
  bool marks_open_ = false;
  std::size_t marks_cell_ = 0;
  // A UTF-8 sequence not yet complete.
  unsigned char carry_[4] = {};
  int carry_length_ = 0;
  int carry_needed_ = 0;
};

// Tells whether bytes are valid UTF-8, fed in pieces like the decoder.
class Utf8_Check {
 public:
  void Feed(const unsigned char* bytes, std::size_t count);
  bool Finish() const;

 private:
  bool valid_ = true;
  unsigned char carry_[4] = {};
  int carry_length_ = 0;
  int carry_needed_ = 0;
};

}  // namespace Renderer

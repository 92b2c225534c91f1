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
  bool Cut = false;               // what went past Decoder::Max_Columns was left out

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

// The most bytes a code point takes in UTF-8.
inline constexpr std::size_t Most_Utf8_Bytes = 4;

// Writes the UTF-8 form of a code point (Raw_Byte values as U+FFFD) at AT,
// which has room for Most_Utf8_Bytes; returns the end of what it wrote.
char* Put_Multibyte_Utf8(char* at, char32_t code);
inline char* Put_Utf8(char* at, char32_t code) {
  if (code >= 0x80) return Put_Multibyte_Utf8(at, code);
  *at = static_cast<char>(code);
  return at + 1;
}

// Appends the UTF-8 form of a code point (Raw_Byte values as U+FFFD).
void Append_Utf8(std::string& out, char32_t code);

// What a cell shows in UTF-8: blanks for blank and tab columns, nothing for
// the second column of a wide character. Put_Cell_Utf8 writes it at AT,
// with room for Most_Utf8_Bytes for the cell and for each of its marks.
char* Put_Cell_Utf8(char* at, const Line& line, const Cell& cell);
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
  // A plain line: printable ASCII only (codes 32 to 126), closed by a line
  // end. Its cells would be its bytes, one column each, without attributes.
  using Plain_Line_Handler = std::function<void(std::string_view text, std::size_t page_number)>;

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

  // Plain lines go to ON_PLAIN as their bytes instead of as a Line: a form
  // writes them without looking at cells. The other lines, and the pages,
  // go as before.
  void Take_Plain_Lines(Plain_Line_Handler on_plain) { on_plain_ = std::move(on_plain); }

  // At most this many combining marks are kept on one cell; more are dropped.
  static constexpr std::uint16_t Max_Marks = 16;

  // A line is cut after this many columns: what would go past them is left
  // out and the line is handed over Cut, so that a line takes bounded memory
  // however long it is. The controls of a line and the combining marks of
  // its cells are bounded by the same measure.
  static constexpr std::size_t Max_Columns = 32767;
  static constexpr std::size_t Max_Line_Marks = Max_Columns * Max_Marks;

  // The number of the line being handed over within its page (1, 2, ...);
  // the pieces of a long line share it.
  std::size_t Line_In_Page() const { return page_.Line_Count + 1; }

  // Read as UTF-8: a byte met so far was not part of valid UTF-8 (the input
  // is no UTF-8 file, as Utf8_Check would tell).
  bool Saw_Invalid() const { return saw_invalid_; }

  // Reads the bytes from here on as UTF-8 or not. Only while every byte fed
  // so far was ASCII, which both encodings read alike: for an input whose
  // encoding is settled at its first byte above 127.
  void Read_As_Utf8(bool utf8) { utf8_ = utf8; }

 private:
  void Take_Byte(unsigned char byte);
  bool At_Line_Start() const;
  std::size_t Take_Plain_Line(const unsigned char* bytes, std::size_t count);
  std::size_t Take_Printable_Run(const unsigned char* bytes, std::size_t count);
  std::size_t Take_Backspaces(const unsigned char* bytes, std::size_t count);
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
  Plain_Line_Handler on_plain_;
  Page page_;
  Line line_;
  Line piece_;  // the piece of a long line being handed over
  std::size_t piece_columns_ = 0;
  std::size_t handed_ = 0;  // columns of the current line handed over in pieces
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
  bool saw_invalid_ = false;
};

// Printable ASCII, codes 32 to 126: one column, no control, in either encoding.
inline bool Is_Printable_Ascii(unsigned char byte) { return byte >= 0x20 && byte <= 0x7E; }

// Tells whether bytes are valid UTF-8, fed in pieces like the decoder.
class Utf8_Check {
 public:
  void Feed(const unsigned char* bytes, std::size_t count);
  bool Finish() const;
  // A byte fed so far is not part of valid UTF-8: Finish will say false.
  bool Failed() const { return !valid_; }

 private:
  bool valid_ = true;
  unsigned char carry_[4] = {};
  int carry_length_ = 0;
  int carry_needed_ = 0;
};

}  // namespace Renderer

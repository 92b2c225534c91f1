// The renderer: reads a formatted file (CR LF line ends, a form feed per
// page, bold and underline as backspace overstrikes) and shows it as PDF,
// HTML, terminal text with SGR attributes, or plain text.
//
// One decoder turns the bytes into pages of lines of cells, as a character
// printer would put them on paper; every form writes from those pages. The
// decoder holds one page at a time and reuses its storage, so memory follows
// the largest page, never the document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "renderer/page_map.h"

namespace Renderer {

// How the bytes above 127 are read. Automatic means UTF-8 when the whole
// input is valid UTF-8, else Latin-1.
enum class Encoding { Automatic, Utf_8, Latin_1 };

enum class Form { Pdf, Html, Ansi, Text };

enum class Paper { A4, Letter };

// Cell attributes.
inline constexpr std::uint8_t Bold = 1;
inline constexpr std::uint8_t Underline = 2;

// An invalid byte of a UTF-8 input is kept as Raw_Byte + the byte: one
// column, shown as U+FFFD, written back unchanged by the text form.
inline constexpr char32_t Raw_Byte = 0x110000;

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

// Display width of a code point that is not a control: 0, 1 or 2 columns.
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

// What the PDF and HTML forms need to know of the whole document before
// the first page: its largest page and line, and whether it needs the
// Unicode font: a UTF-8 document with any character beyond ASCII, or a
// Latin-1 one with a combining mark (Courier covers Latin-1 itself).
struct Document_Measure {
  std::size_t Pages = 0;
  std::size_t Widest_Line = 0;  // in columns
  std::size_t Longest_Page =
      0;  // in rows: lines, a line wider than Wrap_Columns counting once per row
  std::size_t Wrap_Columns = 0;  // set by the caller before the pages come
  bool Utf_8 = false;            // set by the caller: how the document is read
  bool Needs_Unicode_Font = false;

  void Add_Line(const Line& line);
  void End_Page(const Page& page);

 private:
  std::size_t rows_ = 0;  // of the page being measured
};

// Page geometry of the PDF and HTML forms, in points.
struct Layout {
  double Page_Width = 0;
  double Page_Height = 0;
  double Margin = 0;
  double Character_Size = 0;      // font size
  double Pitch = 0;               // line to line
  double Advance = 0;             // column to column
  double Left = 0;                // x of column 1
  std::size_t Rows_Per_Page = 0;  // rows that fit on one sheet at this pitch
  std::size_t Wrap_Columns = 0;   // a line is wrapped past this many columns
};

// ADVANCE_EM is the font's column width as a fraction of its size.
double Paper_Width(Paper paper);
double Paper_Height(Paper paper);
std::size_t Wrap_Columns(Paper paper, double advance_em);
Layout Compute_Layout(Paper paper, double advance_em, const Document_Measure& measure);

// Failures of the forms and their output.
struct write_error : std::exception {
  explicit write_error(int error) : Error(error) {}
  int Error;
  const char* what() const noexcept override { return "write_error"; }
};
struct font_missing : std::exception {
  explicit font_missing(std::string file) : File(std::move(file)) {}
  std::string File;
  const char* what() const noexcept override { return "font_missing"; }
};
struct pdf_error : std::exception {
  pdf_error(unsigned long error, unsigned long detail) : Error(error), Detail(detail) {}
  unsigned long Error;
  unsigned long Detail;
  const char* what() const noexcept override { return "pdf_error"; }
};

// Buffered output to a file descriptor; failures raise write_error.
class Output {
 public:
  explicit Output(int fd) : fd_(fd) {}
  void Put(std::string_view bytes);
  void Put(char byte) {
    buffer_.push_back(byte);
    if (buffer_.size() >= Buffer_Size) Flush();
  }
  void Flush();

 private:
  static constexpr std::size_t Buffer_Size = 1 << 16;
  void Write_All(std::string_view bytes) const;  // the whole of bytes, or write_error

  int fd_;
  std::string buffer_;
};

// The forms. Each is created once, gets every line and every page end in
// order, and Close ends the document.
class Form_Writer {
 public:
  virtual ~Form_Writer() = default;
  virtual void Put_Line(const Line& line, std::size_t page_number) = 0;
  virtual void End_Page(const Page& page) = 0;
  virtual void Close() = 0;
};

struct Form_Options {
  Form Kind = Form::Text;
  Paper Paper_Size = Paper::A4;
  std::string Title;
  std::string Author;   // "" for none
  std::string Subject;  // "" for none
  // The labels, outline and contents links of the page maps; null or empty
  // without maps.
  const Document_Map* Map = nullptr;
  bool Utf8 = false;         // the input is read as UTF-8
  Document_Measure Measure;  // the PDF and HTML forms only
};

// The text form writes the characters in the input's own encoding.
class Text_Writer : public Form_Writer {
 public:
  Text_Writer(bool utf8, Output& out) : utf8_(utf8), out_(out) {}
  void Put_Line(const Line& line, std::size_t page_number) override;
  void End_Page(const Page& page) override;
  void Close() override { out_.Flush(); }

 private:
  bool utf8_;
  Output& out_;
  std::string text_;
};

// The terminal form writes UTF-8 with SGR attributes.
class Ansi_Writer : public Form_Writer {
 public:
  explicit Ansi_Writer(Output& out) : out_(out) {}
  void Put_Line(const Line& line, std::size_t page_number) override;
  void End_Page(const Page& page) override;
  void Close() override { out_.Flush(); }

 private:
  Output& out_;
  std::vector<Run> runs_;
  std::string text_;
};

class Html_Writer : public Form_Writer {
 public:
  Html_Writer(const Form_Options& options, Output& out);
  void Put_Line(const Line& line, std::size_t page_number) override;
  void End_Page(const Page& page) override;
  void Close() override;

 private:
  void Open_Page(std::size_t page_number);
  void Put_Outline();
  Output& out_;
  const Document_Map* map_ = nullptr;
  std::size_t page_lines_ = 0;  // lines of the open page so far
  bool page_open_ = false;
  std::size_t pages_ = 0;
  std::vector<Run> runs_;
  std::string text_;
};

// Where the DejaVu Sans Mono faces are looked for; "" when not found.
std::string Find_Font_File(std::string_view file_name);

class Pdf_Writer : public Form_Writer {
 public:
  Pdf_Writer(const Form_Options& options, Output& out);
  ~Pdf_Writer() override;
  void Put_Line(const Line& line, std::size_t page_number) override;
  void End_Page(const Page& page) override;
  void Close() override;

  struct State;  // the libharu document and the sheet being drawn

 private:
  State* state_;
};

// The whole program: options, input, the chosen form, the output file.
// Answers the exit status: 0 done, 1 a file could not be read or written,
// 2 a usage error.
int Main(int argc, char** argv);

}  // namespace Renderer

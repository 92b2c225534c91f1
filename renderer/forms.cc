// The text and terminal forms, the output buffer and the page geometry that
// the PDF and HTML forms share.
#include "renderer/forms.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "common/output_file.h"

namespace Renderer {

namespace {

constexpr double Point_Per_Cm = 72.0 / 2.54;
// The HTML form's print style repeats this margin as a literal 1.5cm and indents its text by Left
// minus Margin, so the two must change together.
constexpr double Margin = 1.5 * Point_Per_Cm;
// Six lines per inch, the pitch of a character printer, at most.
constexpr double Classic_Pitch = 12.0;
// The smallest pitch and character size: a page with more rows continues on
// a further sheet, a line with more columns is wrapped.
constexpr double Smallest_Pitch = 2.0;
constexpr double Smallest_Size = 0.5;

// The text form writes code points in the input's own encoding, at AT
// (room for Most_Utf8_Bytes).
char* Put_Native(char* at, char32_t code, bool utf8) {
  // Codes from Raw_Byte upwards carry a single byte as an offset. This test comes first because in
  // UTF-8 mode the code would otherwise be encoded as a character instead of giving that byte
  // back.
  if (code >= Raw_Byte) {
    *at = static_cast<char>(code - Raw_Byte);
    return at + 1;
  }
  if (!utf8) {
    *at = static_cast<char>(code);
    return at + 1;
  }
  return Put_Utf8(at, code);
}

// The error of the output file's first failed write, as the output layer
// reports it.
int file_error_number = 0;

void Note_File_Failure(const Output_File::Handle&, int error) {
  // Only the first error number is kept, so later failures cannot hide the cause that write_error
  // reports.
  if (file_error_number == 0) file_error_number = error;
}

}  // namespace

// The error number is shared by the whole translation unit, and creating another Output on a file
// clears it.
Output::Output(Output_File::Handle& file) : file_(&file) {
  file_error_number = 0;
  Output_File::Set_Failure_Report(Note_File_Failure);
}

void Output::Write_All(std::string_view bytes) const {
  if (file_ != nullptr) {
    file_->Put(bytes);
    file_->Flush_Buffer();
    // EIO stands in when the file has failed but no error number was reported.
    if (file_->Failed()) throw write_error(file_error_number != 0 ? file_error_number : EIO);
    return;
  }
  while (!bytes.empty()) {
    // write may accept only part of the bytes, so the loop drops what was taken and offers the
    // rest; a call interrupted by a signal is simply repeated.
    ssize_t written = write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throw write_error(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void Output::Put(std::string_view bytes) {
  // Flushing first keeps the bytes in order. A piece of Buffer_Size or more then finds the buffer
  // empty and can go straight to Write_All.
  if (buffer_.size() + bytes.size() > Buffer_Size) Flush();
  if (bytes.size() >= Buffer_Size) {
    Write_All(bytes);
    return;
  }
  buffer_.append(bytes);
}

void Output::Flush() {
  Write_All(buffer_);
  buffer_.clear();
}

void Output::Close() {
  Flush();
  if (file_ == nullptr) return;
  file_->Finish();
  // Install runs only after Finish has succeeded; the second check catches a failure of either.
  // With a plain descriptor, Close only flushes and leaves the descriptor open.
  if (!file_->Failed()) file_->Install();
  if (file_->Failed()) throw write_error(file_error_number != 0 ? file_error_number : EIO);
}

void Form_Writer::Put_Plain_Line(std::string_view text, std::size_t page_number) {
  plain_.Clear();
  plain_.Cells.reserve(text.size());
  for (char c : text) {
    Cell cell;
    // The cast keeps bytes above 0x7F from turning negative and becoming huge code points.
    cell.Code = static_cast<unsigned char>(c);
    cell.Kind = c == ' ' ? Cell_Kind::Blank : Cell_Kind::Character;
    plain_.Cells.push_back(cell);
  }
  plain_.Ended = true;
  Put_Line(plain_, page_number);
}

// A plain line's cells are its bytes: written as they stand, blanks
// included, with the line end.
void Text_Writer::Put_Plain_Line(std::string_view text, std::size_t) {
  out_.Put(text);
  out_.Put('\n');
}

void Ansi_Writer::Put_Plain_Line(std::string_view text, std::size_t) {
  out_.Put(text);
  out_.Put('\n');
}

void Text_Writer::Put_Line(const Line& line, std::size_t) {
  // At most one code point per cell, mark and control, and the line end.
  char* at = room_.Make(
      Most_Utf8_Bytes * (line.Cells.size() + line.Marks.size() + line.Controls.size()) + 1);
  std::size_t control = 0;
  bool in_tab = false;
  for (std::size_t c = 0; c < line.Cells.size(); ++c) {
    // A control goes out just before the first cell whose index reaches its Column; those beyond
    // the last cell follow after the loop.
    while (control < line.Controls.size() && line.Controls[control].Column <= c)
      at = Put_Native(at, line.Controls[control++].Code, utf8_);
    const Cell& cell = line.Cells[c];
    switch (cell.Kind) {
      case Cell_Kind::Tab_Start:
        *at++ = '\t';
        in_tab = true;
        continue;
      case Cell_Kind::Tab_Fill:
        // A tab's fill cells write nothing while their Tab_Start directly precedes them, as the
        // tab already covers them: start, fill, fill, x gives a tab and x. Fill cells after any
        // other cell become spaces, so the columns still line up. The continue statements skip the
        // reset of in_tab below.
        if (!in_tab) *at++ = ' ';
        continue;
      case Cell_Kind::Blank:
        *at++ = ' ';
        break;
      case Cell_Kind::Wide_Rest:
        break;
      case Cell_Kind::Character:
        at = Put_Native(at, cell.Code, utf8_);
        for (std::uint16_t m = 0; m < cell.Mark_Count; ++m)
          at = Put_Native(at, line.Marks[cell.Mark_Start + m], utf8_);
        break;
    }
    in_tab = false;
  }
  while (control < line.Controls.size()) at = Put_Native(at, line.Controls[control++].Code, utf8_);
  if (line.Ended) *at++ = '\n';
  out_.Put(room_.Text(at));
}

void Text_Writer::End_Page(const Page& page) {
  if (page.Form_Feed) out_.Put('\f');
}

void Ansi_Writer::Put_Line(const Line& line, std::size_t) {
  Runs_Of(line, runs_);
  std::string_view start;
  constexpr std::string_view Reset = "\x1b[0m";
  // The cells and their marks, and for each run its start and reset.
  char* at = room_.Make(Most_Utf8_Bytes * (line.Cells.size() + line.Marks.size()) +
                        runs_.size() * (sizeof "\x1b[1;4m" + Reset.size()) + 1);
  for (const Run& run : runs_) {
    if (run.Attributes == (Bold | Underline))
      start = "\x1b[1;4m";
    else if (run.Attributes == Bold)
      start = "\x1b[1m";
    else if (run.Attributes == Underline)
      start = "\x1b[4m";
    else
      start = "";
    at = std::copy(start.begin(), start.end(), at);
    for (std::size_t c = run.First; c < run.End; ++c) at = Put_Cell_Utf8(at, line, line.Cells[c]);
    // Each run with attributes is reset at its own end, so the next starts plain and no attribute
    // carries over the line end.
    if (run.Attributes != 0) at = std::copy(Reset.begin(), Reset.end(), at);
  }
  if (line.Ended) *at++ = '\n';
  out_.Put(room_.Text(at));
}

void Ansi_Writer::End_Page(const Page& page) {
  if (page.Form_Feed) out_.Put('\f');
}

void Document_Measure::Add_Line(const Line& line) { Add_Plain_Line(line.Cells.size()); }

void Document_Measure::Add_Plain_Line(std::size_t width) {
  Widest_Line = std::max(Widest_Line, width);
  // An empty line still takes one row. With Wrap_Columns 80, a width of 200 gives (200 + 79) / 80
  // = 3 rows. Zero means no wrapping and is tested before the division.
  rows_ +=
      width <= Wrap_Columns || Wrap_Columns == 0 ? 1 : (width + Wrap_Columns - 1) / Wrap_Columns;
}

// Rows reach Longest_Page only here, so the last page needs its End_Page too.
void Document_Measure::End_Page(const Page&) {
  ++Pages;
  Longest_Page = std::max(Longest_Page, rows_);
  rows_ = 0;
}

// A4 is converted from millimetres, giving about 595.28 by 841.89 points; the letter sizes are
// already in points.
double Paper_Width(Paper paper) { return paper == Paper::A4 ? 210 / 2.54 * 72 / 10 : 612; }
double Paper_Height(Paper paper) { return paper == Paper::A4 ? 297 / 2.54 * 72 / 10 : 792; }

std::size_t Wrap_Columns(Paper paper, double advance_em) {
  double usable = Paper_Width(paper) - 2 * Margin;
  // On A4 about 510.24 points are usable, and 510.24 / (0.5 * 0.6021) rounds down to 1694 columns.
  // A font narrower than Widest_Advance does not raise this limit.
  return static_cast<std::size_t>(
      std::floor(usable / (Smallest_Size * std::max(advance_em, Widest_Advance))));
}

Layout Compute_Layout(Paper paper, double advance_em, const Document_Measure& measure) {
  Layout layout;
  layout.Page_Width = Paper_Width(paper);
  layout.Page_Height = Paper_Height(paper);
  layout.Margin = Margin;
  double usable_width = layout.Page_Width - 2 * Margin;
  double usable_height = layout.Page_Height - 2 * Margin;
  std::size_t most_rows = static_cast<std::size_t>(std::floor(usable_height / Smallest_Pitch));
  layout.Wrap_Columns = Wrap_Columns(paper, advance_em);
  // The lower bounds of 1 keep an empty document from dividing by zero; the upper bounds keep the
  // pitch and character size from falling below their minimums.
  std::size_t rows = std::clamp<std::size_t>(measure.Longest_Page, 1, most_rows);
  std::size_t columns = std::clamp<std::size_t>(measure.Widest_Line, 1, layout.Wrap_Columns);
  // On A4, 66 rows give 756.85 / 66, or about 11.47 points, while 60 rows would give 12.61 and are
  // held at 12.
  layout.Pitch = std::min(Classic_Pitch, usable_height / static_cast<double>(rows));
  layout.Character_Size =
      std::min(layout.Pitch, usable_width / (static_cast<double>(columns) * advance_em));
  layout.Advance = layout.Character_Size * advance_em;
  // Centres the widest line between the margins; when the width limits the character size, the
  // spare space is zero and Left equals Margin.
  layout.Left = Margin + (usable_width - static_cast<double>(columns) * layout.Advance) / 2;
  // The small addition stops rounding from losing a row when the pitch was itself derived from the
  // row count, as when 66 comes out as 65.999999999.
  layout.Rows_Per_Page = std::max<std::size_t>(
      1, static_cast<std::size_t>(std::floor(usable_height / layout.Pitch + 1e-6)));
  return layout;
}

}  // namespace Renderer

// The renderer's second stage: the geometry of the sheets that the PDF and
// HTML forms share, from a measure of the whole document taken before the
// first page is written.
#pragma once

#include <cstddef>

#include "renderer/decoder.h"

namespace Renderer {

enum class Paper { A4, Letter };

// The geometry of a character cell, as fractions of the character size.
// The column width is the primary font's own; before a font is known (the
// HTML form, the wrap of the first reading) it is taken as Default_Advance,
// and a line is wrapped where it would not fit even at the smallest size in
// a font as wide as Widest_Advance.
inline constexpr double Default_Advance = 0.6;
inline constexpr double Widest_Advance = 0.6021;  // DejaVu Sans Mono
// Where the baseline lies below the top of a character box.
inline constexpr double Baseline_Drop = 0.78;
// Where an underline lies below the baseline, and how thick it is (never
// thinner than Thinnest_Line points).
inline constexpr double Underline_Drop = 0.13;
inline constexpr double Underline_Weight = 0.06;
inline constexpr double Thinnest_Line = 0.1;

// What the PDF and HTML forms need to know of the whole document before
// the first page: its largest page and line.
struct Document_Measure {
  std::size_t Pages = 0;
  std::size_t Widest_Line = 0;  // in columns
  std::size_t Longest_Page =
      0;  // in rows: lines, a line wider than Wrap_Columns counting once per row
  std::size_t Wrap_Columns = 0;  // set by the caller before the pages come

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

  // The top of row ROW of a sheet, from the top of the sheet.
  double Row_Top(std::size_t row) const { return Margin + static_cast<double>(row) * Pitch; }
  // The baseline of row ROW, from the top of the sheet.
  double Baseline(std::size_t row) const {
    return Row_Top(row) + (Pitch - Character_Size) / 2 + Baseline_Drop * Character_Size;
  }
  // The left edge of column COLUMN (counted from 0).
  double Column_Left(std::size_t column) const {
    return Left + static_cast<double>(column) * Advance;
  }
};

// ADVANCE_EM is the font's column width as a fraction of its size.
double Paper_Width(Paper paper);
double Paper_Height(Paper paper);
std::size_t Wrap_Columns(Paper paper, double advance_em);
Layout Compute_Layout(Paper paper, double advance_em, const Document_Measure& measure);

}  // namespace Renderer

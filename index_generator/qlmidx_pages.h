// The last step of the index generator: the sorted work file laid out as
// pages of two sides, written as the formatter source "qlmidx.qlm".
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "common/output_file.h"
#include "index_generator/qlmidx.h"
#include "index_generator/qlmidx_work_file.h"

namespace Qlmidx {

// One side of a page: the left one starts at the left end of the line, the
// right one ends at its right end.
struct Page_Side {
  // Table positions shown on the side; both 0 when it is empty.
  size_t First = 0;
  size_t Last = 0;
  // The last line examined on this side was the first of a heading pair.
  bool Heading_Seen = false;
};

enum class Side { Left, Right };

struct Page_Plan {
  size_t Remaining = 0;  // table lines not yet placed on a page
  Page_Side Left;
  Page_Side Right;
  size_t Right_Lines_Left = 0;  // lines of the right side not yet printed
  // With -m: a line of nothing but blanks (the filler before an entry that
  // moved to the next side) is shown empty, never written over the text of
  // the other side where the two overlap.
  bool Blank_Lines_Empty = false;
};

// Places the next page: the left side continues where the right side of the
// page before ended, the right side takes what follows; each takes at most
// Body_Lines lines.
void Plan_Page(Page_Plan& plan, size_t body_lines);
// True when the record is the first line of a heading pair on the side
// (printed as an empty slot); the second line of the pair is printed. The
// heading character is the record's first First bytes.
bool Is_Heading(Page_Plan& plan, std::string_view record, Side side, size_t first = 1);
// True when the record is shown as an empty slot: the first line of a
// heading pair, or with Blank_Lines_Empty a line of blanks only.
bool Shows_Empty(Page_Plan& plan, std::string_view record, Side side, size_t first = 1);

// Writes qlmidx.qlm: the no-fill frame around the pages that write_pages
// puts out, under a private name, installed only when every byte is
// written (on any failure an old qlmidx.qlm stays as it was).
void Write_Index_Source(const std::function<void(Output_File::Handle&)>& write_pages);
// Writes "qlmidx.qlm" from the work file, which it then deletes. An old
// "qlmidx.qlm" is replaced only by a complete new one.
void Write_Output(Run_State& state);

}  // namespace Qlmidx

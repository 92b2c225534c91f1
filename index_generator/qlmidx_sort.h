// The second step of the index generator: the entries sorted and grouped
// under headings (with -m merged, qlmidx_merge.h).
#pragma once

#include "index_generator/qlmidx.h"

namespace Qlmidx {

// Sorts the work file and writes it back with a heading pair before every
// group of entries that begin with the same upper-case character; with
// Merge_Pages the records of one entry text become one merged entry.
void Sort_Entries(Run_State& state);

}  // namespace Qlmidx

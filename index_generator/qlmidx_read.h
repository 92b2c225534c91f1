// The first step of the index generator: "qlm.idx" copied to the work file.
#pragma once

#include "index_generator/qlmidx.h"

namespace Qlmidx {

// Takes the header numbers of "qlm.idx" and copies its entry lines to the
// work file, leaving out every line equal to the one before it. A qlm.idx
// that is not a regular file is input_not_regular_file, found without
// waiting for anyone to write a FIFO.
void Read_Index_File(Run_State& state);

}  // namespace Qlmidx

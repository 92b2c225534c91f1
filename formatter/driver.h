// The formatter's main procedure: banner, file list, options, the guard of
// an existing output file, the input files in order, the summary.
#pragma once

#include "common/output_file.h"

namespace Driver {

// Gives every package its initial values, in the order a run needs. Run does
// it; programs that drive the packages themselves call it once. Line_Limit
// bounds the lines the run reads (negative: no bound), as
// Word_Processor::Reset describes; every file of the run is written to the
// disk (a test gives one that fills up).
void Start_Up(long long line_limit = -1, Output_File::Disk& disk = Output_File::Platform_Disk());

// Runs the formatter on the command line; returns the exit status: 2 when
// the command line cannot be used (too few arguments without a help option,
// an unusable offset), otherwise 1 when the run reported an error or a file
// could not be written (a closed pipe is not reported), else 0. The files
// created after the run go to the platform's disk again.
int Run(int argc, const char* const* argv, long long line_limit = -1,
        Output_File::Disk& disk = Output_File::Platform_Disk());

}  // namespace Driver

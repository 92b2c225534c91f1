// The formatter's main procedure: banner, file list, options, the guard of
// an existing output file, the input files in order, the summary.
#pragma once

namespace Driver {

// Gives every package its initial values, in the order a run needs. Run does
// it; programs that drive the packages themselves call it once. Line_Limit
// bounds the lines the run reads (negative: no bound), as
// Word_Processor::Reset describes.
void Start_Up(long long line_limit = -1);

// Runs the formatter on the command line; returns the exit status: 2 when
// the command line cannot be used (too few arguments without a help option,
// an unusable offset), otherwise 1 when the run reported an error or a file
// could not be written (a closed pipe is not reported), else 0.
int Run(int argc, const char* const* argv, long long line_limit = -1);

}  // namespace Driver

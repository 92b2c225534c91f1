// The folder that holds the fixed-name files of a run (qlm.idx, the contents
// tables, qlm.err, qlmidx.qlm and the index generator's work file): the
// current directory, or the folder an option named. Sources and includes are
// not looked for there.
#pragma once

#include <string>
#include <string_view>

namespace Work_Folder {

// The folder from here on; empty for the current directory (start-up).
void Set(std::string_view folder);
// The name under which the run reads or writes the fixed-name file: the
// name itself in the current directory, else the name inside the folder.
std::string Path(std::string_view name);
// Why the folder cannot hold the files (it must exist and be a directory):
// the system's reason, or "no folder named"; empty when it can.
std::string Problem(std::string_view folder);
// The option -wdDIR (or -WDDIR) of both programs: DIR, the rest of the
// option after its first three characters, blanks included, becomes the
// folder; when it cannot serve, it is reported as a usage error with the
// reason, the folder stays as it was and the answer is false.
bool Use_Option(std::string_view option);

}  // namespace Work_Folder

// How a run meets its surroundings before it starts: closed standard
// descriptors, signals that end it, a console pipe that closes early.
#pragma once

namespace Interruption {

// Run first by each program. Descriptors 0, 1 and 2 that are closed are
// opened on the null device, so that no file the run opens takes their place
// (console text would land in it). A broken console pipe is no reason to
// stop, and a file grown past its size limit fails its write instead of
// ending the program. Console text goes out a line at a time. An interrupt, terminate or hangup
// signal removes the private files of the run (every old file stays as it was), says "Interrupted"
// on the console and ends the program with status 128 plus the signal number.
void Guard();
// The signal part of Guard, for a program with its own ending: SIGPIPE and
// SIGXFSZ ignored, SIGINT, SIGTERM and SIGHUP caught by the handler (each
// held back while it runs), but a signal ignored from the start (nohup, a
// background job) stays ignored.
void Catch_Ending_Signals(void (*handler)(int));

}  // namespace Interruption

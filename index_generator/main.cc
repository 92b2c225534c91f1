/*
 * Stores the command line, then returns the status of the generator's run.
 */
#include "common/arguments.h"
#include "common/interruption.h"
#include "index_generator/qlmidx.h"

int main(int argc, char** argv) {
  Interruption::Guard();
  Arguments::Set_Command_Line(argc, argv);
  return Qlmidx::Run();
}

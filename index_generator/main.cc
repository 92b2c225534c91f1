#include "common/arguments.h"
#include "index_generator/qlmidx.h"

int main(int argc, char** argv) {
  Arguments::Set_Command_Line(argc, argv);
  return Qlmidx::Run();
}

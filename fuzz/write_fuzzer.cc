// The argument of the printer-control command "wr" on an engine
// whose document goes to /dev/null; the line holding the bytes is then
// written out. The first byte switches bold and underlining on or off.
#include <cstdint>
#include <string_view>

#include "commands/command.h"
#include "common/messages.h"
#include "engine/fof.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::Silence_Standard_Streams();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Messages::Reset();
  FOF::Formatted_File output = Fuzz::Engine_On_Null_Device();
  if (output != nullptr) {
    FOF::Set_Flag(output, FOF::Bold, (data[0] & 1) != 0);
    FOF::Set_Flag(output, FOF::Underline, (data[0] & 2) != 0);
    Source_File::Handle source;
    std::string_view argument(reinterpret_cast<const char*>(data + 1), size - 1);
    FOF::Put_Line(output, "before");
    Command::Run_State run;
    Command::Context context{source, output, run};
    Command::Process(context, argument, Command::Command_Code::Write);
    FOF::Put_Line(output, "after");
    Fuzz::Close_Engine(output);
  }
  return 0;
}

// The argument of the header command on an engine whose document
// goes to /dev/null, then one page, so that the title line is also placed.
// The first three bytes choose the number of header lines and the margins
// (up to past the 1000 columns a title line can have).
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
  if (size < 3) return 0;
  Messages::Reset();
  FOF::Formatted_File output = Fuzz::Engine_On_Null_Device();
  if (output != nullptr) {
    FOF::Set_Value(output, FOF::Page_Length, 20);
    FOF::Set_Value(output, FOF::Header_Lines, static_cast<int16_t>(data[0] % 10));
    int left = 1 + data[1] % 100;
    FOF::Set_Value(output, FOF::Left_Margin, static_cast<int16_t>(left));
    FOF::Set_Value(output, FOF::Right_Margin, static_cast<int16_t>(left + 4 * data[2]));
    Source_File::Handle source;
    std::string_view argument(reinterpret_cast<const char*>(data + 3), size - 3);
    Command::Run_State run;
    Command::Context context{source, output, run};
    Command::Process(context, argument, Command::Command_Code::Header);
    FOF::Put_Line(output, "text");
    FOF::Break_Page(output);
    Fuzz::Close_Engine(output);
  }
  return 0;
}

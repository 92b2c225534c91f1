#include "macros/macro.h"

#include <array>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/characters.h"
#include "common/constants.h"
#include "common/messages.h"
#include "common/name_key.h"
#include "engine/var_strings.h"
#include "variables/variable.h"

namespace Macro {

using Key = Name_Key<Macro_Name_Length>;

enum class Macro_Mode { Adding, Reading, Closed };

struct Macro_Record {
  Key Name;
  Macro_Mode Mode = Macro_Mode::Adding;
  std::vector<Var_Strings::Var_String> Lines;
  size_t Cursor = 0;  // index in Lines of the next line to read
};

namespace {

Key Make_Key(std::string_view name) { return Make_Name_Key<Macro_Name_Length>(name); }

// Every record made lives until the end of the run: a hidden older
// definition may still be being read when a newer one is closed.
std::deque<Macro_Record> records;
// The newest known macro of each key; a later definition replaces the entry.
std::unordered_map<Key, Macro_Record*, Name_Key_Hash> known;
size_t stored_lines = 0;  // in all records

// The first two bytes of every known key, as one bit each: most command
// words name no macro, and most are told so by this bit alone, without a
// key made and hashed. A bit is never cleared while its key is known.
class First_Bytes {
 public:
  void Add(const Key& key) {
    const size_t start = Key_Start(key);
    bits_[start / 64] |= uint64_t{1} << (start % 64);
  }
  // False when no known key begins as a key of Name would.
  bool May_Hold(std::string_view name) const {
    const size_t start = Key_Start(name);
    return (bits_[start / 64] >> (start % 64) & 1) != 0;
  }
  void Clear() { bits_.fill(0); }

 private:
  std::array<uint64_t, Key_Starts / 64> bits_{};
};
First_Bytes known_starts;

using Characters::Is_Blank_Like;

void Check_Reading(Macro_Handle macro) {
  if (macro == nullptr || macro->Mode != Macro_Mode::Reading) throw macro_not_open();
}

// Appends a line to a macro being defined; False when it cannot be stored.
bool Append_Line(Macro_Handle macro, std::string_view line) {
  try {
    if (macro == nullptr || macro->Mode != Macro_Mode::Adding) throw macro_not_in_add_mode();
    if (stored_lines == Max_Stored_Lines) return false;
    Var_Strings::Var_String text = Var_Strings::To_Var(line);
    macro->Lines.push_back(text);
    ++stored_lines;
    return true;
  } catch (...) {
    return false;
  }
}

// The last macro call whose parameters were all stored, and the variables'
// version right after: a call with the same name and arguments while no
// variable was set since would store the same values again.
struct Stored_Call {
  uint64_t version = 0;  // 0: none
  std::string name;
  std::string arguments;
};
Stored_Call last_call;

}  // namespace

void Initialize() {
  last_call.version = 0;
  known.clear();
  known_starts.Clear();
  records.clear();
  stored_lines = 0;
}

Macro_Handle Define(std::string_view name, bool& ok) {
  try {
    Macro_Record& record = records.emplace_back();
    record.Name = Make_Key(name);
    ok = true;
    return &record;
  } catch (...) {
    ok = false;
    return nullptr;
  }
}

void Write(Macro_Handle macro, std::string_view line) {
  if (!Append_Line(macro, line)) Messages::Error(Constants::Message::M_4_2_K);
}

void Close(Macro_Handle macro) {
  if (macro == nullptr) return;
  if (macro->Mode == Macro_Mode::Adding) {
    known[macro->Name] = macro;
    known_starts.Add(macro->Name);
  }
  macro->Mode = Macro_Mode::Closed;
}

bool Is_Macro(std::string_view name) { return Find(name) != nullptr; }

Macro_Handle Find(std::string_view name) {
  if (!known_starts.May_Hold(name)) return nullptr;
  auto entry = known.find(Make_Key(name));
  return entry != known.end() ? entry->second : nullptr;
}

Macro_Handle Open(std::string_view name, bool& found) {
  Macro_Record* macro = Find(name);
  found = macro != nullptr;
  return found ? Open(macro) : nullptr;
}

Macro_Handle Open(Macro_Handle macro) {
  macro->Mode = Macro_Mode::Reading;
  macro->Cursor = 0;
  return macro;
}

bool At_End(Macro_Handle macro) {
  Check_Reading(macro);
  return macro->Cursor >= macro->Lines.size();
}

void Copy_Lines(Macro_Handle target, std::string_view name) {
  auto entry = known.find(Make_Key(name));
  if (entry == known.end()) return;
  // A macro being defined is not known yet, so it is never its own source.
  const Macro_Record& source = *entry->second;
  for (size_t i = 0; i < source.Lines.size(); ++i) {
    if (!Append_Line(target, source.Lines[i].View())) {
      Messages::Error(Constants::Message::M_4_2_K);
      return;
    }
  }
}

std::string_view Get_Line(Macro_Handle macro) {
  Check_Reading(macro);
  if (macro->Cursor >= macro->Lines.size()) return {};
  return macro->Lines[macro->Cursor++].View();
}

namespace {

// Sets a parameter, unless it already holds that value (most calls give the
// same words, or none, as the one before): the store is left as it is then,
// which is what setting it would leave.
void Set_Parameter(Variable::State& variables, char digit, std::string_view value) {
  const std::string_view name(&digit, 1);
  if (!value.empty() && variables.Get_Var(name) == value) return;
  variables.Set_Var(name, value);
}

}  // namespace

void Define_Parameters(Variable::State& variables, std::string_view name,
                       std::string_view arguments) {
  constexpr int Word_Parameters = 8;
  if (last_call.version == variables.Version() && last_call.name == name &&
      last_call.arguments == arguments) {
    return;
  }
  try {
    Set_Parameter(variables, '0', name);
    size_t position = 0;
    int parameter = 1;
    for (; parameter <= Word_Parameters + 1; ++parameter) {
      while (position < arguments.size() && Is_Blank_Like(arguments[position])) ++position;
      if (position == arguments.size()) break;
      size_t end = arguments.size();
      if (parameter <= Word_Parameters) {
        end = position;
        while (end < arguments.size() && !Is_Blank_Like(arguments[end])) ++end;
      }
      Set_Parameter(variables, static_cast<char>('0' + parameter),
                    arguments.substr(position, end - position));
      position = end;
    }
    // Parameters without a word hold a blank, so that referring to one gives
    // nothing visible instead of "variable not found".
    for (; parameter <= Word_Parameters + 1; ++parameter) {
      Set_Parameter(variables, static_cast<char>('0' + parameter), " ");
    }
  } catch (...) {
    last_call.version = 0;
    Messages::Error(Constants::Message::M_4_2_J);
    return;
  }
  // A value too long to store is reported on every call: such a call is not
  // kept.
  last_call.version = 0;
  if (name.size() > Var_Strings::Max_Length || arguments.size() > Var_Strings::Max_Length) return;
  try {
    last_call.name.assign(name);
    last_call.arguments.assign(arguments);
    last_call.version = variables.Version();
  } catch (...) {
    // Without the copy the next call sets its parameters as usual.
  }
}

}  // namespace Macro

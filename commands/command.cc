#include "commands/command.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "commands/actions.h"
#include "common/characters.h"
#include "common/decimal.h"
#include "common/messages.h"
#include "common/name_key.h"

namespace Command {

using Constants::Message;

Package_State State;

namespace {
using Characters::Is_Blank_Like;
}  // namespace

void Split_Word(std::string_view line, std::string_view& word, std::string_view& rest) {
  size_t end = 0;
  while (end < line.size() && !Is_Blank_Like(line[end])) ++end;
  word = line.substr(0, end);
  size_t start = end;
  while (start < line.size() && Is_Blank_Like(line[start])) ++start;
  rest = line.substr(start);
}

void Split_Argument(std::string_view arguments, std::string_view& word, std::string_view& rest) {
  Split_Word(arguments, word, rest);
  if (word.size() > Argument_Part_Length || rest.size() > Argument_Part_Length) {
    throw range_error(static_cast<long>(std::max(word.size(), rest.size())), 0,
                      Argument_Part_Length);
  }
}

namespace {

using Command_Key = Name_Key<Constants::Command_Name_Length>;

// The first table entry of every name, so that a command line does not walk
// the whole table. Built from the table at start-up and again after every
// rename (the table changes nowhere else).
std::unordered_map<Command_Key, int, Name_Key_Hash> first_entry_of;
bool index_built = false;

Command_Key Entry_Key(const Constants::Command_Entry& entry) {
  Command_Key key;
  std::memcpy(key.data(), entry.Name, key.size());
  return key;
}

void Build_Index() {
  first_entry_of.clear();
  for (int i = Constants::Command_Table_Size - 1; i >= 0; --i) {
    first_entry_of[Entry_Key(Constants::Command_Table[i])] = i;
  }
  index_built = true;
}

Constants::Command_Entry* Find_Entry(std::string_view name) {
  if (!index_built) Build_Index();
  auto found = first_entry_of.find(Make_Name_Key<Constants::Command_Name_Length>(name));
  return found == first_entry_of.end() ? nullptr : &Constants::Command_Table[found->second];
}

}  // namespace

void Initialize() {
  State = Package_State();
  Build_Index();
}

Command_Code Identify(std::string_view word) {
  try {
    Constants::Command_Entry* entry = Find_Entry(word);
    return entry == nullptr ? Command_Code::Unknown : entry->Code;
  } catch (...) {
    Messages::Error(Message::M_4_2_H);
    return Command_Code::Unknown;
  }
}

bool Rename_Command(std::string_view old_name, std::string_view new_name) {
  Constants::Command_Entry* entry = Find_Entry(old_name);
  if (entry == nullptr) return false;
  Command_Key key = Make_Name_Key<Constants::Command_Name_Length>(new_name);
  std::memcpy(entry->Name, key.data(), key.size());
  Build_Index();
  return true;
}

int Numeric_Value(std::string_view text) {
  if (const std::optional<int> value = Decimal::Parse(text)) return *value;
  std::string detail;
  detail.reserve(text.size() + 2);
  detail.append("\"").append(text).append("\"");
  Messages::Error(Message::M_4_1_O, detail, Messages::Subject{{text}});
  return 0;
}

int Relative_Value(std::string_view text, int current) {
  if (text.empty()) return current;
  char first = text[0];
  bool add = first == '+';
  bool subtract = first == '-';
  std::string_view number = (add || subtract) ? text.substr(1) : text;
  size_t end = 0;
  while (end < number.size() && !Is_Blank_Like(number[end])) ++end;
  int n = Numeric_Value(number.substr(0, end));
  long result;
  if (add) {
    result = static_cast<long>(current) + n;
  } else if (subtract) {
    result = n > current ? 0 : static_cast<long>(current) - n;
  } else {
    result = n;
  }
  return static_cast<int>(Check_Range<0, Max_Natural_15>(result));
}

void Process(Source_File::Handle& source, FOF::Formatted_File& output, std::string_view arguments,
             Command_Code code) {
  try {
    if (code == Command_Code::Unknown) {
      Messages::Error(Message::M_4_1_V);
    } else if (static_cast<size_t>(code) <= Command_Rows.size()) {
      Command_Rows[static_cast<size_t>(code) - 1].Run(source, output, arguments);
    }
  } catch (...) {
    // Whatever the action did before the failure stays done.
    Messages::Error(Message::M_4_2_N);
  }
}

void Disable_Bold() { State.Bold_Enabled = false; }
void Disable_Underline() { State.Underline_Enabled = false; }
void Set_Include_Handler(Include_Handler handler) { State.Include = handler; }
bool Bold_Enabled() { return State.Bold_Enabled; }
bool Underline_Enabled() { return State.Underline_Enabled; }

}  // namespace Command

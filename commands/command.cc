/*
 * Turns the first word of a command line into a command code, reads numeric arguments and runs the
 * handler for a code. The name table keeps its entries in storage order and derives two lookups
 * from them, a hash map and a direct array for short names, so a change to an entry's name must be
 * followed by Build_Index. Process then finds the handler by the code's position in the command
 * table.
 */
#include "commands/command.h"

#include <algorithm>

#include "commands/actions.h"
#include "common/characters.h"
#include "common/decimal.h"
#include "common/messages.h"

namespace Command {

using Constants::Message;

namespace {
using Characters::Is_Blank_Like;
}  // namespace

void Split_Argument(std::string_view arguments, std::string_view& word, std::string_view& rest) {
  Split_Word(arguments, word, rest);
  if (word.size() > Argument_Part_Length || rest.size() > Argument_Part_Length) {
    throw range_error(static_cast<long>(std::max(word.size(), rest.size())), 0,
                      Argument_Part_Length);
  }
}

Name_Table::Name_Table() {
  for (const Command_Row& row : Command_Rows) {
    for (std::string_view name : row.Names) {
      if (!name.empty()) entries_.push_back({row.Code, Make_Name_Key<Command_Name_Length>(name)});
    }
  }
  Build_Index();
}

void Name_Table::Build_Index() {
  // Short means blank from the third character on: "lx" qualifies, "lex" does not.
  const auto is_short = [](const Name_Key<Command_Name_Length>& name) {
    return std::all_of(name.begin() + 2, name.end(), [](char c) { return c == ' '; });
  };
  // Only the places of the old short names are cleared, so that a rename
  // does not rewrite the whole table.
  if (short_codes_.empty()) short_codes_.assign(Key_Starts, Command_Code::Unknown);
  // This must run before the map is cleared, because the map is the only record of which short
  // places were filled.
  for (const auto& [name, first] : first_entry_of_) {
    if (is_short(name)) short_codes_[Key_Start(name)] = Command_Code::Unknown;
  }
  first_entry_of_.clear();
  // Walking backwards lets the lowest index overwrite later ones, so the first of several equal
  // names wins.
  for (size_t i = entries_.size(); i-- > 0;) first_entry_of_[entries_[i].Name] = i;
  for (const auto& [name, first] : first_entry_of_) {
    if (is_short(name)) short_codes_[Key_Start(name)] = entries_[first].Code;
  }
}

Command_Code Name_Table::Identify(std::string_view word) const {
  if (word.size() <= 2) {
    return short_codes_[Key_Start(word)];
  }
  // A failure while making the key is reported and counts as an unknown name; Rename lets the same
  // failure pass to its caller.
  try {
    auto found = first_entry_of_.find(Make_Name_Key<Command_Name_Length>(word));
    return found == first_entry_of_.end() ? Command_Code::Unknown : entries_[found->second].Code;
  } catch (...) {
    Messages::Error(Message::M_4_2_H);
    return Command_Code::Unknown;
  }
}

bool Name_Table::Rename(std::string_view old_name, std::string_view new_name) {
  auto found = first_entry_of_.find(Make_Name_Key<Command_Name_Length>(old_name));
  if (found == first_entry_of_.end()) return false;
  // Only this entry changes, so a later entry with the old name becomes the one found after the
  // rebuild.
  entries_[found->second].Name = Make_Name_Key<Command_Name_Length>(new_name);
  Build_Index();
  return true;
}

namespace {

// The report of a text that is no number, out of the way of the numbers.
[[gnu::noinline, gnu::cold]] int Not_A_Number(std::string_view text) {
  std::string detail;
  detail.reserve(text.size() + 2);
  detail.append("\"").append(text).append("\"");
  Messages::Error(Message::M_4_1_O, detail, Messages::Subject{{text}});
  return 0;
}

}  // namespace

int Numeric_Value(std::string_view text) {
  if (const std::optional<int> value = Decimal::Parse(text)) return *value;
  return Not_A_Number(text);
}

int Relative_Value(std::string_view text, int current) {
  if (text.empty()) return current;
  char first = text[0];
  bool add = first == '+';
  bool subtract = first == '-';
  std::string_view number = (add || subtract) ? text.substr(1) : text;
  size_t end = 0;
  while (end < number.size() && !Is_Blank_Like(number[end])) ++end;
  // Text after the first blank is ignored. A text that is no number counts as 0 once reported, so
  // "+x" leaves the current value.
  int n = Numeric_Value(number.substr(0, end));
  long result;
  if (add) {
    result = static_cast<long>(current) + n;
  } else if (subtract) {
    // With current 5, "-3" gives 2 and "-7" gives 0.
    result = n > current ? 0 : static_cast<long>(current) - n;
  } else {
    result = n;
  }
  return static_cast<int>(Check_Range<0, Max_Natural_15>(result));
}

void Process(Context& context, std::string_view arguments, Command_Code code) {
  As_Command([&] {
    if (code == Command_Code::Unknown) {
      Messages::Error(Message::M_4_1_V);
    } else if (static_cast<size_t>(code) <= Command_Rows.size()) {
      // Codes start at 1, so Auto_Paragraph takes row 0; a code beyond the last row does nothing.
      Command_Rows[static_cast<size_t>(code) - 1].Run(context, arguments);
    }
  });
}

}  // namespace Command

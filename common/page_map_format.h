// What the formatter that writes a page map and the renderer that reads one
// both know of its form: the first line, which names the format and its
// version, and the contents tables an entry may belong to.
#pragma once

#include <string_view>

namespace Page_Map_Format {

constexpr std::string_view First_Line = "QLM page map 1";
constexpr int Table_Count = 6;  // tables 0..5

}  // namespace Page_Map_Format

#include <algorithm>
#include <cstring>
#include <string_view>

#include "common/characters.h"
#include "common/checked.h"
#include "common/constants.h"
#include "common/text_measure.h"
#include "engine/fof.h"
#include "engine/fof_internal.h"

namespace FOF::Internal {

namespace {

using Constants::Message;

using Characters::Is_Blank_Like;

// The part with every "#" replaced by the page-number text, trailing blanks
// and control bytes dropped, in the engine's Expanded_Part. The view lives
// until the next expansion.
std::string_view Expand_Title_Part(Engine& e, std::string_view part, std::string_view page_number) {
  char* const expanded_part = e.Expanded_Part;
  size_t length = 0;
  auto append = [&](std::string_view bytes) {
    if (bytes.empty()) return;  // an empty view may have no bytes at all
    if (bytes.size() > sizeof e.Expanded_Part - length) throw range_error();
    std::memcpy(expanded_part + length, bytes.data(), bytes.size());
    length += bytes.size();
  };
  // The text between the marks goes in as one piece.
  for (size_t mark; (mark = part.find('#')) != std::string_view::npos;) {
    append(part.substr(0, mark));
    append(page_number);
    part.remove_prefix(mark + 1);
  }
  append(part);
  while (length > 0 && Is_Blank_Like(expanded_part[length - 1])) --length;
  return std::string_view(expanded_part, length);
}

void Put_Title_Line(Engine& e, Title_Line_Cache& cache, const std::array<Var_String, 3>& parts,
                    const Page_Text& page_number);

const Title_Table& Titles_For_Page(const Engine& e, const Title_Table& even,
                                   const Title_Table& odd) {
  return e.Page_Number % 2 == 0 ? even : odd;
}

// The first cache line of the table Titles_For_Page picks.
int Title_Slot(const Engine& e, bool footer) {
  return ((footer ? 2 : 0) + (e.Page_Number % 2 == 0 ? 0 : 1)) * Max_Title_Lines;
}

// A sheet carries the number its headers or footers print.
void Note_Page_Number(Engine& e, const std::array<Var_String, 3>& parts,
                      const Page_Text& page_number) {
  if (e.Sheet_Numbered) return;
  for (const Var_String& part : parts) {
    if (part.View().find('#') == std::string_view::npos) continue;
    e.Sheet_Numbered = true;
    e.Sheet_Label = page_number;
    return;
  }
}

// The page number image is the same for every line of the call: it is made
// once, where the first line would make it.
void Put_Title_Lines(Engine& e, const Title_Table& table, int count, int first_slot) {
  if (count <= 0) return;
  const Page_Text page_number = Page_Number_Image(&e);
  for (int i = 0; i < count; ++i) {
    const auto& parts = table[i];
    Note_Page_Number(e, parts, page_number);
    Put_Title_Line(e, e.Title_Cache[first_slot + i], parts, page_number);
  }
}

void Put_Blank_Lines(Engine& e, int count) {
  for (int i = 0; i < count; ++i) {
    e.Output_Handle.New_Line();
    ++e.Line_Count;
  }
}

enum class Side { Left, Right, Center };

// The parts are placed left, right, centre, so a later one overwrites an
// earlier one where they overlap; a part as wide as the line or wider is cut
// to the width and placed from the left column, whichever part it is. The
// columns ignore the indents.
template <typename Measure>
std::string_view Make_Title(Engine& e, typename Measure::Line& line, std::string_view left,
                            std::string_view center, std::string_view right,
                            std::string_view page_number) {
  const int left_start = Title_Left(e);
  const int right_end = Title_Right(e);
  const int width = right_end - left_start + 1;
  const int middle = (right_end - left_start) / 2 + left_start;
  if (right_end > Header_Columns) throw range_error(right_end, 0, Header_Columns);
  line.Clear(static_cast<size_t>(std::max(right_end, 0)));
  auto place = [&](std::string_view part, Side side) {
    if (part.empty()) return;
    std::string_view text = Expand_Title_Part(e, part, page_number);
    if (text.empty()) return;
    const long length = Measure::Width(text);
    if (length >= width) {
      line.Place(left_start, text.substr(0, Measure::Prefix_Of_Width(text, width)));
    } else if (side == Side::Left) {
      line.Place(left_start, text);
    } else if (side == Side::Right) {
      line.Place(right_end - length + 1, text);
    } else {
      line.Place(middle - length / 2, text);
    }
  };
  place(left, Side::Left);
  place(right, Side::Right);
  place(center, Side::Center);
  const size_t last = line.Last_Used(line.Columns());
  return last == 0 ? std::string_view(" ") : line.Bytes(last);
}

// Parts of ASCII bytes have as many columns as bytes.
bool Composed_By_Bytes(const Engine& e, std::string_view left, std::string_view center,
                       std::string_view right, std::string_view page_number) {
  return !e.Utf8 || (Utf8_Text::Is_Ascii(left) && Utf8_Text::Is_Ascii(center) &&
                     Utf8_Text::Is_Ascii(right) && Utf8_Text::Is_Ascii(page_number));
}

// The bytes of the line, composed; they live until the next line is
// composed.
std::string_view Make_Title(Engine& e, std::string_view left, std::string_view center,
                            std::string_view right, std::string_view page_number) {
  if (!Composed_By_Bytes(e, left, center, right, page_number)) {
    return Make_Title<Text_Measure::Columns>(e, e.Title_Columns, left, center, right, page_number);
  }
  return Make_Title<Text_Measure::Bytes>(e, e.Title_Bytes, left, center, right, page_number);
}

// Composes the line, writes it and counts it; the bytes written live until
// the next line is composed.
std::string_view Compose_Title(Engine& e, std::string_view left, std::string_view center,
                               std::string_view right, std::string_view page_number) {
  const std::string_view bytes = Make_Title(e, left, center, right, page_number);
  e.Output_Handle.Put_Line(bytes);
  ++e.Line_Count;
  return bytes;
}

bool Holds_Number_Mark(const std::array<Var_String, 3>& parts) {
  return std::any_of(parts.begin(), parts.end(), [](const Var_String& part) {
    return part.View().find('#') != std::string_view::npos;
  });
}

// True when the cache holds a line of these parts, margins and measure.
bool Same_Frame(const Engine& e, const Title_Line_Cache& cache,
                const std::array<Var_String, 3>& parts) {
  if (!cache.Valid || cache.Utf8 != e.Utf8 || cache.Left != Title_Left(e) ||
      cache.Right != Title_Right(e)) {
    return false;
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    if (cache.Parts[i].View() != parts[i].View()) return false;
  }
  return true;
}

// For a line of the same frame: true when it prints no page number, or the
// same one.
bool Same_Number(const Title_Line_Cache& cache, const Page_Text& page_number) {
  return !cache.Numbered || cache.Page_Number.View() == page_number.View();
}

// The longest page number whose places are found: each of its characters
// gets a letter of its own in the probe.
constexpr size_t Max_Placed_Number = 26;

// A number of printable ASCII characters, none of them blank, takes one
// column per character wherever it stands, is never cut by the dropping of
// trailing blanks, and so leaves the line's layout to its length alone.
bool Placeable_Number(std::string_view number) {
  if (number.size() > Max_Placed_Number) return false;
  return std::all_of(number.begin(), number.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > ' ' && u < 0x80;
  });
}

// Finds where the page number's characters stand in the line just stored
// in the cache: the line is composed again with a probe number of the same
// length whose every character differs from the number's and names its
// index; the bytes that differ are the number's. Only for a line composed
// by bytes; when anything does not hold, the places stay unknown.
void Find_Number_Places(Engine& e, Title_Line_Cache& cache, const std::array<Var_String, 3>& parts,
                        std::string_view number) {
  cache.Number_Places = -1;
  const std::string_view left = parts[static_cast<int>(Title_Part::Left_Part)].View();
  const std::string_view center = parts[static_cast<int>(Title_Part::Center_Part)].View();
  const std::string_view right = parts[static_cast<int>(Title_Part::Right_Part)].View();
  if (!Placeable_Number(number) || !Composed_By_Bytes(e, left, center, right, number)) return;
  char probe[Max_Placed_Number];
  for (size_t k = 0; k < number.size(); ++k) {
    const char upper = static_cast<char>('A' + k);
    probe[k] = number[k] == upper ? static_cast<char>('a' + k) : upper;
  }
  try {
    const std::string_view other =
        Make_Title(e, left, center, right, std::string_view(probe, number.size()));
    if (other.size() != cache.Length) return;
    int count = 0;
    for (size_t i = 0; i < other.size(); ++i) {
      if (other[i] == cache.Bytes[i]) continue;
      const char c = other[i];
      const size_t k = static_cast<size_t>(c >= 'a' ? c - 'a' : c - 'A');
      if (count == Title_Line_Cache::Max_Number_Places || k >= number.size() || probe[k] != c) {
        return;
      }
      cache.Number_At[static_cast<size_t>(count++)] = {static_cast<int16_t>(i),
                                                       static_cast<uint8_t>(k)};
    }
    cache.Number_Places = count;
  } catch (...) {
    // The places stay unknown; the line was composed once already.
  }
}

// For a line of the same frame: true when it prints another page number of
// the same length whose places the cache knows; the number's characters are
// then put in their places, and the cache holds the line for it.
bool Patch_Number(Title_Line_Cache& cache, const Page_Text& page_number) {
  const std::string_view number = page_number.View();
  if (!cache.Numbered || cache.Number_Places < 0 || number.size() != cache.Page_Number.Length() ||
      !Placeable_Number(number)) {
    return false;
  }
  for (int i = 0; i < cache.Number_Places; ++i) {
    const Title_Line_Cache::Number_Place place = cache.Number_At[static_cast<size_t>(i)];
    cache.Bytes[place.At] = number[place.Index];
  }
  cache.Page_Number = page_number;
  return true;
}

// Put_Header_Footer_Line for a line of a title table, through its cache: a
// line that failed is not kept, so it fails again the same way.
void Put_Title_Line(Engine& e, Title_Line_Cache& cache, const std::array<Var_String, 3>& parts,
                    const Page_Text& page_number) {
  Reporting_Failures(Message::M_4_2_G, [&] {
    if (Same_Frame(e, cache, parts) &&
        (Same_Number(cache, page_number) || Patch_Number(cache, page_number))) {
      e.Output_Handle.Put_Line(std::string_view(cache.Bytes, cache.Length));
      ++e.Line_Count;
      return;
    }
    cache.Valid = false;
    const std::string_view bytes =
        Compose_Title(e, parts[static_cast<int>(Title_Part::Left_Part)].View(),
                      parts[static_cast<int>(Title_Part::Center_Part)].View(),
                      parts[static_cast<int>(Title_Part::Right_Part)].View(), page_number.View());
    if (bytes.size() > sizeof cache.Bytes) return;
    std::memcpy(cache.Bytes, bytes.data(), bytes.size());
    cache.Length = bytes.size();
    cache.Parts = parts;
    cache.Numbered = Holds_Number_Mark(parts);
    cache.Page_Number = page_number;
    cache.Left = Title_Left(e);
    cache.Right = Title_Right(e);
    cache.Utf8 = e.Utf8;
    if (cache.Numbered) Find_Number_Places(e, cache, parts, page_number.View());
    cache.Valid = true;
  });
}

}  // namespace

void Put_Repeated(Output_File::Handle& out, char c, long count) {
  char chunk[256];
  std::memset(chunk, c, sizeof chunk);
  while (count > 0) {
    long n = std::min<long>(count, sizeof chunk);
    out.Put(std::string_view(chunk, static_cast<size_t>(n)));
    count -= n;
  }
}

void End_Sheet(Engine& e) {
  ++e.Sheets_Ended;
  const bool numbered = e.Sheet_Numbered;
  e.Sheet_Numbered = false;
  if (e.Listener != nullptr)
    e.Listener->Sheet_Ended(e.Sheets_Ended, numbered ? &e.Sheet_Label : nullptr);
}

void Note_Body_Line(Engine& e) {
  e.Last_Line.Sheet = e.Sheets_Ended + 1;
  e.Last_Line.Line = static_cast<int>(e.Output_Handle.Lines_On_Page()) + 1;
  ++e.Last_Line.Serial;
}

void Start_First_Page(Engine& e) {
  if (!e.First_Page_Pending) return;
  if (e.Flags[Paging]) {
    if (!e.First_Page_Number_Given) ++e.Page_Number;
    Output_Top_Of_Page(e);
  } else {
    e.Line_Count = 1;
  }
  e.First_Page_Pending = false;
  e.First_Page_Number_Given = false;
}

void Check_Page_Full(Engine& e) {
  if (Body_Full(e)) New_Page(e);
}

// Spacing lines that do not fit end the page and are not carried over.
void Space_After_Line(Engine& e) {
  const int spacing = Check_Range<0, Max_Line_Count>(Value(e, Spacing));
  if (spacing == 0) return;
  if (Has_Room(e, spacing)) {
    Put_Blank_Lines(e, spacing);
  } else {
    New_Page(e);
  }
}

void New_Page(Engine& e) {
  if (e.Flags[Paging]) {
    Output_Bottom_Of_Page(e);
    ++e.Page_Number;
    Output_Top_Of_Page(e);
  } else {
    e.Line_Count = 1;
  }
}

void New_Page(Engine& e, int next_page_number) {
  if (e.Flags[Paging]) {
    Output_Bottom_Of_Page(e);
    e.Page_Number = next_page_number;
    Output_Top_Of_Page(e);
  } else {
    e.Page_Number = next_page_number;
    e.Line_Count = 1;
  }
}

void Output_Top_Of_Page(Engine& e) {
  Reporting_Failures(Message::M_4_2_X, [&] {
    e.Line_Count = 1;
    Put_Blank_Lines(e, Value(e, Top_Lines));
    int headers = Value(e, Header_Lines);
    if (headers > 0) {
      Check_Range<0, Max_Title_Lines>(headers);
      Put_Title_Lines(e, Titles_For_Page(e, e.Even_Header, e.Odd_Header), headers,
                      Title_Slot(e, false));
    }
  });
}

// Line_Count is left as it is: the next top of page resets it.
void Output_Bottom_Of_Page(Engine& e) {
  Reporting_Failures(Message::M_4_2_F, [&] {
    const int body_end = Check_Range<0, Max_Line_Count>(Last_Body_Line(e));
    Put_Blank_Lines(e, std::max(0, body_end - e.Line_Count + 1));
    int footers = Value(e, Footer_Lines);
    if (footers > 0) {
      Check_Range<0, Max_Title_Lines>(footers);
      Put_Title_Lines(e, Titles_For_Page(e, e.Even_Footer, e.Odd_Footer), footers,
                      Title_Slot(e, true));
    }
    int bottom = Value(e, Bottom_Lines);
    if (bottom > 0) {
      if (e.Flags[Form_Feed]) {
        e.Output_Handle.New_Page();
        End_Sheet(e);
      } else {
        Put_Blank_Lines(e, bottom);
      }
    }
  });
}

void Put_Header_Footer_Line(Engine& e, std::string_view left, std::string_view center,
                            std::string_view right, std::string_view page_number) {
  Reporting_Failures(Message::M_4_2_G, [&] { Compose_Title(e, left, center, right, page_number); });
}

}  // namespace FOF::Internal

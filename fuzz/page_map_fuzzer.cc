// The renderer's page map reader on any bytes: a map is read or refused with
// a line number, never anything else; a map that is read goes into a
// document after a first input without one, and every contents line's link
// is looked up. Memory follows the input: a huge number in a record must
// not make a table that large.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "renderer/page_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Renderer::Page_Map map;
  try {
    map = Renderer::Parse_Page_Map(text);
  } catch (const Renderer::map_error& failure) {
    if (failure.Reason.empty() || failure.Line > size + 1) std::abort();
    return 0;
  }
  if (map.Labels.size() != map.Sheets) std::abort();
  Renderer::Document_Map document;
  document.Add(nullptr, 3);
  document.Add(&map, map.Sheets);
  if (document.Labels.size() != map.Sheets + 3) std::abort();
  for (const Renderer::Map_Line& line : map.Lines) {
    std::size_t target = document.Link_Target(line.Sheet + 3, line.Line);
    if (target < 4 || target > map.Sheets + 3) std::abort();
  }
  for (const Renderer::Outline_Item& item : document.Outline) {
    if (item.Sheet < 4 || item.Sheet > map.Sheets + 3 || item.Depth < 0) std::abort();
  }
  return 0;
}

// The renderer's decoder and its forms on any bytes. The first byte chooses
// the encoding (bit 0), the form (bits 1-2) and the size of the pieces the
// input is fed in (bits 3-7); the rest is the formatted file. The PDF form
// is left out: its drawing is libharu's.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "renderer/renderer.h"

namespace {
int null_device = -1;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  null_device = open("/dev/null", O_WRONLY | O_CLOEXEC);
  dup2(null_device, 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  bool utf8 = (data[0] & 1) != 0;
  int form = (data[0] >> 1) & 3;
  size_t piece = static_cast<size_t>(data[0] >> 3) + 1;
  const unsigned char* bytes = data + 1;
  size_t count = size - 1;

  Renderer::Document_Measure measure;
  measure.Wrap_Columns = Renderer::Wrap_Columns(Renderer::Paper::A4, 0.6);
  {
    Renderer::Decoder decoder(
        utf8, [&](const Renderer::Line& line, size_t) { measure.Add_Line(line); },
        [&](const Renderer::Page& page) { measure.End_Page(page); });
    decoder.Feed(bytes, count);
    decoder.Finish();
  }
  Renderer::Compute_Layout(Renderer::Paper::Letter, 0.6, measure);

  Renderer::Output out(null_device);
  Renderer::Form_Options options;
  options.Measure = measure;
  options.Title = "fuzz <&>";
  Renderer::Text_Writer text(utf8, out);
  Renderer::Ansi_Writer ansi(out);
  Renderer::Html_Writer html(options, out);
  Renderer::Form_Writer* writer = &html;
  if (form == 0) writer = &text;
  if (form == 1) writer = &ansi;
  Renderer::Decoder decoder(
      utf8, [&](const Renderer::Line& line, size_t n) { writer->Put_Line(line, n); },
      [&](const Renderer::Page& page) { writer->End_Page(page); });
  for (size_t i = 0; i < count; i += piece) decoder.Feed(bytes + i, std::min(piece, count - i));
  decoder.Finish();
  writer->Close();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  bool utf8 = (data[0] & 1) != 0;
  int form = (data[0] >> 1) & 3;
  size_t piece = static_cast<size_t>(data[0] >> 3) + 1;
  const unsigned char* bytes = data + 1;
  size_t count = size - 1;

  Renderer::Document_Measure measure;
  measure.Wrap_Columns = Renderer::Wrap_Columns(Renderer::Paper::A4, 0.6);
  {
    Renderer::Decoder decoder(
        utf8, [&](const Renderer::Line& line, size_t) { measure.Add_Line(line); },
        [&](const Renderer::Page& page) { measure.End_Page(page); });
    decoder.Feed(bytes, count);
    decoder.Finish();
  }
  Renderer::Compute_Layout(Renderer::Paper::Letter, 0.6, measure);

  Renderer::Output out(null_device);
  Renderer::Form_Options options;
  options.Measure = measure;
  options.Title = "fuzz <&>";
  Renderer::Html_Writer html(options, out);
  Renderer::Decoder decoder(utf8, [&](const Renderer::Page& page) {
    if (form == 0)
      Renderer::Write_Text_Page(page, out, utf8);
    else if (form == 1)
      Renderer::Write_Ansi_Page(page, out);
    else
      html.Put_Page(page);
  });
  for (size_t i = 0; i < count; i += piece) decoder.Feed(bytes + i, std::min(piece, count - i));
  decoder.Finish();
  html.Close();
  return 0;
}

// The renderer's decoder and its forms on any bytes. The first byte chooses
// the encoding (bit 0), the form (bits 1-2: text, ansi, html, pdf) and the
// size of the pieces the input is fed in (bits 3-7); the rest is the
// formatted file. The forms write to /dev/null.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "renderer/decoder.h"
#include "renderer/fonts.h"
#include "renderer/forms.h"
#include "renderer/layout.h"
#include "renderer/output.h"

namespace {
int null_device = -1;
// The fonts are looked up once for all inputs, as a run looks them up once.
Renderer::Font_Set* fonts = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  null_device = open("/dev/null", O_WRONLY | O_CLOEXEC);
  dup2(null_device, 1);
  try {
    fonts = new Renderer::Font_Set(std::string(Renderer::Default_Font_Family));
  } catch (const Renderer::font_missing&) {
    fonts = nullptr;
  }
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
  measure.Wrap_Columns = Renderer::Wrap_Columns(Renderer::Paper::A4, Renderer::Default_Advance);
  {
    Renderer::Decoder decoder(
        utf8, [&](const Renderer::Line& line, size_t) { measure.Add_Line(line); },
        [&](const Renderer::Page& page) { measure.End_Page(page); });
    decoder.Feed(bytes, count);
    decoder.Finish();
  }
  Renderer::Compute_Layout(Renderer::Paper::Letter, Renderer::Default_Advance, measure);

  Renderer::Output out(null_device);
  Renderer::Form_Options options;
  options.Measure = measure;
  options.Title = "fuzz <&>";
  std::unique_ptr<Renderer::Form_Writer> writer;
  switch (form) {
    case 0:
      writer = std::make_unique<Renderer::Text_Writer>(utf8, out);
      break;
    case 1:
      writer = std::make_unique<Renderer::Ansi_Writer>(out);
      break;
    case 2:
      writer = std::make_unique<Renderer::Html_Writer>(options, out);
      break;
    default:
      if (fonts == nullptr) return 0;
      writer = std::make_unique<Renderer::Pdf_Writer>(options, *fonts, out);
  }
  Renderer::Decoder decoder(
      utf8, [&](const Renderer::Line& line, size_t n) { writer->Put_Line(line, n); },
      [&](const Renderer::Page& page) { writer->End_Page(page); });
  for (size_t i = 0; i < count; i += piece) decoder.Feed(bytes + i, std::min(piece, count - i));
  decoder.Finish();
  writer->Close();
  return 0;
}

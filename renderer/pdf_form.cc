// The PDF form, through libharu: one sheet per page, drawn in Courier and
// Courier-Bold (standard fonts, nothing embedded), or, when the text is UTF-8
// beyond ASCII, in DejaVu Sans Mono and its bold face, embedded.
// Every character is placed at its column, so the text keeps its layout and
// copies out as it was.
#include <hpdf.h>
#include <unistd.h>
#include <utf8proc.h>

#include <array>
#include <cmath>
#include <cstdlib>

#include "renderer/renderer.h"

namespace Renderer {

namespace {

constexpr std::string_view Regular_Font_File = "DejaVuSansMono.ttf";
constexpr std::string_view Bold_Font_File = "DejaVuSansMono-Bold.ttf";

constexpr std::array<std::string_view, 5> Font_Directories = {
    "/usr/share/fonts/truetype/dejavu", "/usr/local/share/fonts/truetype/dejavu",
    "/usr/share/fonts/dejavu",          "/usr/share/fonts/TTF",
    "/usr/local/share/fonts",
};

void On_Error(HPDF_STATUS error, HPDF_STATUS detail, void* data);

// A character with combining marks, composed where Unicode has one code
// point for it: the fonts give a mark a column of its own, which would put
// it beside its letter.
void Append_Composed(std::string& out, const Line& line, const Cell& cell) {
  std::string cluster;
  Append_Cell_Utf8(cluster, line, cell);
  utf8proc_uint8_t* composed =
      utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(cluster.c_str()));
  if (composed == nullptr) {
    out += cluster;
    return;
  }
  out += reinterpret_cast<const char*>(composed);
  std::free(composed);
}

}  // namespace

std::string Find_Font_File(std::string_view file_name) {
  for (std::string_view directory : Font_Directories) {
    std::string path(directory);
    path += '/';
    path += file_name;
    if (access(path.c_str(), R_OK) == 0) return path;
  }
  return "";
}

struct Pdf_Writer::State {
  explicit State(Output& output) : out(output) {}
  Output& out;
  HPDF_Doc doc = nullptr;
  bool unicode = false;
  HPDF_Font regular = nullptr;
  HPDF_Font bold = nullptr;
  Layout layout;
  HPDF_Page sheet = nullptr;
  HPDF_Font current_font = nullptr;
  std::size_t row = 0;  // rows drawn on the current sheet
  std::size_t sheets = 0;
  unsigned long error = 0;
  unsigned long detail = 0;
  std::vector<Run> runs;
  std::string text;
  struct Stroke {
    double x1, x2, y;
  };
  std::vector<Stroke> strokes;

  void Check() const {
    if (error != 0) throw pdf_error(error, detail);
  }
  HPDF_Font Load(std::string_view standard_name, std::string_view file_name) const;
  void New_Sheet();
  void End_Sheet();
  void Draw_Row(const Line& line, std::size_t first, std::size_t end, std::size_t& next_run);
  void Draw_Part(const Line& line, const Run& run, std::size_t from, std::size_t to,
                 std::size_t first, double baseline);
  void Show(std::size_t column, HPDF_Font font, double baseline);
};

namespace {

void On_Error(HPDF_STATUS error, HPDF_STATUS detail, void* data) {
  auto* state = static_cast<Pdf_Writer::State*>(data);
  // The end of the saved document is reported like an error.
  if (error == HPDF_STREAM_EOF) return;
  if (state->error == 0) {
    state->error = error;
    state->detail = detail;
  }
}

}  // namespace

HPDF_Font Pdf_Writer::State::Load(std::string_view standard_name,
                                  std::string_view file_name) const {
  if (!unicode) {
    HPDF_Font font = HPDF_GetFont(doc, std::string(standard_name).c_str(), "WinAnsiEncoding");
    Check();
    return font;
  }
  std::string path = Find_Font_File(file_name);
  if (path.empty()) throw font_missing(std::string(file_name));
  const char* name = HPDF_LoadTTFontFromFile(doc, path.c_str(), HPDF_TRUE);
  Check();
  HPDF_Font font = HPDF_GetFont(doc, name, "UTF-8");
  Check();
  return font;
}

Pdf_Writer::Pdf_Writer(const Form_Options& options, Output& out) : state_(new State(out)) {
  State& s = *state_;
  s.doc = HPDF_New(On_Error, state_);
  if (s.doc == nullptr) {
    delete state_;
    throw pdf_error(HPDF_FAILD_TO_ALLOC_MEM, 0);
  }
  HPDF_SetCompressionMode(s.doc, HPDF_COMP_ALL);
  s.unicode = options.Measure.Needs_Unicode_Font;
  if (s.unicode) {
    HPDF_UseUTFEncodings(s.doc);
    HPDF_SetCurrentEncoder(s.doc, "UTF-8");
    // Both faces are looked for now, so that a missing one is reported
    // before any page is made.
    if (Find_Font_File(Regular_Font_File).empty())
      throw font_missing(std::string(Regular_Font_File));
    if (Find_Font_File(Bold_Font_File).empty()) throw font_missing(std::string(Bold_Font_File));
  }
  s.regular = s.Load("Courier", Regular_Font_File);
  double advance = HPDF_Font_GetUnicodeWidth(s.regular, 'M') / 1000.0;
  if (!(advance > 0.3 && advance < 1.0)) advance = 0.6;
  s.layout = Compute_Layout(options.Paper_Size, advance, options.Measure);
  HPDF_SetInfoAttr(s.doc, HPDF_INFO_TITLE, options.Title.c_str());
  HPDF_SetInfoAttr(s.doc, HPDF_INFO_CREATOR, "qlmrender");
  s.Check();
}

Pdf_Writer::~Pdf_Writer() {
  if (state_->doc != nullptr) HPDF_Free(state_->doc);
  delete state_;
}

void Pdf_Writer::State::New_Sheet() {
  End_Sheet();
  sheet = HPDF_AddPage(doc);
  Check();
  HPDF_Page_SetWidth(sheet, static_cast<HPDF_REAL>(layout.Page_Width));
  HPDF_Page_SetHeight(sheet, static_cast<HPDF_REAL>(layout.Page_Height));
  HPDF_Page_BeginText(sheet);
  current_font = nullptr;
  row = 0;
  ++sheets;
  Check();
}

void Pdf_Writer::State::End_Sheet() {
  if (sheet == nullptr) return;
  HPDF_Page_EndText(sheet);
  if (!strokes.empty()) {
    HPDF_Page_SetLineWidth(sheet,
                           static_cast<HPDF_REAL>(std::max(0.1, layout.Character_Size * 0.06)));
    for (const Stroke& stroke : strokes) {
      HPDF_Page_MoveTo(sheet, static_cast<HPDF_REAL>(stroke.x1), static_cast<HPDF_REAL>(stroke.y));
      HPDF_Page_LineTo(sheet, static_cast<HPDF_REAL>(stroke.x2), static_cast<HPDF_REAL>(stroke.y));
    }
    HPDF_Page_Stroke(sheet);
    strokes.clear();
  }
  sheet = nullptr;
  Check();
}

// Draws TEXT (in the font's encoding) with its first character at COLUMN.
void Pdf_Writer::State::Show(std::size_t column, HPDF_Font font, double baseline) {
  if (text.empty()) return;
  if (font != current_font) {
    HPDF_Page_SetFontAndSize(sheet, font, static_cast<HPDF_REAL>(layout.Character_Size));
    current_font = font;
  }
  double x = layout.Left + static_cast<double>(column) * layout.Advance;
  HPDF_Page_TextOut(sheet, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(baseline),
                    text.c_str());
  text.clear();
}

// Draws columns [FIRST, END) of LINE, whose runs are in RUNS, on the next
// row; NEXT_RUN is the first run that reaches into the row, and is moved on.
void Pdf_Writer::State::Draw_Row(const Line& line, std::size_t first, std::size_t end,
                                 std::size_t& next_run) {
  const Layout& l = layout;
  double top = l.Page_Height - l.Margin - static_cast<double>(row) * l.Pitch;
  double baseline = top - (l.Pitch - l.Character_Size) / 2 - 0.78 * l.Character_Size;
  for (; next_run < runs.size() && runs[next_run].First < end; ++next_run) {
    const Run& run = runs[next_run];
    Draw_Part(line, run, std::max(run.First, first), std::min(run.End, end), first, baseline);
    if (run.End > end) break;  // the run goes on in the next row
  }
  ++row;
}

void Pdf_Writer::State::Draw_Part(const Line& line, const Run& run, std::size_t from,
                                  std::size_t to, std::size_t first, double baseline) {
  const Layout& l = layout;
  HPDF_Font font = regular;
  if (run.Attributes & Bold) {
    if (bold == nullptr) bold = Load("Courier-Bold", Bold_Font_File);
    font = bold;
  }
  if (run.Attributes & Underline) {
    double y = baseline - 0.13 * l.Character_Size;
    strokes.push_back(Stroke{l.Left + static_cast<double>(from - first) * l.Advance,
                             l.Left + static_cast<double>(to - first) * l.Advance, y});
  }
  // Plain characters go out together; a character of two columns or with
  // combining marks is placed on its own.
  std::size_t start = from;
  std::size_t blanks = 0;  // blanks at the end of TEXT, left out when it is drawn
  for (std::size_t c = from; c < to; ++c) {
    const Cell& cell = line.Cells[c];
    bool single = cell.Kind == Cell_Kind::Wide_Rest || cell.Mark_Count > 0 ||
                  (c + 1 < line.Cells.size() && line.Cells[c + 1].Kind == Cell_Kind::Wide_Rest);
    if (cell.Kind == Cell_Kind::Character && cell.Code >= Raw_Byte) single = true;
    bool blank = cell.Kind != Cell_Kind::Character && cell.Kind != Cell_Kind::Wide_Rest;
    if (single) {
      if (blanks > 0) text.resize(text.size() - blanks);
      Show(start - first, font, baseline);
      blanks = 0;
      if (cell.Kind != Cell_Kind::Wide_Rest) {
        if (!unicode)
          text.push_back(static_cast<char>(cell.Code));
        else if (cell.Mark_Count == 0)
          Append_Cell_Utf8(text, line, cell);
        else
          Append_Composed(text, line, cell);
        Show(c - first, font, baseline);
      }
      start = c + 1;
      continue;
    }
    if (blank) {
      if (text.empty()) {
        start = c + 1;
        continue;
      }
      text.push_back(' ');
      ++blanks;
      continue;
    }
    blanks = 0;
    if (unicode)
      Append_Utf8(text, cell.Code);
    else
      text.push_back(static_cast<char>(cell.Code));
  }
  if (blanks > 0) text.resize(text.size() - blanks);
  Show(start - first, font, baseline);
}

void Pdf_Writer::Put_Line(const Line& line, std::size_t) {
  State& s = *state_;
  if (s.sheet == nullptr) s.New_Sheet();
  std::size_t wrap = s.layout.Wrap_Columns;
  std::size_t width = line.Cells.size();
  std::size_t first = 0;
  std::size_t next_run = 0;
  Runs_Of(line, s.runs);
  do {
    if (s.row >= s.layout.Rows_Per_Page) s.New_Sheet();
    std::size_t end = std::min(width, first + wrap);
    s.Draw_Row(line, first, end, next_run);
    first = end;
  } while (first < width);
}

void Pdf_Writer::End_Page(const Page&) {
  State& s = *state_;
  if (s.sheet == nullptr) s.New_Sheet();
  s.End_Sheet();
}

void Pdf_Writer::Close() {
  State& s = *state_;
  if (s.sheets == 0) {
    s.New_Sheet();
    s.End_Sheet();
  }
  HPDF_SaveToStream(s.doc);
  s.Check();
  std::string buffer(1 << 16, '\0');
  for (;;) {
    HPDF_UINT32 size = static_cast<HPDF_UINT32>(buffer.size());
    HPDF_STATUS status =
        HPDF_ReadFromStream(s.doc, reinterpret_cast<HPDF_BYTE*>(buffer.data()), &size);
    s.out.Put(std::string_view(buffer.data(), size));
    if (status == HPDF_STREAM_EOF) break;
    if (status != HPDF_OK) {
      s.Check();
      throw pdf_error(status, 0);
    }
  }
  s.out.Flush();
}

}  // namespace Renderer

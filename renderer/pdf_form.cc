// The PDF form, through cairo's PDF surface: one sheet per page, every
// character at its column. A character is drawn by the first font of the
// font set that has it, centred in its cells (two for a wide character); a
// character with combining marks is shaped into one cluster over its base's
// cell; a character that no font has is drawn as a box of its cells. The
// glyphs are shown with the text they stand for, blanks included, so that a
// copied line gives the characters of the text form. The fonts are subset by
// cairo, and nothing of the file depends on the time or the machine unless a
// creation date is given.
#include <cairo-pdf.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <unordered_set>

#include "renderer/fonts.h"
#include "renderer/forms.h"

namespace Renderer {

namespace {

// A box for a character that no font has: inset from its cells, from the
// baseline up to about the height of a capital.
constexpr double Box_Inset = 0.12;   // of the column width, on each side
constexpr double Box_Height = 0.72;  // of the character size
// A glyph narrower or wider than its cells by more than this (of the
// character size) is shown between blanks at the cells' edges.
constexpr double Padding_Tolerance = 0.02;
// The width of the stroke that makes a font without a bold face heavier, of
// the character size.
constexpr double Embolden_Weight = 0.04;
// Glyphs waiting to be shown are shown at the latest when there are this
// many, so that a long line takes no more memory than a sheet.
constexpr std::size_t Most_Waiting_Glyphs = 1 << 14;
// The structure element around a document with links.
constexpr const char* Document_Tag = "Document";

}  // namespace

struct Pdf_Writer::State {
  State(Output& output, Font_Set& font_set) : out(output), fonts(font_set) {}
  Output& out;
  Font_Set& fonts;
  Layout layout;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  int error = 0;  // a write that failed
  bool sheet_open = false;
  std::size_t row = 0;  // rows drawn on the current sheet
  std::size_t sheets = 0;
  std::vector<Run> runs;

  // The glyphs of one face waiting to be shown, with their text.
  int face = -1;
  int shown_face = -1;  // the face the context is set to
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  std::string text;
  bool plain = true;  // every glyph is its character's own, one for one

  // Lines and boxes of the sheet, drawn over its text at its end.
  struct Stroke {
    double x1, x2, y;
  };
  std::vector<Stroke> strokes;
  struct Box {
    double x, y, width, height;
  };
  std::vector<Box> boxes;

  // The page map's labels, outline and links, when there is one: the page
  // of the input being drawn, its lines so far, and whether its first sheet
  // is still to come (it carries the page's destination).
  const Document_Map* map = nullptr;
  std::size_t page = 0;
  std::size_t page_lines = 0;
  bool page_starts = false;

  std::vector<char32_t> missing;
  std::unordered_set<char32_t> missing_known;
  std::u32string cluster;
  std::vector<Shaped_Glyph> shaped;

  void Check() const;
  void Enter_Page(std::size_t page_number);
  void Link_Line(std::size_t first_row, std::size_t columns) const;
  void Add_Outline() const;
  void New_Sheet();
  void End_Sheet();
  void Draw_Row(const Line& line, std::size_t first, std::size_t end, std::size_t& next_run);
  void Add_Glyph(int glyph_face, std::uint32_t glyph, double x, double y);
  void Add_Text(std::size_t start, int glyph_count);
  void Show();
  void Draw_Cell(const Line& line, const Cell& cell, double x, int cells, double baseline);
  void Draw_Missing(char32_t code, double x, int cells, double baseline);
  int Blank_Face();
};

namespace {

cairo_status_t Write_Out(void* closure, const unsigned char* data, unsigned int length) {
  auto* state = static_cast<Pdf_Writer::State*>(closure);
  if (state->error != 0) return CAIRO_STATUS_WRITE_ERROR;
  try {
    state->out.Put(std::string_view(reinterpret_cast<const char*>(data), length));
  } catch (const write_error& failure) {
    state->error = failure.Error;
    return CAIRO_STATUS_WRITE_ERROR;
  } catch (const std::bad_alloc&) {
    state->error = ENOMEM;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

void Pdf_Writer::State::Check() const {
  if (error != 0) throw write_error(error);
  cairo_status_t status = cr != nullptr ? cairo_status(cr) : cairo_surface_status(surface);
  if (status == CAIRO_STATUS_SUCCESS && cr != nullptr) status = cairo_surface_status(surface);
  if (status == CAIRO_STATUS_NO_MEMORY) throw std::bad_alloc();
  if (status != CAIRO_STATUS_SUCCESS) throw pdf_error(cairo_status_to_string(status));
}

Pdf_Writer::Pdf_Writer(const Form_Options& options, Font_Set& fonts, Output& out)
    : state_(new State(out, fonts)) {
  State& s = *state_;
  s.layout = Compute_Layout(options.Paper_Size, fonts.Advance_Em(), options.Measure);
  s.surface = cairo_pdf_surface_create_for_stream(Write_Out, state_, s.layout.Page_Width,
                                                  s.layout.Page_Height);
  // cairo takes UTF-8 only; a file name may be anything.
  cairo_pdf_surface_set_metadata(s.surface, CAIRO_PDF_METADATA_TITLE,
                                 Printable_Text(options.Title).c_str());
  std::string creator = "qlmrender ";
  creator += Version_Number;
  cairo_pdf_surface_set_metadata(s.surface, CAIRO_PDF_METADATA_CREATOR, creator.c_str());
  if (!options.Author.empty())
    cairo_pdf_surface_set_metadata(s.surface, CAIRO_PDF_METADATA_AUTHOR,
                                   Printable_Text(options.Author).c_str());
  if (!options.Subject.empty())
    cairo_pdf_surface_set_metadata(s.surface, CAIRO_PDF_METADATA_SUBJECT,
                                   Printable_Text(options.Subject).c_str());
  // Without a date cairo would write the time of the run.
  cairo_pdf_surface_set_metadata(s.surface, CAIRO_PDF_METADATA_CREATE_DATE,
                                 options.Creation_Date.c_str());
  if (options.Map != nullptr && !options.Map->Empty()) s.map = options.Map;
  s.cr = cairo_create(s.surface);
  cairo_font_options_t* font_options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(font_options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(font_options, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(s.cr, font_options);
  cairo_font_options_destroy(font_options);
  cairo_set_source_rgb(s.cr, 0, 0, 0);
  // cairo 1.16 writes the structure element of a link only inside a
  // structure tree: without one the file would name an object it lacks.
  if (s.map != nullptr) cairo_tag_begin(s.cr, Document_Tag, "");
  try {
    s.Check();
  } catch (...) {
    cairo_destroy(s.cr);
    cairo_surface_destroy(s.surface);
    delete state_;
    throw;
  }
}

Pdf_Writer::~Pdf_Writer() {
  // A document not closed is dropped: its bytes go nowhere any more.
  state_->error = state_->error != 0 ? state_->error : ECANCELED;
  cairo_destroy(state_->cr);
  cairo_surface_destroy(state_->surface);
  delete state_;
}

const std::vector<char32_t>& Pdf_Writer::Missing() const { return state_->missing; }

namespace {

// The destination of a page is named after it, so that a link or a
// bookmark may point to a page that comes later.
std::string Page_Destination(std::size_t page) { return "'page-" + std::to_string(page) + "'"; }

}  // namespace

void Pdf_Writer::State::Enter_Page(std::size_t page_number) {
  if (map == nullptr || page_number == page) return;
  page = page_number;
  page_lines = 0;
  page_starts = true;
}

// Every sheet of a mapped document has a label: its page's, or where the
// page prints no number, the sheet's place in the file, as a viewer would
// show it without labels.
void Pdf_Writer::State::New_Sheet() {
  End_Sheet();
  sheet_open = true;
  row = 0;
  ++sheets;
  if (map == nullptr) return;
  const std::optional<std::string>* label =
      page >= 1 && page <= map->Labels.size() ? &map->Labels[page - 1] : nullptr;
  std::string shown =
      label != nullptr && label->has_value() ? Printable_Text(**label) : std::to_string(sheets);
  cairo_pdf_surface_set_page_label(surface, shown.c_str());
  if (page_starts) {
    page_starts = false;
    std::string name = "name=" + Page_Destination(page) + " x=0 y=0";
    cairo_tag_begin(cr, CAIRO_TAG_DEST, name.c_str());
    cairo_tag_end(cr, CAIRO_TAG_DEST);
  }
}

// A printed contents line, drawn from FIRST_ROW on, leads to its entry's
// page: the link covers its first row.
void Pdf_Writer::State::Link_Line(std::size_t first_row, std::size_t columns) const {
  const std::size_t target = map->Link_Target(page, page_lines);
  if (target == 0 || columns == 0) return;
  char rect[160];
  std::snprintf(rect, sizeof rect, "rect=[%.3f %.3f %.3f %.3f] dest=", layout.Column_Left(0),
                layout.Row_Top(first_row), layout.Column_Left(columns) - layout.Column_Left(0),
                layout.Pitch);
  std::string attributes = rect + Page_Destination(target);
  cairo_tag_begin(cr, CAIRO_TAG_LINK, attributes.c_str());
  cairo_tag_end(cr, CAIRO_TAG_LINK);
}

// The bookmarks: each contents entry under the nearest one before it of a
// lower level, leading to the top of its page.
void Pdf_Writer::State::Add_Outline() const {
  std::vector<int> parents;
  for (const Outline_Item& item : map->Outline) {
    parents.resize(static_cast<std::size_t>(item.Depth));
    int parent = parents.empty() ? CAIRO_PDF_OUTLINE_ROOT : parents.back();
    std::string link = "dest=" + Page_Destination(item.Sheet);
    parents.push_back(cairo_pdf_surface_add_outline(surface, parent,
                                                    Printable_Text(item.Title).c_str(),
                                                    link.c_str(), cairo_pdf_outline_flags_t{}));
  }
}

void Pdf_Writer::State::End_Sheet() {
  if (!sheet_open) return;
  Show();
  double weight = std::max(Thinnest_Line, layout.Character_Size * Underline_Weight);
  if (!strokes.empty() || !boxes.empty()) {
    cairo_set_line_width(cr, weight);
    for (const Stroke& stroke : strokes) {
      cairo_move_to(cr, stroke.x1, stroke.y);
      cairo_line_to(cr, stroke.x2, stroke.y);
    }
    for (const Box& box : boxes) cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    cairo_stroke(cr);
    strokes.clear();
    boxes.clear();
  }
  cairo_show_page(cr);
  sheet_open = false;
  Check();
}

void Pdf_Writer::State::Show() {
  if (glyphs.empty()) return;
  if (face != shown_face) {
    cairo_set_font_face(cr, fonts.Cairo_Face(face));
    cairo_set_font_size(cr, layout.Character_Size);
    shown_face = face;
  }
  // Glyphs that each stand for the character that the font maps to them
  // need no text: cairo reads it from the font, at a fraction of the cost.
  if (plain)
    cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
  else
    cairo_show_text_glyphs(cr, text.data(), static_cast<int>(text.size()), glyphs.data(),
                           static_cast<int>(glyphs.size()), clusters.data(),
                           static_cast<int>(clusters.size()), cairo_text_cluster_flags_t{});
  plain = true;
  // cairo's own emboldening does not reach the fonts it embeds: the outlines
  // are stroked over the glyphs instead, as paths outside the text layer.
  if (fonts.Emboldened(face)) {
    cairo_glyph_path(cr, glyphs.data(), static_cast<int>(glyphs.size()));
    cairo_set_line_width(cr, Embolden_Weight * layout.Character_Size);
    cairo_stroke(cr);
  }
  glyphs.clear();
  clusters.clear();
  text.clear();
}

// A glyph of GLYPH_FACE at (X, Y); the glyphs shown so far go out first when
// they are of another face.
void Pdf_Writer::State::Add_Glyph(int glyph_face, std::uint32_t glyph, double x, double y) {
  if (glyph_face != face) {
    Show();
    face = glyph_face;
  }
  glyphs.push_back(cairo_glyph_t{glyph, x, y});
}

// The text from START on stands for the last GLYPH_COUNT glyphs (added
// after them: adding a glyph may show the glyphs before it).
void Pdf_Writer::State::Add_Text(std::size_t start, int glyph_count) {
  clusters.push_back(cairo_text_cluster_t{static_cast<int>(text.size() - start), glyph_count});
}

// A box of the cells for a character that no font has.
void Pdf_Writer::State::Draw_Missing(char32_t code, double x, int cells, double baseline) {
  if (missing_known.insert(code).second) missing.push_back(code);
  double inset = Box_Inset * layout.Advance;
  double height = Box_Height * layout.Character_Size;
  boxes.push_back(Box{x + inset, baseline - height,
                      static_cast<double>(cells) * layout.Advance - 2 * inset, height});
}

// The blank glyph of the face being shown (so that a blank does not cut a
// run of glyphs of another face), else of the primary font.
int Pdf_Writer::State::Blank_Face() {
  return face >= 0 && fonts.Blank_Glyph(face) != 0 ? face : fonts.Primary(false);
}

// Draws a character cell of CELLS columns from X. A glyph that does not
// fill its cells (a wide character, a character of a font of other widths)
// goes between two blanks at the cells' edges, shown with it as one cluster:
// a reader of the text layer then sees the character fill its cells, with
// no gap that it would take for a blank. A character that no font has is a
// box with the two blanks.
void Pdf_Writer::State::Draw_Cell(const Line& line, const Cell& cell, double x, int cells,
                                  double baseline) {
  bool bold = (cell.Attributes & Bold) != 0;
  char32_t code = cell.Code >= Raw_Byte ? Replacement_Character : cell.Code;
  double size = layout.Character_Size;
  double room = static_cast<double>(cells) * layout.Advance;
  double advance = 0;
  int glyph_face = -1;
  if (cell.Mark_Count == 0) {
    const Font_Set::Choice& choice = fonts.Choose(code, bold);
    glyph_face = choice.Face;
    shaped.assign(1, Shaped_Glyph{choice.Glyph, 0, 0});
    advance = choice.Advance;
  } else {
    cluster.assign(1, code);
    for (std::uint16_t m = 0; m < cell.Mark_Count; ++m)
      cluster.push_back(line.Marks[cell.Mark_Start + m]);
    glyph_face = fonts.Shape(cluster, bold, shaped, advance);
  }
  if (glyph_face < 0) {
    Draw_Missing(code, x, cells, baseline);
    glyph_face = Blank_Face();
    shaped.clear();
    advance = 0;
  }
  double gap = room - advance * size;
  bool padded = std::abs(gap) > Padding_Tolerance * size && fonts.Blank_Glyph(glyph_face) != 0;
  int count = 0;
  if (padded) {
    Add_Glyph(glyph_face, fonts.Blank_Glyph(glyph_face), x, baseline);
    ++count;
  }
  double pen = x + gap / 2;
  for (const Shaped_Glyph& glyph : shaped) {
    Add_Glyph(glyph_face, glyph.Glyph, pen + glyph.X * size, baseline + glyph.Y * size);
    ++count;
  }
  if (padded) {
    Add_Glyph(glyph_face, fonts.Blank_Glyph(glyph_face),
              x + room - fonts.Blank_Advance(glyph_face) * size, baseline);
    ++count;
  }
  // After the glyphs: adding one may have shown the glyphs before it.
  if (padded || count != 1 || cell.Mark_Count > 0) plain = false;
  std::size_t start = text.size();
  Append_Cell_Utf8(text, line, cell);
  Add_Text(start, count);
}

// Draws columns [FIRST, END) of LINE, whose runs are in RUNS, on the next
// row; NEXT_RUN is the first run that reaches into the row, and is moved on.
void Pdf_Writer::State::Draw_Row(const Line& line, std::size_t first, std::size_t end,
                                 std::size_t& next_run) {
  const Layout& l = layout;
  double baseline = l.Baseline(row);
  for (; next_run < runs.size() && runs[next_run].First < end; ++next_run) {
    const Run& run = runs[next_run];
    if ((run.Attributes & Underline) != 0) {
      std::size_t from = std::max(run.First, first);
      std::size_t to = std::min(run.End, end);
      strokes.push_back(Stroke{l.Column_Left(from - first), l.Column_Left(to - first),
                               baseline + Underline_Drop * l.Character_Size});
    }
    if (run.End > end) break;  // the run goes on in the next row
  }
  // Blanks before the first and after the last character of the row are
  // left out.
  auto is_blank = [&line](std::size_t c) {
    return line.Cells[c].Kind != Cell_Kind::Character && line.Cells[c].Kind != Cell_Kind::Wide_Rest;
  };
  std::size_t last = end;
  while (last > first && is_blank(last - 1)) --last;
  std::size_t shown = first;
  while (shown < last && is_blank(shown)) ++shown;
  for (std::size_t c = shown; c < last; ++c) {
    const Cell& cell = line.Cells[c];
    double x = l.Column_Left(c - first);
    switch (cell.Kind) {
      case Cell_Kind::Wide_Rest:
        continue;
      case Cell_Kind::Character: {
        int cells =
            c + 1 < line.Cells.size() && line.Cells[c + 1].Kind == Cell_Kind::Wide_Rest ? 2 : 1;
        Draw_Cell(line, cell, x, cells, baseline);
        continue;
      }
      default: {
        // A blank is a glyph too, so that copied text keeps its blanks.
        int blank_face = Blank_Face();
        Add_Glyph(blank_face, fonts.Blank_Glyph(blank_face), x, baseline);
        std::size_t start = text.size();
        text.push_back(' ');
        Add_Text(start, 1);
      }
    }
  }
  // The glyphs go on waiting: rows of one face are shown together, which
  // costs cairo far less than a call for each row.
  if (glyphs.size() >= Most_Waiting_Glyphs) Show();
  ++row;
}

void Pdf_Writer::Put_Line(const Line& line, std::size_t page_number) {
  State& s = *state_;
  s.Enter_Page(page_number);
  if (!s.sheet_open) s.New_Sheet();
  std::size_t wrap = s.layout.Wrap_Columns;
  std::size_t width = line.Cells.size();
  std::size_t first = 0;
  std::size_t next_run = 0;
  Runs_Of(line, s.runs);
  do {
    if (s.row >= s.layout.Rows_Per_Page) s.New_Sheet();
    std::size_t end = std::min(width, first + wrap);
    if (first == 0 && s.map != nullptr) {
      ++s.page_lines;
      s.Link_Line(s.row, end);
    }
    s.Draw_Row(line, first, end, next_run);
    first = end;
  } while (first < width);
}

void Pdf_Writer::End_Page(const Page& page) {
  State& s = *state_;
  s.Enter_Page(page.Number);
  if (!s.sheet_open) s.New_Sheet();
  s.End_Sheet();
}

void Pdf_Writer::Close() {
  State& s = *state_;
  if (s.sheet_open) s.End_Sheet();
  if (s.sheets == 0) {
    s.New_Sheet();
    s.End_Sheet();
  }
  if (s.map != nullptr) {
    cairo_tag_end(s.cr, Document_Tag);
    s.Add_Outline();
  }
  s.Check();
  cairo_destroy(s.cr);
  s.cr = nullptr;
  cairo_surface_finish(s.surface);
  s.Check();
  s.out.Flush();
}

}  // namespace Renderer

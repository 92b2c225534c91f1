// The fonts of the PDF form, through fontconfig (which fonts, in which
// order), HarfBuzz (glyphs and the shaping of marks) and cairo's FreeType
// font faces (drawing).
#include "renderer/fonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <hb.h>

#include <algorithm>
#include <cctype>
#include <string>

// fontconfig keeps a little of what it reads from its configuration files
// beyond any reference (its own leak, on every run): the leak checker of the
// sanitizer builds is told so, and reports every other leak as before.
// The names are the sanitizer runtime's own.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

namespace Renderer {

namespace {

// Family names compared as fontconfig does: case and blanks do not count.
std::string Folded(std::string_view name) {
  std::string folded;
  for (char c : name)
    if (c != ' ') folded.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return folded;
}

std::string Family_Of(FcPattern* pattern) {
  FcChar8* family = nullptr;
  if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) != FcResultMatch) return "";
  return reinterpret_cast<const char*>(family);
}

bool Has_Family(FcPattern* pattern, const std::string& family) {
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    if (Folded(reinterpret_cast<const char*>(name)) == Folded(family)) return true;
  return false;
}

// A pattern asking for the family with one integer property (its spacing or
// its weight), completed by the configuration's substitutions.
FcPattern* Wanted_Font(const std::string& family, const char* property, int value) {
  FcPattern* wanted = FcPatternCreate();
  FcPatternAddString(wanted, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(wanted, property, value);
  FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
  FcDefaultSubstitute(wanted);
  return wanted;
}

}  // namespace

Font_Set::Font_Set(const std::string& family) {
  FcPattern* wanted = Wanted_Font(family, FC_SPACING, FC_MONO);
  FcResult result = FcResultMatch;
  FcFontSet* sorted = FcFontSort(nullptr, wanted, FcTrue, nullptr, &result);
  if (sorted != nullptr) {
    for (int i = 0; i < sorted->nfont; ++i) {
      FcPattern* font = FcFontRenderPrepare(nullptr, wanted, sorted->fonts[i]);
      FcCharSet* characters = nullptr;
      FcChar8* file = nullptr;
      if (font == nullptr) continue;
      if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
          FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) != FcResultMatch) {
        FcPatternDestroy(font);
        continue;
      }
      candidates_.push_back(Candidate{font, characters});
    }
    FcFontSetDestroy(sorted);
  }
  FcPatternDestroy(wanted);
  if (candidates_.empty()) throw font_missing(family);
  primary_family_ = Family_Of(candidates_[0].Pattern);
  substituted_ = !Has_Family(candidates_[0].Pattern, family);
  buffer_ = hb_buffer_create();
  const Choice& m = Choose(U'M', false);
  if (m.Face >= 0 && m.Advance > 0.3 && m.Advance < 1.0) advance_em_ = m.Advance;
}

Font_Set::~Font_Set() {
  for (Face& face : faces_) {
    hb_font_destroy(face.Shaper);
    cairo_font_face_destroy(face.Drawn);
  }
  for (Candidate& candidate : candidates_) FcPatternDestroy(candidate.Pattern);
  hb_buffer_destroy(buffer_);
}

bool Font_Set::Covers(std::size_t candidate, char32_t code) const {
  return FcCharSetHasChar(candidates_[candidate].Characters, code) != 0;
}

// Opens the font file of PATTERN for HarfBuzz and for cairo.
int Font_Set::Open(FcPattern* pattern, bool embolden) {
  FcChar8* file = nullptr;
  int index = 0;
  FcPatternGetString(pattern, FC_FILE, 0, &file);
  FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
  Face face;
  face.Emboldened = embolden;
  hb_blob_t* blob = hb_blob_create_from_file(reinterpret_cast<const char*>(file));
  hb_face_t* shaped = hb_face_create(blob, static_cast<unsigned>(index));
  hb_blob_destroy(blob);
  face.Units = std::max(1u, hb_face_get_upem(shaped));
  face.Shaper = hb_font_create(shaped);
  hb_face_destroy(shaped);
  hb_font_set_scale(face.Shaper, static_cast<int>(face.Units), static_cast<int>(face.Units));
  hb_codepoint_t blank = 0;
  if (hb_font_get_nominal_glyph(face.Shaper, U' ', &blank) != 0) {
    face.Blank = blank;
    face.Blank_Advance = hb_font_get_glyph_h_advance(face.Shaper, blank) / face.Units;
  }
  // cairo draws from the same file, without hinting (the PDF holds outlines).
  FcPattern* drawn = FcPatternCreate();
  FcPatternAddString(drawn, FC_FILE, file);
  FcPatternAddInteger(drawn, FC_INDEX, index);
  FcPatternAddBool(drawn, FC_HINTING, FcFalse);
  face.Drawn = cairo_ft_font_face_create_for_pattern(drawn);
  FcPatternDestroy(drawn);
  faces_.push_back(face);
  return static_cast<int>(faces_.size() - 1);
}

// The face of a candidate font: its own, or for bold the bold face of its
// family, or when the family has none, its own emboldened.
int Font_Set::Face_Of(std::size_t candidate, bool bold) {
  Candidate& c = candidates_[candidate];
  if (!bold) {
    if (c.Regular < 0) c.Regular = Open(c.Pattern, false);
    return c.Regular;
  }
  if (c.Heavy >= 0) return c.Heavy;
  int weight = FC_WEIGHT_REGULAR;
  FcPatternGetInteger(c.Pattern, FC_WEIGHT, 0, &weight);
  if (weight >= FC_WEIGHT_BOLD) {
    c.Heavy = Face_Of(candidate, false);
    return c.Heavy;
  }
  std::string family = Family_Of(c.Pattern);
  FcPattern* wanted = Wanted_Font(family, FC_WEIGHT, FC_WEIGHT_BOLD);
  FcResult result = FcResultMatch;
  FcPattern* match = FcFontMatch(nullptr, wanted, &result);
  FcPatternDestroy(wanted);
  // fontconfig answers a family without a bold face with its regular face
  // marked for emboldening.
  int match_weight = FC_WEIGHT_REGULAR;
  FcBool synthetic = FcFalse;
  bool own_bold = match != nullptr && Has_Family(match, family) &&
                  FcPatternGetInteger(match, FC_WEIGHT, 0, &match_weight) == FcResultMatch &&
                  match_weight >= FC_WEIGHT_BOLD &&
                  (FcPatternGetBool(match, FC_EMBOLDEN, 0, &synthetic) != FcResultMatch ||
                   synthetic == FcFalse);
  if (own_bold) c.Heavy = Open(match, false);
  if (match != nullptr) FcPatternDestroy(match);
  if (!own_bold) c.Heavy = Emboldened_Face(candidate);
  return c.Heavy;
}

int Font_Set::Emboldened_Face(std::size_t candidate) {
  Candidate& c = candidates_[candidate];
  if (c.Emboldened < 0) c.Emboldened = Open(c.Pattern, true);
  return c.Emboldened;
}

bool Font_Set::Find(int face, char32_t code, Choice& choice) const {
  hb_codepoint_t glyph = 0;
  if (hb_font_get_nominal_glyph(faces_[face].Shaper, code, &glyph) == 0 || glyph == 0) return false;
  choice.Face = face;
  choice.Glyph = glyph;
  choice.Advance = static_cast<double>(hb_font_get_glyph_h_advance(faces_[face].Shaper, glyph)) /
                   faces_[face].Units;
  return true;
}

int Font_Set::Primary(bool bold) { return Face_Of(0, bold); }

const Font_Set::Choice& Font_Set::Choose(char32_t code, bool bold) {
  int style = bold ? 1 : 0;
  if (code < 128 && ascii_known_[style][code]) return ascii_[style][code];
  if (code >= 128) {
    auto known = chosen_[style].find(code);
    if (known != chosen_[style].end()) return known->second;
  }
  Choice choice;
  // A bold face may lack a character of its regular one, which is then
  // emboldened.
  for (std::size_t i = 0; i < candidates_.size(); ++i) {
    if (!Covers(i, code)) continue;
    if (Find(Face_Of(i, bold), code, choice)) break;
    if (bold && Find(Emboldened_Face(i), code, choice)) break;
  }
  if (code < 128) {
    ascii_known_[style][code] = true;
    ascii_[style][code] = choice;
    return ascii_[style][code];
  }
  return chosen_[style].emplace(code, choice).first->second;
}

int Font_Set::Shape(const std::u32string& cluster, bool bold, std::vector<Shaped_Glyph>& glyphs,
                    double& advance) {
  glyphs.clear();
  advance = 0;
  // The first font that has every character of the cluster, else the font
  // of its base character.
  int face = -1;
  for (std::size_t i = 0; i < candidates_.size() && face < 0; ++i) {
    bool all =
        std::all_of(cluster.begin(), cluster.end(), [&](char32_t code) { return Covers(i, code); });
    if (all) face = Face_Of(i, bold);
  }
  if (face < 0) face = Choose(cluster[0], bold).Face;
  if (face < 0) return -1;
  const Face& f = faces_[face];
  hb_buffer_clear_contents(buffer_);
  hb_buffer_add_utf32(buffer_, reinterpret_cast<const std::uint32_t*>(cluster.data()),
                      static_cast<int>(cluster.size()), 0, static_cast<int>(cluster.size()));
  hb_buffer_guess_segment_properties(buffer_);
  hb_shape(f.Shaper, buffer_, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer_, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer_, nullptr);
  double pen = 0;
  for (unsigned i = 0; i < count; ++i) {
    glyphs.push_back(Shaped_Glyph{infos[i].codepoint, (pen + positions[i].x_offset) / f.Units,
                                  -positions[i].y_offset / f.Units});
    pen += positions[i].x_advance;
  }
  advance = pen / f.Units;
  return face;
}

}  // namespace Renderer

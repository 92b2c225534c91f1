// The fonts of the PDF form: a primary monospace family and, for the
// characters it lacks, fontconfig's fallback list for that family. Each
// character is drawn by the first font of the list that has it; a cluster of
// a character and its combining marks is shaped by HarfBuzz in the first font
// that has all of them. Fonts are opened the first time a character needs
// them, and every choice is kept, so a document looks each character up
// once.
#pragma once

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <hb.h>

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "renderer/layout.h"

namespace Renderer {

// No font at all: fontconfig knows none.
struct font_missing : std::exception {
  explicit font_missing(std::string family) : Family(std::move(family)) {}
  std::string Family;
  const char* what() const noexcept override { return "font_missing"; }
};

// One glyph of a shaped cluster, in ems of the character size, relative to
// the cluster's pen position on the baseline (y grows downwards).
struct Shaped_Glyph {
  std::uint32_t Glyph = 0;
  double X = 0;
  double Y = 0;
};

class Font_Set {
 public:
  // The fallback list for the family; font_missing when fontconfig has no
  // font at all.
  explicit Font_Set(const std::string& family);
  ~Font_Set();
  Font_Set(const Font_Set&) = delete;
  Font_Set& operator=(const Font_Set&) = delete;

  // The family of the font that fontconfig gives for the one asked for, and
  // whether that is another family (the one asked for is not installed).
  const std::string& Primary_Family() const { return primary_family_; }
  bool Substituted() const { return substituted_; }
  // The primary font's column width, in ems.
  double Advance_Em() const { return advance_em_; }

  // How one character is drawn: by the face Face (none: -1, no installed
  // font has it) with the glyph Glyph, whose advance is Advance ems.
  struct Choice {
    int Face = -1;
    std::uint32_t Glyph = 0;
    double Advance = 0;
  };
  const Choice& Choose(char32_t code, bool bold);

  // Shapes a character with its combining marks into GLYPHS (cleared
  // first); answers the face, or -1 when no font has the base character;
  // ADVANCE gets the cluster's advance in ems.
  int Shape(const std::u32string& cluster, bool bold, std::vector<Shaped_Glyph>& glyphs,
            double& advance);

  // The face to draw with, and the glyph of a blank in it (the primary
  // font's blank for a face without one).
  cairo_font_face_t* Cairo_Face(int face) const { return faces_[face].Drawn; }
  std::uint32_t Blank_Glyph(int face) const { return faces_[face].Blank; }
  double Blank_Advance(int face) const { return faces_[face].Blank_Advance; }
  // The face is a regular one that is to be drawn heavier (its family has
  // no bold face): its glyphs' outlines are stroked over them.
  bool Emboldened(int face) const { return faces_[face].Emboldened; }
  // The primary face: regular or bold.
  int Primary(bool bold);

 private:
  // A font of the fallback list, as fontconfig describes it.
  struct Candidate {
    FcPattern* Pattern = nullptr;
    FcCharSet* Characters = nullptr;  // owned by Pattern
    int Regular = -1;                 // its faces, once opened
    int Heavy = -1;                   // the family's bold face, or Emboldened
    int Emboldened = -1;              // Regular, drawn heavier
  };
  // An opened font file: HarfBuzz reads its glyphs, cairo draws them.
  struct Face {
    hb_font_t* Shaper = nullptr;
    cairo_font_face_t* Drawn = nullptr;
    double Units = 1;  // font units per em
    std::uint32_t Blank = 0;
    double Blank_Advance = 0;  // in ems
    bool Emboldened = false;
  };

  int Face_Of(std::size_t candidate, bool bold);
  int Emboldened_Face(std::size_t candidate);
  bool Find(int face, char32_t code, Choice& choice) const;
  int Open(FcPattern* pattern, bool embolden);
  bool Covers(std::size_t candidate, char32_t code) const;

  std::vector<Candidate> candidates_;
  std::vector<Face> faces_;
  std::string primary_family_;
  bool substituted_ = false;
  double advance_em_ = Default_Advance;
  Choice ascii_[2][128];
  bool ascii_known_[2][128] = {};
  std::unordered_map<char32_t, Choice> chosen_[2];
  hb_buffer_t* buffer_ = nullptr;
};

}  // namespace Renderer

// The renderer's third stage: the forms. Each gets the decoded lines and page
// ends in order and writes its bytes to an Output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "renderer/decoder.h"
#include "renderer/layout.h"
#include "renderer/output.h"
#include "renderer/page_map.h"

namespace Renderer {

class Font_Set;

enum class Form { Pdf, Html, Ansi, Text };

// The program's version, which a PDF names with its creator.
inline constexpr std::string_view Version_Number = "1.2";

// The font family of the PDF form, and the first of the HTML form's, unless
// another is named: a monospace face that the project's packages install.
inline constexpr std::string_view Default_Font_Family = "DejaVu Sans Mono";

// The PDF library refused to go on.
struct pdf_error : std::exception {
  explicit pdf_error(std::string reason) : Reason(std::move(reason)) {}
  std::string Reason;
  const char* what() const noexcept override { return "pdf_error"; }
};

// Room for the bytes of one line, written through a pointer: Make gives
// room for at least MOST bytes (kept from line to line), Text what was
// written up to END.
class Byte_Room {
 public:
  char* Make(std::size_t most) {
    if (bytes_.size() < most) bytes_.resize(most);
    return bytes_.data();
  }
  std::string_view Text(const char* end) const {
    return {bytes_.data(), static_cast<std::size_t>(end - bytes_.data())};
  }

 private:
  std::vector<char> bytes_;
};

// Each form is created once, gets every line and every page end in order,
// and Close ends the document.
class Form_Writer {
 public:
  Form_Writer() = default;
  Form_Writer(const Form_Writer&) = delete;
  Form_Writer& operator=(const Form_Writer&) = delete;
  virtual ~Form_Writer() = default;
  virtual void Put_Line(const Line& line, std::size_t page_number) = 0;
  // A plain line (Decoder::Plain_Line_Handler): by default its cells, one
  // per byte, go to Put_Line; a form that writes such a line from its bytes
  // writes the same.
  virtual void Put_Plain_Line(std::string_view text, std::size_t page_number);
  virtual void End_Page(const Page& page) = 0;
  virtual void Close() = 0;

 private:
  Line plain_;
};

struct Form_Options {
  Form Kind = Form::Text;
  Paper Paper_Size = Paper::A4;
  std::string Title;
  std::string Author;   // "" for none
  std::string Subject;  // "" for none
  // The labels, outline and contents links of the page maps; null or empty
  // without maps.
  const Document_Map* Map = nullptr;
  std::string Font_Family{Default_Font_Family};  // the PDF's primary font, HTML's first
  bool Utf8 = false;                             // the input is read as UTF-8
  Document_Measure Measure;                      // the PDF and HTML forms only
  // The PDF's creation date as an ISO 8601 time, or "" for none.
  std::string Creation_Date;
};

// The text form writes the characters in the input's own encoding.
class Text_Writer : public Form_Writer {
 public:
  Text_Writer(bool utf8, Output& out) : utf8_(utf8), out_(out) {}
  void Put_Line(const Line& line, std::size_t page_number) override;
  void Put_Plain_Line(std::string_view text, std::size_t page_number) override;
  void End_Page(const Page& page) override;
  void Close() override { out_.Flush(); }
  // The encoding of what comes from here on: while only ASCII has been
  // written, which both write alike.
  void Read_As_Utf8(bool utf8) { utf8_ = utf8; }

 private:
  bool utf8_;
  Output& out_;
  Byte_Room room_;
};

// The terminal form writes UTF-8 with SGR attributes.
class Ansi_Writer : public Form_Writer {
 public:
  explicit Ansi_Writer(Output& out) : out_(out) {}
  void Put_Line(const Line& line, std::size_t page_number) override;
  void Put_Plain_Line(std::string_view text, std::size_t page_number) override;
  void End_Page(const Page& page) override;
  void Close() override { out_.Flush(); }

 private:
  Output& out_;
  std::vector<Run> runs_;
  Byte_Room room_;
};

class Html_Writer : public Form_Writer {
 public:
  Html_Writer(const Form_Options& options, Output& out);
  void Put_Line(const Line& line, std::size_t page_number) override;
  void Put_Plain_Line(std::string_view text, std::size_t page_number) override;
  void End_Page(const Page& page) override;
  void Close() override;

 private:
  void Open_Page(std::size_t page_number);
  // The start of a line (its page opened, its link begun): the link's
  // target sheet, or 0; and its end.
  std::size_t Begin_Line(std::size_t page_number);
  void End_Line(char* at, std::size_t target);
  void Put_Outline();
  Output& out_;
  const Document_Map* map_ = nullptr;
  std::size_t page_lines_ = 0;  // lines of the open page so far
  bool page_open_ = false;
  std::size_t pages_ = 0;
  std::vector<Run> runs_;
  std::string text_;
  Byte_Room room_;
};

// The PDF form: one sheet per page (a page longer than a sheet goes on over
// further sheets), every character drawn at its column in the fonts of
// FONTS, which the writer uses until it is closed.
class Pdf_Writer : public Form_Writer {
 public:
  Pdf_Writer(const Form_Options& options, Font_Set& fonts, Output& out);
  ~Pdf_Writer() override;
  void Put_Line(const Line& line, std::size_t page_number) override;
  void End_Page(const Page& page) override;
  void Close() override;

  // The code points that no installed font has, in the order first met.
  const std::vector<char32_t>& Missing() const;

  struct State;  // the cairo surface and the sheet being drawn

 private:
  State* state_;
};

}  // namespace Renderer

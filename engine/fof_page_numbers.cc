/*
 * Turns page numbers into text for titles and for callers of the engine. A number is first
 * rendered in the engine's number format behind one leading blank; that blank is then cut off and
 * the digits replace each "#" of the page-number template. The two image functions share this path
 * and differ in the number they feed it: the current page's, or that of the page the next line
 * will fall on.
 */
#include <charconv>

#include "common/constants.h"
#include "engine/fof.h"
#include "engine/fof_internal.h"

namespace FOF {

namespace {

// The letters of one decimal place; ten is the one of the place above, needed for 9.
struct Roman_Letters {
  char one, five, ten;
};

// Zero appends nothing, so 105 gives C, no tens, then V. A negative digit matches no branch
// either.
void Roman_Digit(Pnum_Text& text, int digit, Roman_Letters letters) {
  if (digit >= 1 && digit <= 3) {
    for (int i = 0; i < digit; ++i) text.Append(letters.one);
  } else if (digit == 4) {
    text.Append(letters.one);
    text.Append(letters.five);
  } else if (digit >= 5 && digit <= 8) {
    text.Append(letters.five);
    for (int i = 5; i < digit; ++i) text.Append(letters.one);
  } else if (digit == 9) {
    text.Append(letters.one);
    text.Append(letters.ten);
  }
}

void Append_Roman(Pnum_Text& text, int number, bool upper) {
  // Roman numbers stop at 999: a larger page number is shown as three z.
  if (number >= 1000) {
    text.Append(upper ? "ZZZ" : "zzz");
    return;
  }
  const Roman_Letters hundreds =
      upper ? Roman_Letters{'C', 'D', 'M'} : Roman_Letters{'c', 'd', 'm'};
  const Roman_Letters tens = upper ? Roman_Letters{'X', 'L', 'C'} : Roman_Letters{'x', 'l', 'c'};
  const Roman_Letters units = upper ? Roman_Letters{'I', 'V', 'X'} : Roman_Letters{'i', 'v', 'x'};
  // For example, 949 splits into 9, 4 and 9 and gives CM, XL, IX. Zero or a negative number adds
  // no letters.
  Roman_Digit(text, number / 100, hundreds);
  Roman_Digit(text, number / 10 % 10, tens);
  Roman_Digit(text, number % 10, units);
}

}  // namespace

Pnum_Text Pnum_As_String(int number, Number_Format format) {
  Pnum_Text text;
  text.Append(' ');
  try {
    switch (format) {
      case Number_Format::Arabic: {
        // The longest 32-bit value, -2147483648, takes 11 characters, so the conversion cannot run
        // out of room.
        char digits[12];
        auto result = std::to_chars(digits, digits + sizeof digits, number);
        text.Append(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
        break;
      }
      case Number_Format::Lower_Roman:
        Append_Roman(text, number, false);
        break;
      case Number_Format::Upper_Roman:
        Append_Roman(text, number, true);
        break;
    }
  } catch (...) {
    Messages::Error(Constants::Message::M_4_2_M);
    // Letters appended before the failure are dropped, leaving the lone blank instead of half a
    // number.
    text.Clear();
    text.Append(' ');
  }
  return text;
}

namespace {

Page_Text Image_Of(const Engine& e, int number) {
  Page_Text image;
  for (char c : e.Page_Number_Template.View()) {
    if (c != '#') {
      image.Append(c);
      continue;
    }
    Pnum_Text text = Pnum_As_String(number, e.Page_Number_Format);
    std::string_view digits = text.View();
    // When the text is only the blank, as for Roman zero, the mark is replaced by nothing.
    if (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
    image.Append(digits);
  }
  return image;
}

// The numbers Start_First_Page and New_Page will give; without paging the
// number does not move.
int Next_Line_Page_Number(const Engine& e) {
  const int number = e.Page_Number;
  if (!e.Flags[Paging]) return number;
  if (e.First_Page_Pending) return e.First_Page_Number_Given ? number : number + 1;
  // A full body makes the next line open a new page: on a full page 7 the answer is 8.
  return Internal::Body_Full(e) ? number + 1 : number;
}

}  // namespace

Page_Text Page_Number_Image(Formatted_File file) {
  const Engine& e = Internal::Open_Engine(file);
  return Image_Of(e, e.Page_Number);
}

// The page after the last possible one never comes: there is no page text
// to give for it.
Page_Text Next_Line_Page_Image(Formatted_File file) {
  const Engine& e = Internal::Open_Engine(file);
  const int number = Next_Line_Page_Number(e);
  if (number > Max_Page_Number) throw range_error();
  return Image_Of(e, number);
}

}  // namespace FOF

/*
 * Checks the text form of page numbers, from the bare number in each format to the image built
 * from a template in which each "#" is replaced. The image tests move an open engine to a page,
 * set format and template, and read the current page's image or that of the page where the next
 * line will land. Format and template stay in the engine between calls, so the order of the calls
 * matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/fof.h"
#include "engine_fixture.h"

namespace engine_test {
namespace {

using FOF::Number_Format;

TEST(Pnum_As_String, RendersEachFormatWithALeadingBlank) {
  // Roman numbers run from 1 to 999: 944 is CM + XL + IV. From 1000 on, a filler in the case of
  // the format takes their place. Zero in Roman and an unknown format leave the leading blank
  // alone.
  struct Case {
    int number;
    Number_Format format;
    const char* text;
  };
  const Case cases[] = {
      {0, Number_Format::Arabic, " 0"},
      {12, Number_Format::Arabic, " 12"},
      {32000, Number_Format::Arabic, " 32000"},
      {4, Number_Format::Lower_Roman, " iv"},
      {9, Number_Format::Lower_Roman, " ix"},
      {14, Number_Format::Lower_Roman, " xiv"},
      {40, Number_Format::Upper_Roman, " XL"},
      {49, Number_Format::Lower_Roman, " xlix"},
      {90, Number_Format::Upper_Roman, " XC"},
      {388, Number_Format::Lower_Roman, " ccclxxxviii"},
      {400, Number_Format::Upper_Roman, " CD"},
      {944, Number_Format::Upper_Roman, " CMXLIV"},
      {999, Number_Format::Lower_Roman, " cmxcix"},
      {999, Number_Format::Upper_Roman, " CMXCIX"},
      {1000, Number_Format::Lower_Roman, " zzz"},
      {1994, Number_Format::Lower_Roman, " zzz"},
      {1994, Number_Format::Upper_Roman, " ZZZ"},
      {0, Number_Format::Lower_Roman, " "},
      {7, static_cast<Number_Format>(3), " "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FOF::Pnum_As_String(c.number, c.format).View(), c.text)
        << c.number << " in format " << static_cast<int>(c.format);
  }
}

class Page_Number_Image_Test : public Engine_Test {
 protected:
  // With paging clear, a numbered page break only sets the page number.
  void Go_To_Page(int number) {
    // Cleared first, so that the skip and the page break write no frame; the table test below
    // relies on this for its empty output.
    FOF::Set_Flag(file_, FOF::Paging, false);
    FOF::Skip(file_, 0);
    FOF::Break_Page(file_, number);
  }
};

TEST_F(Page_Number_Image_Test, PlacesThePageNumberAtEveryHash) {
  struct Case {
    int page;
    Number_Format format;
    std::string page_template;
    std::string image;
  };
  // The empty template must come first: it keeps the stored template, which is still the default
  // here. The leading blank of Pnum_As_String doesn't reach the image. The last row makes 79 + 1 =
  // 80 characters, the longest image that passes.
  const Case cases[] = {
      {7, Number_Format::Arabic, "", "7"},
      {12, Number_Format::Arabic, "- # -", "- 12 -"},
      {3, Number_Format::Arabic, "#/#", "3/3"},
      {5, Number_Format::Arabic, "Page", "Page"},
      {0, Number_Format::Lower_Roman, "#", ""},
      {944, Number_Format::Upper_Roman, "p#", "pCMXLIV"},
      {5, Number_Format::Arabic, std::string(79, 'x') + "#", std::string(79, 'x') + "5"},
  };
  Open();
  for (const Case& c : cases) {
    Go_To_Page(c.page);
    FOF::Set_Page_Number_Format(file_, c.format, c.page_template);
    EXPECT_EQ(FOF::Page_Number_Image(file_).View(), c.image) << c.page_template;
  }
  EXPECT_EQ(Output(), "");
}

TEST_F(Page_Number_Image_Test, AnImageOverEightyCharactersFailsForTheCaller) {
  Open();
  Go_To_Page(10);
  FOF::Set_Page_Number_Format(file_, Number_Format::Arabic, std::string(79, 'x') + "#");
  // The template is accepted with its 80 characters; the failure comes when the two digits of page
  // 10 make 81.
  EXPECT_THROW(FOF::Page_Number_Image(file_), range_error);
  EXPECT_EQ(Reports(), Texts({}));
}

TEST_F(Page_Number_Image_Test, AnEmptyTemplateChangesOnlyTheFormat) {
  Open();
  Go_To_Page(4);
  FOF::Set_Page_Number_Format(file_, Number_Format::Arabic, "[#]");
  FOF::Set_Page_Number_Format(file_, Number_Format::Upper_Roman, "");
  EXPECT_EQ(FOF::Page_Number_Image(file_).View(), "[IV]");
  // A template over 100 characters passes its failure on and is not stored.
  EXPECT_THROW(FOF::Set_Page_Number_Format(file_, Number_Format::Arabic, std::string(101, '#')),
               range_error);
  // The refused call has still switched the format to Arabic, while the template "[#]" stayed.
  EXPECT_EQ(FOF::Page_Number_Image(file_).View(), "[4]");
}

// The page on which the next body line lands (body lines 3 to 8 here, one
// line for each text without fill).
TEST_F(Page_Number_Image_Test, NextLinePageIsTheFirstPageOrTheNextWhenTheBodyIsFull) {
  Open();
  FOF::Set_Flag(file_, FOF::Fill, false);
  EXPECT_EQ(FOF::Next_Line_Page_Image(file_).View(), "1");
  FOF::Break_Page(file_, 5);
  EXPECT_EQ(FOF::Next_Line_Page_Image(file_).View(), "5");
  Lines({"a", "b", "c", "d", "e"});
  EXPECT_EQ(FOF::Next_Line_Page_Image(file_).View(), "5");
  Lines({"f"});
  EXPECT_EQ(FOF::Page_Number_Image(file_).View(), "5");
  EXPECT_EQ(FOF::Next_Line_Page_Image(file_).View(), "6");
  FOF::Set_Page_Number_Format(file_, Number_Format::Lower_Roman, "p#");
  EXPECT_EQ(FOF::Next_Line_Page_Image(file_).View(), "pvi");
  Lines({"g"});
  EXPECT_EQ(FOF::Page_Number_Image(file_).View(), "pvi");
}

// Without paging the number never moves, so the next line's page is the
// current one.
TEST_F(Page_Number_Image_Test, NextLinePageWithoutPaging) {
  Open();
  FOF::Set_Flag(file_, FOF::Fill, false);
  FOF::Set_Flag(file_, FOF::Paging, false);
  EXPECT_EQ(FOF::Next_Line_Page_Image(file_).View(), "0");
  // Six lines fill the body, where paging would move the answer to the next page.
  Lines({"a", "b", "c", "d", "e", "f"});
  EXPECT_EQ(FOF::Next_Line_Page_Image(file_).View(), "0");
}

}  // namespace
}  // namespace engine_test

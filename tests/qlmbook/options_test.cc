#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qlmbook/book.h"

namespace {

using Qlmbook::Form;
using Qlmbook::Options;
using Qlmbook::Parse;

TEST(QlmbookOptions, FormatterOptionsPassedInOrder) {
  Options options = Parse({"-u8", "-DB", "-po5", "a.qlm", "-du", "b.qlm"});
  EXPECT_EQ(options.Formatter_Options, (std::vector<std::string>{"-u8", "-DB", "-po5", "-du"}));
  EXPECT_TRUE(options.Utf8);
  EXPECT_EQ(options.Sources, (std::vector<std::string>{"a.qlm", "b.qlm"}));
  EXPECT_EQ(options.Output_Name, "a.pdf");
  EXPECT_EQ(options.Output_Form, Form::Pdf);
}

TEST(QlmbookOptions, ValuesOfTheLongOptionsAndOutput) {
  Options options = Parse({"--index-head", "head.qlm", "--title=A Book", "--author", "Me",
                           "--subject=Things", "-o", "out/book.html", "--", "-odd.qlm"});
  EXPECT_EQ(options.Index_Head, "head.qlm");
  EXPECT_EQ(options.Title, "A Book");
  EXPECT_EQ(options.Author, "Me");
  EXPECT_EQ(options.Subject, "Things");
  EXPECT_EQ(options.Output_Name, "out/book.html");
  EXPECT_EQ(options.Output_Form, Form::Html);
  EXPECT_EQ(options.Sources, (std::vector<std::string>{"-odd.qlm"}));
}

TEST(QlmbookOptions, UsageErrors) {
  const std::vector<std::vector<std::string>> wrong = {
      {},                           // no source
      {"-x", "a.qlm"},              // unknown option
      {"-Db", "a.qlm"},             // mixed case is no option
      {"-po", "a.qlm"},             // offset without a number
      {"-po40000", "a.qlm"},        // offset out of range
      {"a.qlm", "-o"},              // -o without its value
      {"a.qlm", "--index-head"},    // nor --index-head
      {"a.qlm", "-o", ""},          // an empty output name
      {"a.qlm", "-o", "book.doc"},  // an output of no known form
  };
  for (size_t i = 0; i < wrong.size(); ++i) {
    EXPECT_THROW(Parse(wrong[i]), Qlmbook::usage_error) << "case " << i;
  }
  // A source without an extension still gives a PDF beside it.
  EXPECT_EQ(Parse({"notes"}).Output_Name, "notes.pdf");
}

TEST(QlmbookOptions, HelpAndVersionNeedNoSource) {
  EXPECT_TRUE(Parse({"--help"}).Help);
  EXPECT_TRUE(Parse({"--version"}).Show_Version);
}

TEST(QlmbookOptions, FormsAndDefaultOutput) {
  EXPECT_EQ(Qlmbook::Form_Of("a.pdf"), Form::Pdf);
  EXPECT_EQ(Qlmbook::Form_Of("a.htm"), Form::Html);
  EXPECT_EQ(Qlmbook::Form_Of("a.ansi"), Form::Ansi);
  EXPECT_EQ(Qlmbook::Form_Of("a.txt"), Form::Formatted_Text);
  EXPECT_FALSE(Qlmbook::Form_Of("a.PDF").has_value());
  EXPECT_EQ(Qlmbook::Default_Output_Name("docs/notes.qlm"), "docs/notes.pdf");
  EXPECT_EQ(Qlmbook::Default_Output_Name("@book.lst"), "book.pdf");
}

TEST(QlmbookContents, TablesAndTheEntriesThatMoved) {
  Qlmbook::Contents_Tables before;
  Qlmbook::Contents_Tables after;
  before[0] = Qlmbook::Parse_Table(" 1\r\nIntro\r\n1\r\n 1\r\nBody\r\n2\r\n");
  ASSERT_EQ(before[0].size(), 2U);
  EXPECT_EQ(before[0][1].Text, "Body");
  EXPECT_EQ(before[0][1].Page, "2");
  after[0] = Qlmbook::Parse_Table(" 1\r\nIntro\r\n1\r\n 1\r\nBody\r\n3\r\n");
  after[2] = Qlmbook::Parse_Table(" 0\r\nFigure\r\nii\r\n");
  EXPECT_EQ(Qlmbook::Moved_Entries(before, after),
            (std::vector<std::string>{"\"Body\" (page 3, before 2)",
                                      "\"Figure\" (page ii, before none)"}));
  EXPECT_TRUE(Qlmbook::Moved_Entries(after, after).empty());
}

}  // namespace

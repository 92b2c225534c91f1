#include "engine/var_strings.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

TEST(Var_String, HoldsUpToOneHundredCharacters) {
  const std::string hundred(100, 'a');
  EXPECT_EQ(Var_Strings::To_String(Var_Strings::To_Var(hundred)), hundred);
  EXPECT_THROW(Var_Strings::To_Var(hundred + "b"), range_error);
}

TEST(Var_String, EmptyClearedAndSingleBlank) {
  EXPECT_EQ(Var_Strings::Length(Var_Strings::To_Var("")), 0u);
  EXPECT_EQ(Var_Strings::Length(Var_Strings::To_Var(' ')), 1u);
  Var_Strings::Var_String v = Var_Strings::To_Var("text");
  Var_Strings::Clear(v);
  EXPECT_EQ(Var_Strings::To_String(v), "");
}

// An empty view without storage (a missing macro argument, an empty page
// template) is stored and appended like any empty text.
TEST(Var_String, EmptyViewWithoutStorage) {
  Var_Strings::Var_String v = Var_Strings::To_Var(std::string_view());
  v.Append(std::string_view());
  EXPECT_TRUE(v.Empty());
  v.Assign("ab");
  v.Append(std::string_view());
  EXPECT_EQ(Var_Strings::To_String(v), "ab");
}

}  // namespace

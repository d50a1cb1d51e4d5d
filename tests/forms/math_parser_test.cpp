/*
 * Runs formulas through TMathParser and checks how each one ends: with a value, with a numeric
 * error that sets ParseError but reports no code, or with a syntax error that also passes a code
 * to OnParseError. The fixture's Parse sets the text, empties the record of codes and installs the
 * handler before it starts the parser, so one parser can take many formulas in a row. Further
 * tests cover the nesting limit, the reported position, variables supplied through OnGetVar,
 * random numbers, recovery after an error and very long input.
 */
#include "forms/math_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Widens character by character, which is right for ASCII only; a multi-byte character would be
// split into several wrong ones.
UnicodeString Text(const std::string& ascii) {
  const std::u16string wide(ascii.begin(), ascii.end());
  return UnicodeString(wide.c_str());
}

class MathParserTest : public ::testing::Test {
 protected:
  // Parses text; records the syntax error codes the parser reports.
  void Parse(const std::string& text) {
    parser.ParseString = Text(text);
    // The same parser and vector serve many formulas in one test, so codes from the previous
    // formula must go before the next one runs.
    reported.clear();
    parser.OnParseError = [this](TObject* sender, int32_t code) {
      EXPECT_EQ(sender, &parser);
      reported.push_back(code);
    };
    parser.Parse();
  }

  TMathParser parser{nullptr};
  // Stays empty after a value or a numeric error, which is how the tests tell a numeric error from
  // a syntax error.
  std::vector<int> reported;
};

// What a Parse should end with: a value, a numeric error (no code
// reported), or a syntax error with its code.
struct Outcome {
  const char* text;
  enum Kind { Value, Numeric, Syntax } kind;
  double value;  // the value, or the syntax error code
};

TEST_F(MathParserTest, EvaluatesByPrecedenceAndReportsErrors) {
  // Some results worth tracing: 2^3^2 is 2^9 = 512, as powers group from the right, while 10-4-3
  // groups from the left. MOD rounds both sides to whole numbers first: 3.5 MOD 3 becomes 4 MOD 3
  // = 1, and 5 MOD 0.3 fails because 0.3 rounds to 0. The result takes the sign of the left side.
  // MOD binds tighter than plus, so 1+10 MOD 4 is 1+2, but it may not follow a product directly:
  // 2*3 MOD 4 needs parentheses.
  const Outcome rows[] = {
      {"1+2*3", Outcome::Value, 7},
      {"(1+2)*3", Outcome::Value, 9},
      {"2^3^2", Outcome::Value, 512},
      {"2*3^2", Outcome::Value, 18},
      {"2^-2", Outcome::Value, 0.25},
      {"2--3", Outcome::Value, 5},
      {"10-4-3", Outcome::Value, 3},
      {"24/4/2", Outcome::Value, 3},
      {"7 MOD 3", Outcome::Value, 1},
      {"-7 MOD 3", Outcome::Value, -1},
      {"7 mod -3", Outcome::Value, 1},
      {"(2*3) MOD 4", Outcome::Value, 2},
      {"2.5 MOD 3", Outcome::Value, 2},   // halves round to even
      {"3.5 MOD 3", Outcome::Value, 1},
      {"1+10 MOD 4", Outcome::Value, 3},
      {".5+1", Outcome::Value, 1.5},
      {"5.+1", Outcome::Value, 6},
      {"1.5E2", Outcome::Value, 150},
      {"1.5e-1", Outcome::Value, 0.15},
      {"  3 ", Outcome::Value, 3},
      {"sin(0)", Outcome::Value, 0},
      {"Abs(-3)+sqr(4)", Outcome::Value, 7},
      {"round(2.5)+trunc(-1.7)", Outcome::Value, 1},
      {"sqrt(16)", Outcome::Value, 4},
      {"ln(exp(2))", Outcome::Value, 2},
      {"-2^2", Outcome::Numeric, 0},
      {"0^2", Outcome::Numeric, 0},
      {"1/0", Outcome::Numeric, 0},
      {"5 MOD 0.3", Outcome::Numeric, 0},
      {"1E300 MOD 3", Outcome::Numeric, 0},
      {"3 MOD 1E300", Outcome::Numeric, 0},
      {"10^5000", Outcome::Numeric, 0},
      {"ln(0)", Outcome::Numeric, 0},
      {"sqrt(-1)", Outcome::Numeric, 0},
      {"round(2E9)", Outcome::Numeric, 0},
      {"exp(20000)", Outcome::Numeric, 0},
      {"!", Outcome::Numeric, 0},
      {"1+!", Outcome::Numeric, 0},
      {"1E", Outcome::Syntax, 7},
      {"2---3", Outcome::Syntax, 3},
      {"+3", Outcome::Syntax, 3},
      {"", Outcome::Syntax, 3},
      {"unknown", Outcome::Syntax, 3},
      {"1+", Outcome::Syntax, 3},
      {".", Outcome::Syntax, 3},
      {"2*3 MOD 4", Outcome::Syntax, 4},
      {"2E00005", Outcome::Syntax, 4},
      {"1 2", Outcome::Syntax, 4},
      {"SIN 0", Outcome::Syntax, 5},
      {"(1+2", Outcome::Syntax, 6},
      {"(1 2)", Outcome::Syntax, 6},
  };
  for (const Outcome& row : rows) {
    // The quotes keep the row with empty text, and the spaces around "  3 ", visible in a failure
    // message.
    SCOPED_TRACE(std::string("'") + row.text + "'");
    Parse(row.text);
    switch (row.kind) {
      case Outcome::Value:
        EXPECT_FALSE(parser.ParseError);
        // Allows a few units in the last place, since results such as ln(exp(2)) need not be exact
        // in binary.
        EXPECT_DOUBLE_EQ(parser.ParseValue, row.value);
        EXPECT_TRUE(reported.empty());
        break;
      case Outcome::Numeric:
        EXPECT_TRUE(parser.ParseError);
        // A failed parse leaves 0, the same value that sin(0) gives, so callers have to look at
        // ParseError first.
        EXPECT_EQ(parser.ParseValue, 0);
        EXPECT_TRUE(reported.empty());
        break;
      case Outcome::Syntax:
        EXPECT_TRUE(parser.ParseError);
        EXPECT_EQ(parser.ParseValue, 0);
        // Compares the whole vector, so a second report for the same fault would fail too. The
        // code shares a double field with the values and is cast back here.
        EXPECT_EQ(reported, std::vector<int>{static_cast<int>(row.value)});
        break;
    }
  }
}

TEST_F(MathParserTest, TwelveNestedParenthesesFitTheStackThirteenDoNot) {
  // Both sides of the limit are tried: the twelfth level must still work and the thirteenth must
  // end in a reported error.
  for (int depth : {12, 13}) {
    SCOPED_TRACE(depth);
    Parse(std::string(depth, '(') + "4" + std::string(depth, ')'));
    if (depth == 12) {
      EXPECT_FALSE(parser.ParseError);
      EXPECT_EQ(parser.ParseValue, 4);
    } else {
      EXPECT_TRUE(parser.ParseError);
      EXPECT_EQ(reported, std::vector<int>{TMathParser::kStackFull});
    }
  }
}

TEST_F(MathParserTest, PositionPointsAtTheFault) {
  struct Row {
    const char* text;
    uint32_t position;
  };
  // Positions count from 1. In "SIN 0" the digit is character 5, and "1+foo" has five characters,
  // so 6 lies just past the name. In "1+1E+" character 4 is the E.
  const Row rows[] = {
      {"1 2", 3},       // the second number
      {"2*3 MOD 4", 5},  // MOD
      {"1+", 3},        // one past the end
      {"1+foo", 6},     // just after an unknown name
      {"1+1E+", 4},     // the failing character of the number
      {"SIN 0", 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Parse(row.text);
    EXPECT_TRUE(parser.ParseError);
    EXPECT_EQ(parser.Position, row.position);
  }
}

TEST_F(MathParserTest, VariablesComeFromTheHandler) {
  const std::map<std::u16string, double> values = {{u"x", 20}, {u"a", 1.5}, {u"Long_name2", 3}};
  std::vector<std::u16string> asked;
  // Holds references to the two locals above, so it may run only while this test body does. It
  // stays installed for the three parses below.
  parser.OnGetVar = [&](TObject* sender, UnicodeString name, double& value, bool& found) {
    EXPECT_EQ(sender, &parser);
    // A name starts out as not found. Leaving the flag alone is how the handler refuses a name,
    // which then ends as kOperandExpected.
    EXPECT_FALSE(found);
    const std::u16string key(name.c_str(), name.c_str() + name.Length());
    asked.push_back(key);
    const auto it = values.find(key);
    if (it != values.end()) {
      value = it->second;
      found = true;
    }
  };
  Parse("10*sin(x/10)+a");
  EXPECT_FALSE(parser.ParseError);
  // With x = 20 this is 10*sin(2)+1.5, about 10.593. The name sin is taken as a function and never
  // reaches the handler, so just x and a are asked for.
  EXPECT_NEAR(parser.ParseValue, 10 * std::sin(2.0) + 1.5, 1e-12);
  EXPECT_EQ(asked, (std::vector<std::u16string>{u"x", u"a"}));

  Parse("Long_name2*2");
  EXPECT_EQ(parser.ParseValue, 6);
  // Names are passed as typed: the handler decides about case.
  Parse("X");
  EXPECT_EQ(reported, std::vector<int>{TMathParser::kOperandExpected});
  EXPECT_EQ(asked.back(), u"X");
}

TEST_F(MathParserTest, RandomStaysWithinItsRange) {
  for (int i = 0; i < 50; ++i) {
    // The range is half open, from -3 up to but not including 3. The values are random, so fifty
    // draws make a wrong bound likely to show, not certain.
    Parse("rnd(3)");
    ASSERT_FALSE(parser.ParseError);
    EXPECT_GE(parser.ParseValue, -3);
    EXPECT_LT(parser.ParseValue, 3);
  }
  Parse("rnd(-1)");
  EXPECT_TRUE(parser.ParseError);
}

TEST_F(MathParserTest, ANewParseForgetsTheLastError) {
  Parse("1/0");
  ASSERT_TRUE(parser.ParseError);
  Parse("2+2");
  EXPECT_FALSE(parser.ParseError);
  EXPECT_EQ(parser.ParseValue, 4);
}

TEST_F(MathParserTest, ALongSumDoesNotOverflowTheStack) {
  std::string text = "1";
  // Builds 1 followed by 40000 times "+1", which sums to 40001. Pending terms must be added up
  // along the way, because the parser's stack is too small to hold them.
  for (int i = 0; i < 40000; ++i) text += "+1";
  Parse(text);
  EXPECT_FALSE(parser.ParseError);
  EXPECT_EQ(parser.ParseValue, 40001);
}

}  // namespace

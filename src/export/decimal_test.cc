// Exact decimals: reading, sums across signs and scales, products and rounding half away from zero.
#include "export/decimal.h"

#include <gtest/gtest.h>

#include <vector>

namespace trek {
namespace {

// EXPECT and not ASSERT, because an ASSERT needs a function that returns nothing. A text that
// cannot be read gives zero and a failure naming it.
Decimal number(const char* text) {
  Decimal d;
  EXPECT_TRUE(Decimal::parse(text, d)) << text;
  return d;
}

// The accepted texts are compared by text(), which also shows that leading zeros, trailing zeros,
// a bare point and the minus of "-0" are gone.
TEST(Decimal, ReadsOnlyPlainDecimals) {
  const struct {
    const char* text;
    const char* exact;  // nullptr: refused
  } cases[] = {
      {"0", "0"},         {"-0", "0"},     {"007", "7"},           {"12.50", "12.5"},
      {".5", "0.5"},      {"7.", "7"},     {"-0.0625", "-0.0625"}, {"1000", "1000"},
      {"0.000", "0"},     {"", nullptr},   {"-", nullptr},         {".", nullptr},
      {"1.2.3", nullptr}, {"+1", nullptr}, {"1e5", nullptr},       {" 1", nullptr},
  };
  for (const auto& c : cases) {
    // Starts from 42 so that a refused text can be seen to leave the number alone.
    Decimal d = number("42");
    const bool read = Decimal::parse(c.text, d);
    EXPECT_EQ(read, c.exact != nullptr) << '"' << c.text << '"';
    EXPECT_EQ(d.text(), c.exact ? c.exact : "42") << '"' << c.text << '"';
  }
}

// The cases cover a carry that lengthens the number (999.99 + 0.01), a sum that cancels to a zero
// without sign, a result that takes the sign of either side, and operands of very different
// length.
TEST(Decimal, SumsAreExactAcrossSignsAndScales) {
  const struct {
    const char* a;
    const char* b;
    const char* sum;
  } cases[] = {
      {"54.40039", "0.09997559", "54.50036559"},
      {"0.1", "0.2", "0.3"},
      {"999.99", "0.01", "1000"},
      {"-54.40039", "54.40039", "0"},
      {"-3.5", "1.25", "-2.25"},
      {"3.5", "-10", "-6.5"},
      {"1235000000", "0.00000015", "1235000000.00000015"},
      {"340000000000000000000000000000000000000", "1", "340000000000000000000000000000000000001"},
  };
  for (const auto& c : cases) {
    Decimal sum = number(c.a);
    sum += number(c.b);
    EXPECT_EQ(sum.text(), c.sum) << c.a << " + " << c.b;
    // Swapping the operands sends unlike signs through the other subtraction branch: -3.5 + 1.25
    // keeps its own sign, while 1.25 + -3.5 takes the other one.
    Decimal reversed = number(c.b);
    reversed += number(c.a);
    EXPECT_EQ(reversed, sum) << c.b << " + " << c.a;
  }
}

// The product is checked exactly and again at two places. 0.005 is a tie and goes up to 0.01,
// -0.005 goes to -0.01, -0.004 loses its minus with its digits, and 99.995 carries into a new
// leading digit.
TEST(Decimal, ProductsAndRoundingHalfAwayFromZero) {
  const struct {
    const char* a;
    const char* b;
    const char* product;
    const char* cents;
  } cases[] = {
      {"54.40039", "0.655", "35.63225545", "35.63"},
      {"10", "0.655", "6.55", "6.55"},
      {"1", "0.005", "0.005", "0.01"},
      {"-1", "0.005", "-0.005", "-0.01"},
      {"0.004", "1", "0.004", "0.00"},
      {"-0.004", "1", "-0.004", "0.00"},
      {"99.995", "1", "99.995", "100.00"},
      {"0", "0.655", "0", "0.00"},
      {"-2.5", "-2", "5", "5.00"},
  };
  for (const auto& c : cases) {
    const Decimal p = number(c.a) * number(c.b);
    EXPECT_EQ(p.text(), c.product) << c.a << " x " << c.b;
    EXPECT_EQ(p.rounded(2), c.cents) << c.a << " x " << c.b;
  }
  EXPECT_EQ(number("0.25").rounded(1), "0.3");
  EXPECT_EQ(number("-0.25").rounded(1), "-0.3");
  EXPECT_EQ(number("0.2499").rounded(1), "0.2");
  // No places means no point at all, while 7 at one place is padded to "7.0".
  EXPECT_EQ(number("1234.56").rounded(0), "1235");
  EXPECT_EQ(number("7").rounded(1), "7.0");
}

TEST(Decimal, OrdersBySignedValue) {
  // Strictly ascending, so the order of two indexes is the order expected of their values, and the
  // pairs with i equal to j test equality. A new value has to go in at its sorted place.
  const char* ascending[] = {"-100", "-0.5", "-0.25", "0", "0.09997559", "0.1", "2", "10", "10.5"};
  const int n = static_cast<int>(std::size(ascending));
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      EXPECT_EQ(number(ascending[i]) <=> number(ascending[j]), i <=> j)
          << ascending[i] << " <=> " << ascending[j];
    }
  }
}

// Thirteen places send 0.0000000000001 into the Decimal while the 1 after it is counted in units,
// so value() has to join both parts. 0.000000000001 has exactly twelve places and is still added
// as a single unit.
TEST(ExactSum, AddsEveryFigureExactly) {
  const struct {
    std::vector<const char*> figures;
    const char* sum;
  } cases[] = {
      {{}, "0"},
      {{"54.40039", "0.09997559", "-54.40039"}, "0.09997559"},
      {{"0.1", "0.2", "0.3"}, "0.6"},
      {{".5", "7.", "-0.25"}, "7.25"},
      // More than twelve places, more than eighteen digits, and past 10^37 units of 10^-12.
      {{"0.0000000000001", "1"}, "1.0000000000001"},
      {{"1235000000", "340000000000000000000000000000000000000", "-1235000000"},
       "340000000000000000000000000000000000000"},
      {{"99999999999999999", "99999999999999999", "0.000000000001"},
       "199999999999999998.000000000001"},
  };
  for (const auto& c : cases) {
    ExactSum sum;
    for (const char* f : c.figures) EXPECT_TRUE(sum.add(f)) << f;
    EXPECT_EQ(sum.value().text(), c.sum);
  }
}

// "12a" fails only after two good digits, and the empty text, "-" and "." only after the loop, so
// the zero at the end shows that no part of them was kept.
TEST(ExactSum, RefusesWhatIsNotAPlainDecimal) {
  ExactSum sum;
  for (const char* text : {"", "-", ".", "1e5", "+1", " 1", "1.2.3", "12a"}) {
    EXPECT_FALSE(sum.add(text)) << '"' << text << '"';
  }
  EXPECT_EQ(sum.value().text(), "0");
}

}  // namespace
}  // namespace trek

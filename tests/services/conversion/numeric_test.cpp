/*
 * Checks the conversion of text to numbers and the rounding of doubles to 16-bit integers, mostly
 * through tables of inputs and expected results. A result is folded into an Outcome that holds
 * either a value or an error number, so a wrong value, a missing error and a wrong error all fail
 * in the same comparison. The text tables pass through ExpectOutcomes, which is given the integer
 * or the real conversion to apply, while the rounding test calls its function directly with
 * doubles. Integer results are widened to double, which is exact for 16 bits.
 */
#include "services/conversion/numeric.h"
#include "services/error.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <iomanip>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dockward {
namespace {

// What a conversion ends in: its value, or the number of the error it raises.
struct Outcome {
  double value = 0.0;
  // 0 means that no error was raised. With an error the value stays 0.0, so two outcomes with the
  // same error are equal.
  int error = 0;

  // The values are compared exactly, without a tolerance, so a result one bit off fails. Negative
  // zero equals zero, so the sign of a zero is not checked.
  bool operator==(const Outcome& other) const = default;
};

// GoogleTest finds this function through the argument's namespace and uses it in failure messages.
// 17 significant digits are enough to tell any two doubles apart.
void PrintTo(const Outcome& outcome, std::ostream* os) {
  if (outcome.error != 0) {
    *os << "error " << outcome.error;
    return;
  }
  *os << std::setprecision(17) << outcome.value;
}

Outcome Value(double value) {
  return {value, 0};
}
Outcome Error(int number) {
  return {0.0, number};
}

// Turns a raised RunError into its number. Other exceptions are not caught here and make the test
// fail.
template <typename Convert> Outcome OutcomeOf(Convert convert) {
  try {
    return Value(static_cast<double>(convert()));
  } catch (const RunError& error) {
    return Error(error.Number());
  }
}

Outcome IntegerOutcome(std::string_view text) {
  return OutcomeOf([text] { return ConvertToInteger(text); });
}

Outcome RealOutcome(std::string_view text) {
  return OutcomeOf([text] { return NumericValue(text); });
}

struct Case {
  // A string keeps its length, so a case can hold a NUL byte in the middle.
  std::string text;
  Outcome expected;
};

void ExpectOutcomes(const std::vector<Case>& cases, Outcome (*convert)(std::string_view)) {
  for (const Case& c : cases) {
    // PrintToString writes bytes such as CR or NUL as escapes, which keeps the failing text
    // readable.
    EXPECT_EQ(convert(c.text), c.expected) << "text " << ::testing::PrintToString(c.text);
  }
}

constexpr double kLargest = std::numeric_limits<double>::max();
// For a floating type, min() is the smallest positive normal value, about 2.2E-308, and not the
// lowest value, which is -kLargest.
constexpr double kSmallestNormal = std::numeric_limits<double>::min();
constexpr double kSmallestSubnormal = std::numeric_limits<double>::denorm_min();

// Reading stops at the first byte that cannot continue the number, and what was read so far
// counts. "1.2.9" is read as 1.2 and rounds to 1, and "+-5" stops after its one sign and gives 0.
// Text without digits is 0, not an error.
TEST(NumericConversion, SkipsBlanksAtTheStartAndInsideTheNumber) {
  ExpectOutcomes(
      {
          {"", Value(0)},
          {"   ", Value(0)},
          {"  12", Value(12)},
          {"\t\n 12", Value(12)},
          {"12abc", Value(12)},
          {"abc", Value(0)},
          {"1 2 3", Value(123)},
          {"- 5", Value(-5)},
          {"+7", Value(7)},
          {"1\r2\n3\t4", Value(1234)},
          {"1 . 5 E 1", Value(15)},
          {"1 E - 1", Value(0)},
          // A carriage return is skipped inside the number, and so in front of its sign.
          {"\r-5", Value(-5)},
          {".", Value(0)},
          {"+", Value(0)},
          {"-", Value(0)},
          {"+-5", Value(0)},
          {"1.2.9", Value(1)},
          // Bytes above 127 end the digits; byte 178 looks like a superscript 2.
          {"1\xB2", Value(1)},
          {std::string("7\0"
                       "8",
                       3),
           Value(7)},
      },
      IntegerOutcome);
}

// 0.49999999999999994 is the double just below one half; adding 0.5 and cutting off the fraction
// would wrongly give 1. Doubles just above 0.5 lie about 1.11E-16 apart, so an excess of 5.6E-17
// passes half a step and ends up above 0.5, while 5E-17 falls back to exactly 0.5 and rounds to 0.
TEST(NumericConversion, RoundsHalvesToEven) {
  ExpectOutcomes(
      {
          {"1.5", Value(2)},
          {"2.5", Value(2)},
          {"3.5", Value(4)},
          {"-2.5", Value(-2)},
          {"-0.5", Value(0)},
          {"0.5", Value(0)},
          {"150.6", Value(151)},
          {"2.5000001", Value(3)},
          {"0.49999999999999994", Value(0)},
          // The eighteenth digit lifts it off the halfway point.
          {"0.500000000000000056", Value(1)},
          {"0.50000000000000005", Value(0)},
      },
      IntegerOutcome);
}

// The range applies to the rounded value. 32767.5 goes to the even 32768 and overflows, while
// -32768.5 goes to the even -32768 and still fits.
TEST(NumericConversion, RaisesOverflowOutsideTheIntegerRange) {
  ExpectOutcomes(
      {
          {"32767", Value(32767)},
          {"-32768", Value(-32768)},
          {"32767.4", Value(32767)},
          {"32767.5", Error(errors::kOverflow)},
          {"-32768.5", Value(-32768)},
          {"-32768.6", Error(errors::kOverflow)},
          {"40000", Error(errors::kOverflow)},
          {"-40000", Error(errors::kOverflow)},
      },
      IntegerOutcome);
}

// An exponent letter without digits adds nothing, so "2E-" is 2. A number too small for a double
// becomes 0 without an error, and a zero mantissa stays 0 however large its exponent.
TEST(NumericConversion, ReadsExponentsWithEOrD) {
  ExpectOutcomes(
      {
          {"1E3", Value(1000)},
          {"1d3", Value(1000)},
          {"1e+3", Value(1000)},
          {"1000D-3", Value(1)},
          {"2E", Value(2)},
          {"2E-", Value(2)},
          {".5E1", Value(5)},
          {"E5", Value(0)},
          {"1E400", Error(errors::kOverflow)},
          {"1E-400", Value(0)},
          {"0E99999", Value(0)},
      },
      IntegerOutcome);
}

// The % suffix needs digits without a point or an exponent, so "12.%" and "2E%" fail although
// their values are whole. "abc%" stops at the a and never reaches its suffix. In "1E400%" the
// overflow takes precedence over the type mismatch.
TEST(NumericConversion, ChecksTypeSuffixesOfDecimalNumbers) {
  ExpectOutcomes(
      {
          {"50%", Value(50)},
          {"50 %", Value(50)},
          {"-32768%", Value(-32768)},
          {"32768%", Error(errors::kTypeMismatch)},
          {"100000%", Error(errors::kTypeMismatch)},
          {"12.5%", Error(errors::kTypeMismatch)},
          {"12.%", Error(errors::kTypeMismatch)},
          {"1E2%", Error(errors::kTypeMismatch)},
          {"2E%", Error(errors::kTypeMismatch)},
          {"%", Error(errors::kTypeMismatch)},
          {"  %", Error(errors::kTypeMismatch)},
          {"-%", Error(errors::kTypeMismatch)},
          {"-&", Value(0)},
          {"abc%", Value(0)},
          {"5#", Value(5)},
          {"5!", Value(5)},
          {"5 !", Value(5)},
          {"!", Value(0)},
          {"12&", Value(12)},
          {"12.5&", Error(errors::kTypeMismatch)},
          {"1E400%", Error(errors::kOverflow)},
      },
      IntegerOutcome);
  // The limits of the & suffix are those of a signed 32-bit number. They lie outside the integer
  // range, so these cases use the real conversion.
  ExpectOutcomes(
      {
          {"2147483647&", Value(2147483647.0)},
          {"-2147483648&", Value(-2147483648.0)},
          {"2147483648&", Error(errors::kTypeMismatch)},
          {"-2147483649&", Error(errors::kTypeMismatch)},
          {"100000!", Value(100000)},
      },
      RealOutcome);
}

// As an integer, four hexadecimal digits fill 16 bits and the top bit is the sign: FFFF is 65535 -
// 65536 = -1. Without a letter, or with O, the digits are octal, so "&17" is 8 + 7 = 15 and "&18"
// stops at the 8. A blank right after the prefix ends the number, but one before the suffix is
// skipped.
TEST(NumericConversion, ReadsHexadecimalAndOctalForms) {
  ExpectOutcomes(
      {
          {"&H10", Value(16)},
          {"&hff", Value(255)},
          {"&HFFFF", Value(-1)},
          {"&H8000", Value(-32768)},
          {"&H7FFF", Value(32767)},
          {"&H10000", Error(errors::kOverflow)},
          {"&17", Value(15)},
          {"&O17", Value(15)},
          {"&o17", Value(15)},
          {"&18", Value(1)},
          {"&O8", Value(0)},
          {"&H1G", Value(1)},
          {"&H", Value(0)},
          {"&", Value(0)},
          {"&H 1", Value(0)},
          {"  &H10", Value(16)},
          {"&H-1", Value(-1)},
          {"&H+10", Value(16)},
          {"&-17", Value(-15)},
          {"&H-8000", Value(-32768)},
          {"&H-+1", Value(0)},
          // A carriage return is not skipped at the start, so no prefix follows it.
          {"\r&H10", Value(0)},
          {"&H10%", Value(16)},
          {"&HFFFF%", Value(-1)},
          {"&H-8000%", Value(-32768)},
          {"&H%", Value(0)},
          {"&H10 %", Value(16)},
          {"&H10000%", Error(errors::kTypeMismatch)},
          {"&H-8001%", Error(errors::kTypeMismatch)},
          {"&HFFFFFFFF%", Error(errors::kTypeMismatch)},
      },
      IntegerOutcome);
  // Here the sign bit is the top one of 32, so 80000000 gives 2147483648 - 4294967296 =
  // -2147483648, while FFFF with the & suffix stays 65535.
  ExpectOutcomes(
      {
          {"&HFFFF&", Value(65535)},
          {"&H10000", Value(65536)},
          {"&H-FFFF", Value(-65535)},
          {"&H7FFFFFFF", Value(2147483647.0)},
          {"&H80000000", Value(-2147483648.0)},
          {"&HFFFFFFFF", Value(-1)},
          {"&O37777777777", Value(-1)},
          // Beyond 32 bits only the low 32 bits are kept.
          {"&H100000010", Value(16)},
      },
      RealOutcome);
}

// Digits after the eighteenth are dropped but keep their place value: the 22-digit number becomes
// its first 18 digits times 10^4. Leading zeros do not use up any of the 18, and a blank between
// digits is skipped.
TEST(NumericConversion, GivesTheNearestDoubleOfTheFirst18SignificantDigits) {
  ExpectOutcomes(
      {
          {"0.1", Value(0.1)},
          {"-1.25", Value(-1.25)},
          {"1234567890123456789012", Value(1.23456789012345678e21)},
          {"0.00000000000000000000123456789012345678", Value(1.23456789012345678e-21)},
          // 2^53 + 1 lies halfway between two doubles and goes to the even one; a digit that
          // lifts it off the halfway point counts only among the first 18.
          {"9007199254740993", Value(9007199254740992.0)},
          {"9007199254740993.01", Value(9007199254740994.0)},
          {"9007199254740993.001", Value(9007199254740992.0)},
          {"000000000000000000009007199254740993.01", Value(9007199254740994.0)},
          {"9007199254740993 0001", Value(9.007199254740993e19)},
      },
      RealOutcome);
}

// The smallest subnormal is about 4.94E-324. 3E-324 is more than half of it and rounds up to it,
// while 2E-324 is less than half and becomes 0. Overflow raises an error for both signs; underflow
// is silent.
TEST(NumericConversion, OverflowsAndUnderflowsAtTheEndsOfTheDoubleRange) {
  ExpectOutcomes(
      {
          {"1.7976931348623157E308", Value(kLargest)},
          {"-1.7976931348623157E308", Value(-kLargest)},
          {"1.7976931348623159E308", Error(errors::kOverflow)},
          {"-1.7976931348623159E308", Error(errors::kOverflow)},
          {"1E400", Error(errors::kOverflow)},
          {"1E99999", Error(errors::kOverflow)},
          {"2.2250738585072014E-308", Value(kSmallestNormal)},
          {"2.2250738585072011E-308", Value(2.2250738585072011e-308)},
          {"4.9E-324", Value(kSmallestSubnormal)},
          {"3E-324", Value(kSmallestSubnormal)},
          {"9.8813129168249309D-324", Value(2 * kSmallestSubnormal)},
          {"2E-324", Value(0)},
          {"1E-400", Value(0)},
          {"1E-99999", Value(0)},
      },
      RealOutcome);
}

TEST(NumericConversion, StopsTheExponentAt32767) {
  // 32701 places behind the point: 32767 - 32701 leaves 1E66, where the written exponent
  // would give 1E99.
  const std::string tiny_mantissa = "." + std::string(32700, '0') + "1";
  // The last case stays below the limit and counts in full: 32766 - 32701 = 65.
  ExpectOutcomes(
      {
          {tiny_mantissa + "E32800", Value(1e66)},
          {tiny_mantissa + "E32767", Value(1e66)},
          {tiny_mantissa + "E32766", Value(1e65)},
      },
      RealOutcome);
}

TEST(RoundToInteger, RoundsHalvesToEvenWithinTheIntegerRange) {
  // NaN compares false with every number, so a check for values below or above the limits would
  // let it through; it has to overflow just as the infinities do.
  const std::vector<std::pair<double, Outcome>> cases = {
      {2.5, Value(2)},
      {3.5, Value(4)},
      {-2.5, Value(-2)},
      {0.5, Value(0)},
      {1.5, Value(2)},
      {2.5000001, Value(3)},
      {-0.0, Value(0)},
      {32767.4, Value(32767)},
      {32767.5, Error(errors::kOverflow)},
      {-32768.5, Value(-32768)},
      {-32768.6, Error(errors::kOverflow)},
      {1e300, Error(errors::kOverflow)},
      {std::numeric_limits<double>::infinity(), Error(errors::kOverflow)},
      {-std::numeric_limits<double>::infinity(), Error(errors::kOverflow)},
      {std::numeric_limits<double>::quiet_NaN(), Error(errors::kOverflow)},
  };
  for (const auto& [value, expected] : cases) {
    // A plain local can be captured by the lambda, whereas capturing a structured binding is
    // allowed only from C++20 on.
    const double x = value;
    EXPECT_EQ(OutcomeOf([x] { return RoundToInteger(x); }), expected)
        << "value " << std::setprecision(17) << x;
  }
}

} // namespace
} // namespace dockward

#include "services/conversion/numeric.h"

#include "services/conversion/text.h"
#include "services/error.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

namespace dockward {

namespace {

// ---------------------------------------------------------------------------------------------
// Reading the text
// ---------------------------------------------------------------------------------------------

// A typed answer may start with blanks, tabs and line feeds; a carriage return there is not
// skipped, so it keeps a following "&" from being read as a prefix.
constexpr std::string_view kLeadingBlanks = " \t\n";
// Inside a decimal number the carriage return is skipped as well.
constexpr std::string_view kInnerBlanks = " \t\n\r";

// The character at the front of rest, or NUL when rest is used up; NUL continues no number.
char PeekChar(std::string_view rest) {
  return rest.empty() ? '\0' : rest.front();
}

void SkipChars(std::string_view& rest, std::string_view skipped) {
  const std::size_t first_kept = rest.find_first_not_of(skipped);
  rest.remove_prefix(first_kept == std::string_view::npos ? rest.size() : first_kept);
}

// The value of c as a digit below radix, or -1 when c ends a run of such digits.
int DigitValue(char c, unsigned radix) {
  const char folded = UpperCaseChar(c);
  int value = -1;
  if (folded >= '0' && folded <= '9') {
    value = folded - '0';
  } else if (folded >= 'A' && folded <= 'F') {
    value = folded - 'A' + 10;
  }
  return value >= 0 && static_cast<unsigned>(value) < radix ? value : -1;
}

// Consumes a leading "+" or "-" and tells whether it was a "-".
bool ConsumeSign(std::string_view& rest) {
  const char c = PeekChar(rest);
  if (c != '+' && c != '-') {
    return false;
  }
  rest.remove_prefix(1);
  return c == '-';
}

// ---------------------------------------------------------------------------------------------
// The type suffixes
// ---------------------------------------------------------------------------------------------

// A "%" or "&" behind a number asks for a whole number in the range of its type; "!" and "#"
// ask for nothing, so they need no entry. A "%" with no digits before it is refused as well; an
// "&" there is let pass, since it can only follow a lone sign or a carriage return.
struct WholeSuffix {
  char letter;
  double low;
  double high;
  bool needs_digits;
};

constexpr std::array<WholeSuffix, 2> kWholeSuffixes{{
    {'%', -32768.0, 32767.0, true},
    {'&', -2147483648.0, 2147483647.0, false},
}};

const WholeSuffix* FindWholeSuffix(char c) {
  for (const WholeSuffix& suffix : kWholeSuffixes) {
    if (suffix.letter == c) {
      return &suffix;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The &H, &O and & forms
// ---------------------------------------------------------------------------------------------

struct RadixPrefix {
  char letter;
  unsigned radix;
};

// A "&" followed by any other character starts octal digits right after the "&".
constexpr std::array<RadixPrefix, 2> kRadixPrefixes{{{'H', 16}, {'O', 8}}};
constexpr unsigned kBareRadix = 8;

// Consumes the letter after the "&" when it names a radix, and gives the radix.
unsigned ConsumeRadix(std::string_view& rest) {
  const char letter = UpperCaseChar(PeekChar(rest));
  for (const RadixPrefix& prefix : kRadixPrefixes) {
    if (prefix.letter == letter) {
      rest.remove_prefix(1);
      return prefix.radix;
    }
  }
  return kBareRadix;
}

// Digits beyond 32 bits keep the low 32 bits, as a 32-bit register that shifts them in would:
// &H100000010 reads as 16.
std::uint32_t ConsumeRadixDigits(std::string_view& rest, unsigned radix) {
  std::uint32_t value = 0;
  for (int digit = DigitValue(PeekChar(rest), radix); digit >= 0;
       digit = DigitValue(PeekChar(rest), radix)) {
    value = value * radix + static_cast<std::uint32_t>(digit);
    rest.remove_prefix(1);
  }
  return value;
}

// A "%" behind this form takes any value that a 16-bit word can hold, unsigned, or signed
// when a "-" was written.
void CheckPrefixedSuffix(std::int32_t value, bool negative, char suffix) {
  if (suffix != '%') {
    return;
  }
  const bool fits_unsigned = value >= 0 && value <= 65535;
  const bool fits_negative = negative && value >= -32768 && value < 0;
  if (!fits_unsigned && !fits_negative) {
    RaiseError(errors::kTypeMismatch);
  }
}

// rest starts right after the "&". No blanks are skipped anywhere in this form.
double PrefixedValue(std::string_view rest) {
  const unsigned radix = ConsumeRadix(rest);
  const bool negative = ConsumeSign(rest);
  const std::uint32_t magnitude = ConsumeRadixDigits(rest, radix);
  // The unsigned value, negated modulo 2^32, read as two's complement.
  const auto value = static_cast<std::int32_t>(negative ? 0u - magnitude : magnitude);
  const char suffix = PeekChar(rest);
  CheckPrefixedSuffix(value, negative, suffix);
  if (value >= 0 && value <= 65535 && suffix != '&') {
    return value >= 32768 ? value - 65536 : value;
  }
  return value;
}

// ---------------------------------------------------------------------------------------------
// The decimal form
// ---------------------------------------------------------------------------------------------

// One digit more than a double can tell apart, and not one too many: where the first
// seventeen digits stand near the halfway point between two doubles, the eighteenth decides
// which is the nearer. That can change a whole answer: "0.500000000000000056" lies just past
// the double halfway above 0.5 and rounds to 1, its first seventeen digits round to 0.
constexpr std::size_t kSignificantDigits = 18;
constexpr std::int64_t kExponentLimit = 32767;

// A decimal number as written: its value is digits, read as an integer, times ten to the power
// exponent. Digits beyond the first 18 significant ones are dropped and only move exponent.
struct DecimalNumber {
  bool negative = false;
  bool has_digits = false; // any digit was written, zeros included
  bool whole = true;       // written without "." and without an exponent letter
  std::string digits;      // the kept significant digits, never a leading zero
  std::int64_t exponent = 0;
};

void AddMantissaDigit(DecimalNumber& number, char digit, bool after_point) {
  number.has_digits = true;
  if (number.digits.empty() && digit == '0') {
    // A leading zero is no significant digit; behind the point it still scales what follows.
    number.exponent -= after_point ? 1 : 0;
    return;
  }
  if (number.digits.size() == kSignificantDigits) {
    // Only a digit past the eighteenth is dropped; in front of the point it still makes the
    // number ten times larger.
    number.exponent += after_point ? 0 : 1;
    return;
  }
  number.digits.push_back(digit);
  number.exponent -= after_point ? 1 : 0;
}

// Digits with at most one "." among them.
void ScanMantissa(std::string_view& rest, DecimalNumber& number) {
  bool after_point = false;
  for (SkipChars(rest, kInnerBlanks); !rest.empty(); SkipChars(rest, kInnerBlanks)) {
    const char c = rest.front();
    if (DigitValue(c, 10) >= 0) {
      AddMantissaDigit(number, c, after_point);
    } else if (c == '.' && !after_point) {
      after_point = true;
      number.whole = false;
    } else {
      return;
    }
    rest.remove_prefix(1);
  }
}

// "E" or "D", an optional sign and digits; the letter alone means exponent 0.
void ScanExponent(std::string_view& rest, DecimalNumber& number) {
  const char letter = UpperCaseChar(PeekChar(rest));
  if (letter != 'E' && letter != 'D') {
    return;
  }
  rest.remove_prefix(1);
  number.whole = false;
  SkipChars(rest, kInnerBlanks);
  const bool negative = ConsumeSign(rest);
  std::int64_t written = 0;
  for (SkipChars(rest, kInnerBlanks); DigitValue(PeekChar(rest), 10) >= 0;
       SkipChars(rest, kInnerBlanks)) {
    written = std::min(written * 10 + DigitValue(rest.front(), 10), kExponentLimit);
    rest.remove_prefix(1);
  }
  number.exponent += negative ? -written : written;
}

// Reads the number at the front of rest and leaves rest at the first character behind it and
// behind any blanks that follow it. Each part may be empty: "E5" is a number without digits.
DecimalNumber ScanDecimal(std::string_view& rest) {
  DecimalNumber number;
  SkipChars(rest, kInnerBlanks);
  number.negative = ConsumeSign(rest);
  ScanMantissa(rest, number);
  ScanExponent(rest, number);
  SkipChars(rest, kInnerBlanks);
  return number;
}

// The nearest double to the kept digits, found by a correctly rounding conversion of their
// canonical text; a result too large for a double is an overflow, one too small comes out as
// 0 or a subnormal. The program never leaves the C locale nor the default rounding mode.
double ConvertDecimal(const DecimalNumber& number) {
  double magnitude = 0.0;
  if (!number.digits.empty()) {
    const std::string canonical = number.digits + 'e' + std::to_string(number.exponent);
    magnitude = std::strtod(canonical.c_str(), nullptr);
    if (std::isinf(magnitude)) {
      RaiseError(errors::kOverflow);
    }
  }
  return number.negative ? -magnitude : magnitude;
}

void CheckDecimalSuffix(const DecimalNumber& number, double value, char suffix) {
  const WholeSuffix* whole_suffix = FindWholeSuffix(suffix);
  if (whole_suffix == nullptr) {
    return;
  }
  const bool fits = (number.has_digits || !whole_suffix->needs_digits) && number.whole &&
                    value >= whole_suffix->low && value <= whole_suffix->high;
  if (!fits) {
    RaiseError(errors::kTypeMismatch);
  }
}

double DecimalValue(std::string_view rest) {
  const DecimalNumber number = ScanDecimal(rest);
  const double value = ConvertDecimal(number);
  CheckDecimalSuffix(number, value, PeekChar(rest));
  return value;
}

// ---------------------------------------------------------------------------------------------
// Rounding
// ---------------------------------------------------------------------------------------------

// Halves go to the even neighbour whatever rounding mode the floating-point unit is in: the
// fractional part x - trunc(x) is exact, and so is each step from it. Infinities and NaN come
// back as they are.
double RoundHalfToEven(double x) {
  const double whole = std::trunc(x);
  const double fraction = std::fabs(x - whole);
  const double away = whole + (x < 0 ? -1.0 : 1.0);
  if (fraction < 0.5) {
    return whole;
  }
  if (fraction > 0.5) {
    return away;
  }
  const bool whole_is_even = std::trunc(whole / 2.0) * 2.0 == whole;
  return whole_is_even ? whole : away;
}

} // namespace

double NumericValue(std::string_view text) {
  SkipChars(text, kLeadingBlanks);
  if (PeekChar(text) == '&') {
    return PrefixedValue(text.substr(1));
  }
  return DecimalValue(text);
}

std::int16_t RoundToInteger(double value) {
  const double rounded = RoundHalfToEven(value);
  // Written so that NaN fails the test too and never reaches the conversion.
  if (!(rounded >= std::numeric_limits<std::int16_t>::min() &&
        rounded <= std::numeric_limits<std::int16_t>::max())) {
    RaiseError(errors::kOverflow);
  }
  return static_cast<std::int16_t>(rounded);
}

std::int16_t ConvertToInteger(std::string_view text) {
  return RoundToInteger(NumericValue(text));
}

} // namespace dockward

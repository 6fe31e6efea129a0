// The numeric conversion against a slow reference written straight from its rules: the number
// is scanned character by character, its kept digits and exponent become a decimal text, and
// strtod turns that into the double. Value and error number must agree for every text.

#include "services/conversion/numeric.h"
#include "services/error.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace dockward::fuzzing {

namespace {

// A conversion's result: a value, or the number of the error it raised.
struct Outcome {
  int error = 0;
  double value = 0.0;
  // Two failures agree on the error number alone. Between values, negative zero equals zero, so
  // the sign of a zero result is not compared.
  bool operator==(const Outcome& other) const {
    return error == other.error && (error != 0 || value == other.value);
  }
};

Outcome Failure(int error) {
  return {error, 0.0};
}

// ---- The reference ---------------------------------------------------------------------------

bool IsLeadingBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}
// A carriage return is blank inside a number but not ahead of the ampersand, so "\r&H10" goes to
// the decimal scan and gives 0.
bool IsInnerBlank(char c) {
  return IsLeadingBlank(c) || c == '\r';
}
bool IsDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}
char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The start value 99 lies above both radixes in use, so a character that is no digit falls out as
// -1, as does '9' in radix 8.
int DigitIn(char c, int radix) {
  const char upper = Upper(c);
  int value = 99;
  if (IsDecimalDigit(upper)) {
    value = upper - '0';
  } else if (upper >= 'A' && upper <= 'F') {
    value = upper - 'A' + 10;
  }
  return value < radix ? value : -1;
}

// A view that must not outlive its text. Peek gives '\0' at the end, so comparisons there simply
// fail; only AtEnd tells the end from a zero byte in the text.
class Cursor {
public:
  explicit Cursor(std::string_view text) : text_(text) {}
  char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  bool AtEnd() const { return at_ >= text_.size(); }
  void Next() { ++at_; }
  void SkipInnerBlanks() {
    while (!AtEnd() && IsInnerBlank(Peek())) {
      Next();
    }
  }

private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// The &H, &O and & forms. Nothing is given for a value beyond 32 bits, whose result is not
// fixed.
std::optional<Outcome> ReferencePrefixed(std::string_view after_ampersand) {
  Cursor at(after_ampersand);
  int radix = 8;
  if (Upper(at.Peek()) == 'H') {
    radix = 16;
    at.Next();
  } else if (Upper(at.Peek()) == 'O') {
    at.Next();
  }
  bool negative = false;
  if (at.Peek() == '+' || at.Peek() == '-') {
    negative = at.Peek() == '-';
    at.Next();
  }
  long long magnitude = 0;
  // No blanks are skipped in this form, so "&H 1" stops before its first digit and gives 0.
  while (!at.AtEnd() && DigitIn(at.Peek(), radix) >= 0) {
    magnitude = magnitude * radix + DigitIn(at.Peek(), radix);
    // Leaving here also bounds the product: a magnitude of at most 32 bits times 16 fits in a long
    // long, however long the text.
    if (magnitude > 0xFFFFFFFFLL) {
      return std::nullopt;
    }
    at.Next();
  }
  constexpr long long kTwo32 = 0x100000000LL;
  long long value = negative ? -magnitude : magnitude;
  // The remainder of a negative number is negative in C++, hence the addition and second
  // remainder. &H-1 becomes 4294967295 here, and the subtraction below makes it -1 again.
  value = ((value % kTwo32) + kTwo32) % kTwo32;
  if (value >= kTwo32 / 2) {
    value -= kTwo32;
  }
  const char suffix = at.Peek();
  if (suffix == '%') {
    // A negative result counts only if a minus sign was written: &H-1% passes, while &HFFFFFFFF%,
    // which also wrapped to -1, is a type mismatch.
    const bool fits =
        (value >= 0 && value <= 65535) || (negative && value >= -32768 && value <= -1);
    if (!fits) {
      return Failure(errors::kTypeMismatch);
    }
  }
  // Values that fit in 16 bits are read as signed 16-bit numbers: &HFFFF gives -1 and &H8000 gives
  // -32768. The & suffix prevents this, so &HFFFF& stays 65535, and &H10000 is too large to be
  // folded.
  if (value >= 0 && value <= 65535 && suffix != '&') {
    value = value >= 32768 ? value - 65536 : value;
  }
  return Outcome{0, static_cast<double>(value)};
}

Outcome ReferenceDecimal(std::string_view text) {
  Cursor at(text);
  at.SkipInnerBlanks();
  bool negative = false;
  if (at.Peek() == '+' || at.Peek() == '-') {
    negative = at.Peek() == '-';
    at.Next();
  }
  // Holds the digits from both sides of the point; the optional count below stays empty until a
  // point is seen.
  std::string digits;
  std::optional<std::size_t> digits_before_point;
  // Blanks are skipped before each character, so "1 2 3" reads as 123. A second point ends the
  // number.
  for (at.SkipInnerBlanks(); !at.AtEnd(); at.SkipInnerBlanks()) {
    if (IsDecimalDigit(at.Peek())) {
      digits += at.Peek();
    } else if (at.Peek() == '.' && !digits_before_point) {
      digits_before_point = digits.size();
    } else {
      break;
    }
    at.Next();
  }
  bool exponent_letter = false;
  long long written_exponent = 0;
  // The letter counts even with no digits after it: "2E" has the value 2 but is no longer a whole
  // number for the suffix checks.
  if (Upper(at.Peek()) == 'E' || Upper(at.Peek()) == 'D') {
    exponent_letter = true;
    at.Next();
    at.SkipInnerBlanks();
    bool exponent_negative = false;
    if (at.Peek() == '+' || at.Peek() == '-') {
      exponent_negative = at.Peek() == '-';
      at.Next();
    }
    for (at.SkipInnerBlanks(); IsDecimalDigit(at.Peek()); at.SkipInnerBlanks()) {
      written_exponent = written_exponent * 10 + (at.Peek() - '0');
      // The cap keeps the exponent from overflowing on a long run of digits; the digits after it
      // are still consumed, so the suffix is found.
      if (written_exponent > 32767) {
        written_exponent = 32767;
      }
      at.Next();
    }
    written_exponent = exponent_negative ? -written_exponent : written_exponent;
  }
  at.SkipInnerBlanks();

  // The value is digits times ten to the power of (exponent - digits behind the point);
  // digits beyond the first 18 significant ones are cut off, each adding one to the power.
  double value = 0.0;
  // Leading zeros do not use up the 18 kept digits. With no digits, or only zeros, the value stays
  // 0 and strtod is not called.
  const std::size_t first_significant = digits.find_first_not_of('0');
  if (first_significant != std::string::npos) {
    const std::string significant = digits.substr(first_significant);
    const std::string kept = significant.substr(0, 18);
    const auto behind_point =
        static_cast<long long>(digits.size() - digits_before_point.value_or(digits.size()));
    // For "1.25E3" the digits are 125 with two behind the point, so the power is 0 - 2 + 3 = 1 and
    // the text is "125e1". Thirty digits without a point keep 18 and get power 12.
    const long long power =
        static_cast<long long>(significant.size() - kept.size()) - behind_point + written_exponent;
    const std::string decimal = kept + "e" + std::to_string(power);
    value = std::strtod(decimal.c_str(), nullptr);
    // Only overflow is an error; a number too small for a double, such as 1e-400, passes as zero.
    if (std::isinf(value)) {
      return Failure(errors::kOverflow);
    }
  }
  value = negative ? -value : value;

  // Judged by how the number is written, not by its value: "1E3%" and "5.%" are type mismatches
  // although both values are whole.
  const bool whole = !digits_before_point && !exponent_letter;
  const char suffix = at.Peek();
  // The percent suffix also needs a digit, so "%" alone fails, whereas the & suffix below accepts
  // an empty number as 0.
  if (suffix == '%' && !(whole && !digits.empty() && value >= -32768 && value <= 32767)) {
    return Failure(errors::kTypeMismatch);
  }
  if (suffix == '&' && !(whole && value >= -2147483648.0 && value <= 2147483647.0)) {
    return Failure(errors::kTypeMismatch);
  }
  return Outcome{0, value};
}

std::optional<Outcome> ReferenceNumericValue(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && IsLeadingBlank(text[start])) {
    ++start;
  }
  if (start < text.size() && text[start] == '&') {
    return ReferencePrefixed(text.substr(start + 1));
  }
  return ReferenceDecimal(text.substr(start));
}

// Halves to the even neighbour; x - floor(x) is exact for every double.
Outcome ReferenceRound(double x) {
  // With floor, one rule serves both signs: 2.5 has the even 2 below and stays there, 1.5 goes up
  // to 2, and -0.5 goes from the odd -1 up to 0. The range is checked after rounding, so 32767.5
  // becomes 32768 and overflows.
  const double below = std::floor(x);
  const double fraction = x - below;
  double rounded = below;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0)) {
    rounded = below + 1.0;
  }
  if (rounded < -32768.0 || rounded > 32767.0) {
    return Failure(errors::kOverflow);
  }
  return Outcome{0, rounded};
}

// ---- The conversion under test --------------------------------------------------------------

Outcome ProgramNumericValue(std::string_view text) {
  // Only RunError is turned into an outcome; another exception escapes and ends the fuzzer run.
  try {
    return Outcome{0, NumericValue(text)};
  } catch (const RunError& error) {
    return Failure(error.Number());
  }
}

Outcome ProgramConvertToInteger(std::string_view text) {
  try {
    return Outcome{0, static_cast<double>(ConvertToInteger(text))};
  } catch (const RunError& error) {
    return Failure(error.Number());
  }
}

void RequireSame(std::string_view what, std::string_view text, const Outcome& program,
                 const Outcome& reference) {
  if (program == reference) {
    return;
  }
  std::fprintf(stderr, "%.*s differs for the text \"", static_cast<int>(what.size()), what.data());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    std::fprintf(stderr, byte >= 0x20 && byte < 0x7F ? "%c" : "\\x%02X", byte);
  }
  // Seventeen significant digits are enough to tell two different doubles apart in the report.
  std::fprintf(stderr, "\": program error %d value %.17g, reference error %d value %.17g\n",
               program.error, program.value, reference.error, reference.value);
  std::abort();
}

} // namespace

} // namespace dockward::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dockward::fuzzing;
  const std::string text(data, data + size);
  // Both conversions run before the reference is asked, so texts without a fixed result still
  // exercise them for crashes.
  const Outcome value = ProgramNumericValue(text);
  const Outcome integer = ProgramConvertToInteger(text);
  const std::optional<Outcome> reference = ReferenceNumericValue(text);
  if (!reference) {
    return 0;
  }
  RequireSame("NumericValue", text, value, *reference);
  // An error of the reference stands for both conversions; rounding, with its own overflow,
  // applies only to a value.
  const Outcome rounded = reference->error != 0 ? *reference : ReferenceRound(reference->value);
  RequireSame("ConvertToInteger", text, integer, rounded);
  return 0;
}

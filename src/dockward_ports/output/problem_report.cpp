/*
 * Builds the one-line messages and writes them to the stream it is given. The three Report
 * functions share WriteMessage, which escapes the message with PrintableProblem and then puts the
 * program's name before it and a line break after it. CutForMessage and QuotedText prepare values
 * that are quoted inside such a message, and NumberedErrorText words an error number.
 */
#include "dockward_ports/output/problem_report.h"

#include "services/codepage/utf8.h"
#include "services/error.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>

namespace dockward::ports {

namespace {

constexpr char32_t kFirstPrintable = 0x20;
constexpr char32_t kDelete = 0x7f;
constexpr char32_t kLastC1Control = 0x9f;

// The ranges of characters that a message shows as escapes.
struct CharacterRange {
  char32_t first;
  char32_t last;
};

// Both ends belong to a range. DEL and the C1 controls up to U+009F need their own entry because
// they are well-formed UTF-8, so decoding alone would let them through.
constexpr std::array<CharacterRange, 5> kEscapedRanges = {{
    {0, kFirstPrintable - 1},
    {kDelete, kLastC1Control},
    {0x2028, 0x2029}, // line and paragraph separators
    {0x202a, 0x202e}, // embeddings and overrides of the direction
    {0x2066, 0x2069}, // isolates of the direction
}};

constexpr std::size_t kLongestQuote = 80;
constexpr std::string_view kEllipsis = "...";

// The one form of every line on standard error.
void WriteMessage(ScriptOutput* stream, std::string_view message);

bool IsEscaped(char32_t character) {
  return std::any_of(kEscapedRanges.begin(), kEscapedRanges.end(), [&](const CharacterRange& r) {
    return character >= r.first && character <= r.last;
  });
}

// The high half of the byte comes first: 27 gives \x1b.
void AppendEscaped(std::string& out, std::span<const std::uint8_t> bytes) {
  static constexpr std::string_view kHexDigits = "0123456789abcdef";
  for (const std::uint8_t byte : bytes) {
    out += "\\x";
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0xf];
  }
}

} // namespace

std::string PrintableProblem(std::string_view problem) {
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(problem.data()),
                                            problem.size());
  std::string out;
  out.reserve(problem.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    // Decoding by pieces lets one bad byte be escaped without spoiling the characters around it.
    // The loop moves on by the length of the piece, so it relies on that being at least 1 for
    // malformed input too.
    const Utf8Piece piece = DecodeUtf8Piece(bytes.subspan(at));
    const std::span<const std::uint8_t> taken = bytes.subspan(at, piece.length);
    if (piece.kind == Utf8PieceKind::kCharacter && !IsEscaped(piece.character)) {
      out.append(problem.substr(at, piece.length));
    } else {
      // The bytes of the character are escaped, not its code point: U+2028 comes out as
      // \xe2\x80\xa8.
      AppendEscaped(out, taken);
    }
    at += piece.length;
  }
  return out;
}

std::string CutForMessage(std::string_view value) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < value.size(); ++at) {
    // A character starts at every byte that does not continue one.
    if ((static_cast<std::uint8_t>(value[at]) & 0xC0) != 0x80 && characters++ == kLongestQuote) {
      // Reached at the first byte of character 81, so the cut never splits a character, and a
      // value of exactly 80 characters comes back whole.
      return std::string(value.substr(0, at)).append(kEllipsis);
    }
  }
  return std::string(value);
}

std::string QuotedText(std::string_view text) {
  std::string cut = CutForMessage(text);
  const bool was_cut = cut.size() != text.size();
  if (was_cut) {
    cut.resize(cut.size() - kEllipsis.size());
  }
  return nlohmann::json(cut).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
         (was_cut ? std::string(kEllipsis) : std::string());
}

void ReportProblem(ScriptOutput* stream, std::string_view problem) {
  WriteMessage(stream, problem);
}

void ReportNote(ScriptOutput* stream, std::string_view note) {
  WriteMessage(stream, note);
}

void ReportSummary(ScriptOutput* stream, std::string_view summary) {
  WriteMessage(stream, summary);
}

namespace {

// The line break is added after the escaping; the other way round it would itself be written as
// \x0a.
void WriteMessage(ScriptOutput* stream, std::string_view message) {
  stream->Write("dockward-ports: " + PrintableProblem(message) + "\n");
}

} // namespace

std::string NumberedErrorText(int number) {
  return std::string(ErrorMessages(number)) + " (error " + std::to_string(number) + ")";
}

} // namespace dockward::ports

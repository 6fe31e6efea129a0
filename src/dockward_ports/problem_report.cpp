/*
 * Turns a problem into a single line on a C stream. ReportProblem sends the text through
 * PrintableProblem, which copies well-formed characters that are no controls and writes all other
 * bytes as \xNN. The line break is added only after that, so a break inside the problem cannot
 * split the message.
 */
#include "dockward_ports/problem_report.h"

#include "services/codepage/utf8.h"
#include "services/error.h"

#include <cstdint>
#include <span>

namespace dockward::ports {

namespace {

constexpr char32_t kFirstPrintable = 0x20;
constexpr char32_t kDelete = 0x7f;
constexpr char32_t kLastC1Control = 0x9f;

// U+0080 to U+009F count as controls as well: they are well-formed two-byte UTF-8, so the decoder
// accepts them.
bool IsControl(char32_t character) {
  return character < kFirstPrintable || (character >= kDelete && character <= kLastC1Control);
}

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
    const Utf8Piece piece = DecodeUtf8Piece(bytes.subspan(at));
    const std::span<const std::uint8_t> taken = bytes.subspan(at, piece.length);
    if (piece.kind == Utf8PieceKind::kCharacter && !IsControl(piece.character)) {
      out.append(problem.substr(at, piece.length));
    } else {
      // A refused piece is escaped byte by byte: a tab becomes \x09, and U+009B, a single
      // character, becomes \xc2\x9b.
      AppendEscaped(out, taken);
    }
    at += piece.length;
  }
  return out;
}

void ReportProblem(std::FILE* stream, std::string_view problem) {
  const std::string line = "dockward-ports: " + PrintableProblem(problem) + "\n";
  std::fwrite(line.data(), 1, line.size(), stream);
}

std::string NumberedErrorText(int number) {
  return std::string(ErrorMessages(number)) + " (error " + std::to_string(number) + ")";
}

} // namespace dockward::ports

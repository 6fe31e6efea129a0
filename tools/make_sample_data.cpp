// make_sample_data OUTPUT [SEED], make_sample_data --help
//
// Writes a complete, plausible cxdata.dat of 195,552 bytes to OUTPUT, the same file for the
// same seed (12 when none is given). It never overwrites: an existing OUTPUT is left alone and
// reported, so that an operator's own data file can't be lost to a mistyped path.

#include "command_line/tool_command_line.h"
#include "sample_data/sample_file.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// The default seed gives port 5, the one the demo opens, a last ship and a robber, so every
// line of its screen has something to show.
constexpr std::uint64_t kDefaultSeed = 12;

bool ParseSeed(std::string_view text, std::uint64_t& seed) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
  return error == std::errc() && end == text.data() + text.size();
}

constexpr dockward::tool::ToolUsage kUsage{
    "make_sample_data",
    "usage: make_sample_data OUTPUT [SEED]\n"
    "  writes a sample cxdata.dat to OUTPUT, which must not exist yet;\n"
    "  SEED is a whole number from 0 to 18446744073709551615 (default 12)\n",
    1, 2};

// Creates the file only if it doesn't exist yet ("x"), and reports any failure by name.
bool WriteNewFile(const char* path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* out = std::fopen(path, "wbx");
  if (out == nullptr) {
    std::perror(path);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (std::fclose(out) != 0 || !written) {
    std::perror(path);
    return false;
  }
  return true;
}

} // namespace

int main(int argc, char** argv) {
  if (const auto status = dockward::tool::CheckCommandLine(kUsage, argc, argv)) {
    return *status;
  }
  std::uint64_t seed = kDefaultSeed;
  if (argc == 3 && !ParseSeed(argv[2], seed)) {
    dockward::tool::PrintUsage(kUsage, stderr);
    return 2;
  }
  return WriteNewFile(argv[1], dockward::sample::BuildSampleFile(seed)) ? 0 : 1;
}

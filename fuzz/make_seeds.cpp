// Writes the seed corpus of every fuzzer: make_seeds DIR fills DIR/<fuzzer>/ with small
// inputs that reach the main paths of each surface, so that fuzzing starts from cases that
// already pass the input's first checks.

#include "command_line/tool_command_line.h"
#include "datafile_builder/data_file_builder.h"
#include "datafile_builder/data_file_layout.h"
#include "line_editor_case.h"
#include "record_case.h"
#include "session_case.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dockward::fuzzing {

namespace {

namespace fs = std::filesystem;
namespace layout = test::layout;

// Owns the directory of one fuzzer's seeds. The seed's name becomes the file name, so names must
// differ within a fuzzer, or the later seed replaces the earlier one.
class SeedWriter {
public:
  SeedWriter(const fs::path& root, std::string_view fuzzer) : directory_(root / fuzzer) {
    // Creates missing parents too and accepts a directory that already exists, so the tool can be
    // run again on the same DIR.
    fs::create_directories(directory_);
  }
  void Write(std::string_view name, const std::vector<std::uint8_t>& bytes) {
    // Binary mode keeps line feeds and carriage returns as given, which matters for seeds about
    // line ends. Truncation leaves no tail of a longer file from an earlier run.
    std::ofstream out(directory_ / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  void Write(std::string_view name, std::string_view text) {
    Write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
  }

private:
  fs::path directory_;
};

// ---- Numeric conversion ----------------------------------------------------------------------

void WriteNumericSeeds(const fs::path& root) {
  // Each text is the fuzzer's whole input, with no header to decode. In high_bytes the literal is
  // split because a hex escape takes as many hex digits as follow, and the 5 would become part of
  // it.
  const std::vector<std::pair<std::string_view, std::string_view>> texts = {
      {"empty", ""},
      {"blanks", "   "},
      {"leading_blanks", "  12"},
      {"trailing_letters", "12abc"},
      {"letters", "abc"},
      {"inner_blanks", "1 2 3"},
      {"sign_blank", "- 5"},
      {"plus", "+7"},
      {"half_up", "1.5"},
      {"half_even", "2.5"},
      {"negative_half", "-0.5"},
      {"fraction", "150.6"},
      {"exponent", "1E3"},
      {"d_exponent", "1d3"},
      {"bare_exponent", "2E"},
      {"exponent_blanks", "1 e - 2"},
      {"overflow_double", "1E400"},
      {"overflow_integer", "40000"},
      {"largest", "32767"},
      {"smallest", "-32768"},
      {"rounds_out", "32767.5"},
      {"percent", "50%"},
      {"percent_blank", "50 %"},
      {"percent_fraction", "12.5%"},
      {"percent_large", "100000%"},
      {"percent_alone", "%"},
      {"ampersand_suffix", "70000&"},
      {"hash", "5#"},
      {"bang", "5!"},
      {"hex", "&H10"},
      {"hex_lower", "&hff"},
      {"hex_ffff", "&HFFFF"},
      {"hex_8000", "&H8000"},
      {"hex_10000", "&H10000"},
      {"hex_negative_percent", "&H-1%"},
      {"hex_32_bits", "&HFFFFFFFF&"},
      {"bare_octal", "&17"},
      {"octal", "&O17"},
      {"hex_alone", "&H"},
      {"ampersand_alone", "&"},
      {"hex_blank", "&H 1"},
      {"carriage_return_ampersand", "\r&H10"},
      {"subnormal", "2.5e-310"},
      {"underflow", "1e-400"},
      {"many_digits", "123456789012345678901234567890"},
      {"many_fraction_digits", "0.000000000000000000001234567890123456789e30"},
      {"high_bytes", "1\x82"
                     "5"},
  };
  SeedWriter seeds(root, "fuzz_numeric");
  for (const auto& [name, text] : texts) {
    seeds.Write(name, text);
  }
}

// ---- Record load and screen -------------------------------------------------------------------

// The port's record and the user-name record of its robber as the tests' builder writes them.
RecordCase RecordCaseOf(int port, const test::PortFields& fields,
                        const test::UserName& robber_name) {
  test::DataFileBuilder builder;
  builder.SetPort(port, fields);
  // A negative number names no user record, so none is built or copied and the case keeps its
  // default user bytes.
  if (fields.robber >= 0) {
    builder.SetUser(fields.robber, robber_name);
  }
  const test::Bytes file = builder.Build();
  RecordCase input;
  // The fuzzer computes 1 + port_choice % 400, so port 5 is stored as 4 and comes back as 5.
  input.port_choice = static_cast<std::uint16_t>(port - 1);
  // The layout counts file positions from 1, and the iterator counts from 0, hence the subtraction
  // here and for the user record.
  const std::size_t port_start = layout::PortBase(port) - 1;
  std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(port_start), kRecordBytes,
              input.port_record.begin());
  if (fields.robber >= 0) {
    const std::size_t user_start = layout::UserBase(fields.robber) - 1;
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(user_start), kRecordBytes,
                input.user_record.begin());
  }
  return input;
}

// The common starting point of the record seeds; each variant below changes only the fields it is
// about. Robber 7 makes RecordCaseOf include a user-name record.
test::PortFields TradingPort() {
  test::PortFields fields;
  fields.name = "Alpha Base";
  fields.last_ship = "Seagull";
  fields.on_hand = {1000, 200, 30};
  fields.production = {100, 20, 3};
  fields.price_change = {-10, 25, 5};
  fields.robber = 7;
  return fields;
}

void WriteRecordSeeds(const fs::path& root) {
  SeedWriter seeds(root, "fuzz_record");
  const test::UserName blackbeard{"Blackbeard"};
  // These three seeds share their fields and robber name and differ only in port number, so any
  // difference on the screen comes from the port itself.
  seeds.Write("trading_port", EncodeRecordCase(RecordCaseOf(5, TradingPort(), blackbeard)));
  seeds.Write("no_trade_port", EncodeRecordCase(RecordCaseOf(1, TradingPort(), blackbeard)));
  seeds.Write("stardock", EncodeRecordCase(RecordCaseOf(4, TradingPort(), blackbeard)));

  test::PortFields extremes = TradingPort();
  // Both ends of the 16-bit range, and -1. The price change -32768 has no positive counterpart in
  // 16 bits, and the record fuzzer accepts it as the one negative magnitude. Port 400 is the
  // highest port that the fuzzer chooses.
  extremes.on_hand = {-32768, 32767, -1};
  extremes.price_change = {-32768, -32768, -32768};
  extremes.robber = 150;
  seeds.Write("extremes", EncodeRecordCase(RecordCaseOf(400, extremes, {"Last User"})));

  // Control bytes of the console and of terminals in the texts: ESC sequences, a C1 CSI,
  // the bell, form feed, vertical tab and the cursor moves 28 to 31.
  test::PortFields controls = TradingPort();
  // The literal is split after the 9b byte so that the digit 1 is not read as part of the hex
  // escape.
  controls.name = test::StoredText(std::string("\x1b[2J\x9b"
                                               "1m\a\f\v",
                                               9),
                                   20, '\0');
  // The length is passed explicitly because the text contains a zero byte, at which a string built
  // from the bare literal would end.
  controls.last_ship = test::StoredText(std::string("\x1c\x1d\x1e\x1f\r\n\t\x7f\x00\xff", 10));
  controls.robber = 9;
  const test::UserName terminal_title{
      test::StoredText(std::string("\x1b]0;owned\a\x1bP\x1b\\\xc2\x9b", 15), 255)};
  seeds.Write("control_bytes", EncodeRecordCase(RecordCaseOf(77, controls, terminal_title)));

  test::PortFields long_lengths = TradingPort();
  // The name is exactly 20 characters long but is given the length 255, and the ship name is empty
  // with ESC as its fill, so bytes beyond the real text would show if they were used.
  long_lengths.name = test::StoredText("TwentyCharacterName!", 255);
  long_lengths.last_ship = test::StoredText("", 0, '\x1b');
  // No robber: RecordCaseOf copies no user record, and the fuzzer lays none over the file.
  long_lengths.robber = -1;
  seeds.Write("long_lengths", EncodeRecordCase(RecordCaseOf(6, long_lengths, {})));

  RecordCase bottom = RecordCaseOf(5, TradingPort(), blackbeard);
  // A start row other than 0 makes the fake terminal answer cursor requests, here with the last
  // column of its 80.
  bottom.start_row = 25;
  bottom.start_column = 80;
  seeds.Write("cursor_at_bottom", EncodeRecordCase(bottom));

  RecordCase unknown_terminal = RecordCaseOf(5, TradingPort(), blackbeard);
  // Zero rows give a terminal size of 0 by 0, and start row 0 leaves cursor requests unanswered,
  // so the console learns neither size nor position.
  unknown_terminal.terminal_rows = 0;
  unknown_terminal.start_row = 0;
  seeds.Write("terminal_unknown", EncodeRecordCase(unknown_terminal));

  RecordCase short_file = RecordCaseOf(400, TradingPort(), blackbeard);
  // A cut smaller than the record ends the data file that many bytes after the record's start, so
  // the load meets a record that is only partly there.
  short_file.file_cut = 50;
  seeds.Write("short_file", EncodeRecordCase(short_file));
}

// ---- Line editor -------------------------------------------------------------------------------

LineEditorCase LineEditorCaseOf(std::vector<std::string> bursts, std::uint8_t start_column = 0) {
  LineEditorCase input;
  // The decoder's formulas give 2 + 23 % 39 = 25 rows and 1 + 9 % 25 = row 10. The default start
  // column 0 is reported as column 1.
  input.terminal_rows = 23; // 25 rows
  input.start_row = 9;      // row 10
  input.start_column = start_column;
  input.prompt_length = 10;
  input.bursts = std::move(bursts);
  return input;
}

void WriteLineEditorSeeds(const fs::path& root) {
  SeedWriter seeds(root, "fuzz_line_editor");
  const auto write = [&](std::string_view name, std::vector<std::string> bursts) {
    seeds.Write(name, EncodeLineEditorCase(LineEditorCaseOf(std::move(bursts))));
  };
  // An empty burst is stored as a single zero length byte and adds a silence without any keys.
  write("typed_lines", {"abc\r", "", "   \r"});
  write("overwrite_and_insert", {"ab", "\x1b[D", "X\r", "ab", "\x1b[D", "\x1b[2~", "X\r"});
  write("home_backspace", {"abc", "\x1b[H", "\x7f", "\r"});
  // The silence after the burst is what makes this ESC a key of its own; in one burst with "de" it
  // could be taken for the start of a sequence.
  write("lone_escape", {"abc", "\x1b", "de\r"});
  // Both sequences are broken by a burst boundary, one after its opening bracket and one within
  // its parameters, so the decoder has to give up on each and go on with the bytes that follow.
  write("split_sequence", {"ab\x1b[", "D", "\x1b[1;", "5D", "x\r"});
  write("word_moves", {"one two  three", "\x02\x02", "\x06", "\x1b[1;5C", "\x05\r"});
  write("tab_and_right", {"a\t", "\x1b[C", "b\tc\r"});
  write("bell_keys", {"\x1b[A\x1b[B\x1b[5~\x07\x0c", "\x1bx", "ok\r"});
  // The second burst is a lead byte without its continuation, and ff and fe occur nowhere in valid
  // UTF-8.
  write("utf8", {"caf\xc3\xa9 \xe2\x96\x91", "\xc3", "\xff\xfe\r"});
  write("controls_typed", {"\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a\r"});
  write("break", {"abc", "\x03"});
  write("break_backslash", {"abc\x1c"});
  write("ends_without_enter", {"abc"});
  // A burst's length is stored in one byte, so text of more than 255 bytes has to be spread over
  // several bursts.
  write("full_line", {std::string(200, 'x'), std::string(60, 'y') + "\r"});
  write("unknown_sequences", {"\x1b[99;99~\x1b[?1049h\x1bO", "z", "\x1b[200~paste\x1b[201~\r"});
  // Start column 80 is reported as 1 + 80 % 85 = 81, one past the right edge of the 80 columns.
  seeds.Write("start_beyond_column_80",
              EncodeLineEditorCase(LineEditorCaseOf({std::string(90, 'w') + "\r"}, 80)));
}

// ---- Whole runs
// -----------------------------------------------------------------------------------

SessionCase SessionCaseOf(int port, std::string typed) {
  SessionCase input;
  // Stored one lower than the port, as in the record cases, because the session fuzzer also adds
  // 1.
  input.port_choice = static_cast<std::uint16_t>(port - 1);
  input.on_hand = {1000, 200, 30};
  input.production = {100, 20, 3};
  input.price_change = {-10, 25, 5};
  // User 7 is one of the few that the session fuzzer's base file gives a name.
  input.robber = 7;
  // The lengths 15 and 7 are those of "Harbour of Kelp" and "Seagull", the texts the session
  // fuzzer stores, so these seeds start from undamaged names.
  input.name_length = 15;
  input.ship_name_length = 7;
  input.typed = std::move(typed);
  return input;
}

void WriteSessionSeeds(const fs::path& root) {
  SeedWriter seeds(root, "fuzz_session");
  const auto write = [&](std::string_view name, int port, std::string typed) {
    seeds.Write(name, EncodeSessionCase(SessionCaseOf(port, std::move(typed))));
  };
  // Each typed answer ends with a carriage return, and most scripts end with q so that the run
  // finishes with status 0.
  write("quit", 5, "q\r");
  write("nothing_chosen", 5, "\r\rk\r Q\rq\r");
  write("names", 5, "a\rNew Name\rc\rSea Wolf\ra\r\rc\rA name longer than twenty\rq\r");
  write("robber", 5, "d\r7\rd\r\rd\r151\rd\r1.6\rq\r");
  write("class", 5, "b\r1\rb\r9\rb\r7.6\rq\r");
  write("stock", 5, "e\r500\rh\r60\ri\r3270\rj\r2\rg\r40000\rq\r");
  write("price_changes", 5, "1\r50\r2\r100\r3\r0\r1\r12.5%\rq\r");
  write("fixed_class_ports", 2, "b\r3\r1\r50\rq\r");
  write("stardock", 4, "b\r3\r1\r50\rq\r");
  write("last_port", 400, "e\r0\rq\r");
  // Neighbouring values, such as 3270 and 3271 typed here and 32705 and 32706 on hand, put both
  // sides of a narrow step into one run, along with negative stock and production.
  SessionCase limits = SessionCaseOf(9, "e\r32760\rf\r32760\rg\r0\rh\r3270\ri\r3271\rq\r");
  limits.production = {4000, 3276, -1};
  limits.on_hand = {32705, 32706, -5};
  seeds.Write("stock_limits", EncodeSessionCase(limits));
  // Without a q the input runs out during the run, which the fuzzer accepts as an end with error
  // 62. The break seed ends by the 03 byte instead.
  write("input_ends", 5, "e\r");
  write("break", 5, "a\rab\x03");
  // Lines ended by a lone line feed and by a carriage return with line feed, where the other
  // scripts use a carriage return alone.
  write("line_feeds", 5, "e\n10\r\nq\n");

  // The edit attempts a write that the medium refuses. The fuzzer then accepts the path/file
  // access error as the status and requires the file to be unchanged.
  SessionCase read_only = SessionCaseOf(5, "e\r10\rq\r");
  read_only.medium = static_cast<std::uint8_t>(Medium::kReadOnly);
  seeds.Write("read_only", EncodeSessionCase(read_only));
  SessionCase fills_up = SessionCaseOf(5, "e\r10\ra\rLonger name\rq\r");
  fills_up.medium = static_cast<std::uint8_t>(Medium::kFillsUp);
  // A small budget followed by two edits, so that writing can run into the limit partway; the
  // fuzzer accepts the disk-full error for this medium.
  fills_up.write_budget = 5;
  seeds.Write("medium_fills_up", EncodeSessionCase(fills_up));
}

// ---- apply's input -----------------------------------------------------------------------------

void WriteApplySeeds(const fs::path& root) {
  SeedWriter seeds(root, "fuzz_apply");
  // The inputs are raw text, one JSON object to a line in the regular ones. The control characters
  // are written as JSON escapes, so the parser produces them, while invalid_utf8 holds the broken
  // bytes themselves. The last line of crlf_and_blank has no line end, and outside_16_bits uses
  // 65536 and -32769, each just past a limit.
  const std::vector<std::pair<std::string_view, std::string_view>> inputs = {
      {"empty", ""},
      {"one_edit", "{\"port\":5,\"fuel_ore_on_hand\":500}\n"},
      {"every_key",
       "{\"port\":9,\"name\":\"Ireth Haven\",\"class\":3,\"last_ship\":\"Sea Wolf\","
       "\"last_robber\":42,\"last_robber_name\":null,\"fuel_ore_on_hand\":100,"
       "\"organics_on_hand\":200,\"equipment_on_hand\":300,\"fuel_ore_production\":100,"
       "\"organics_production\":100,\"equipment_production\":100,"
       "\"fuel_ore_price_change\":10,\"organics_price_change\":20,"
       "\"equipment_price_change\":30}\n"},
      {"in_order", "{\"port\":7,\"fuel_ore_production\":3270}\n"
                   "{\"port\":7,\"fuel_ore_on_hand\":32700}\n"
                   "{\"port\":7,\"class\":8}\n"
                   "{\"port\":7,\"organics_price_change\":100}\n"},
      {"many_ports", "{\"port\":1,\"last_robber\":2}\n{\"port\":2,\"last_robber\":0}\n"
                     "{\"port\":4,\"equipment_on_hand\":0}\n{\"port\":400,\"name\":\"End\"}\n"},
      {"refusals", "{\"port\":2,\"class\":3}\n{\"port\":3,\"fuel_ore_price_change\":5}\n"
                   "{\"port\":5,\"last_robber\":1}\n{\"port\":5,\"organics_production\":3271}\n"},
      {"glyphs", "{\"port\":6,\"name\":\"\u00c7\u00fc\u2591\u2593\u03b1\u00a0\u2302\"}\n"
                 "{\"port\":6,\"last_ship\":\"caf\u00e9 \u263a\"}\n"},
      {"read_only_keys", "{\"port\":5,\"last_robber_name\":\"Kidd\"}\n"},
      {"malformed", "{\"port\":5,\"name\":}\n{\"port\":5}\n[1,2]\n\"text\"\n"},
      {"wrong_types", "{\"port\":\"5\",\"class\":3.5,\"name\":7,\"last_robber\":true}\n"},
      {"duplicate_key", "{\"port\":5,\"class\":3,\"class\":4}\n"},
      {"outside_16_bits", "{\"port\":5,\"fuel_ore_on_hand\":65536}\n"
                          "{\"port\":-32769,\"class\":1}\n"},
      {"unknown_key", "{\"port\":5,\"credits\":5}\n"},
      {"bad_ports", "{\"port\":0,\"class\":1}\n{\"port\":401,\"class\":1}\n"},
      {"invalid_utf8", "{\"port\":5,\"name\":\"\xc3\x28\xff\"}\n"},
      {"crlf_and_blank", "{\"port\":5,\"class\":2}\r\n\r\n{\"port\":6,\"class\":2}"},
      {"long_name", "{\"port\":5,\"name\":\"A name longer than twenty\"}\n"},
      {"controls", "{\"port\":5,\"name\":\"\\u001b[2J\\u0000\\u007f\"}\n"},
  };
  for (const auto& [name, text] : inputs) {
    seeds.Write(name, text);
  }
}

} // namespace

} // namespace dockward::fuzzing

int main(int argc, char** argv) {
  constexpr dockward::tool::ToolUsage kUsage{
      "make_seeds",
      "usage: make_seeds DIR\n  writes the seed corpus of every fuzzer to DIR/<fuzzer>/\n", 1, 1};
  // A returned status ends the program here, before anything is written; argv[1] is read only once
  // the command line has been accepted.
  if (const auto status = dockward::tool::CheckCommandLine(kUsage, argc, argv)) {
    return *status;
  }
  const std::filesystem::path root(argv[1]);
  // The order of these calls is free, since each one fills a directory of its own and shares
  // nothing but the root.
  dockward::fuzzing::WriteNumericSeeds(root);
  dockward::fuzzing::WriteRecordSeeds(root);
  dockward::fuzzing::WriteLineEditorSeeds(root);
  dockward::fuzzing::WriteSessionSeeds(root);
  dockward::fuzzing::WriteApplySeeds(root);
  return 0;
}

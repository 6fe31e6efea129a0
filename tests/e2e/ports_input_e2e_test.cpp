// What dockward-ports reads and how its messages quote it: line ends and bytes as they are on
// every machine, a bounded line and memory whatever the input, values cut and escaped in
// messages.

#include "datafile_builder/data_file_builder.h"
#include "datafile_builder/data_file_layout.h"
#include "e2e/ports_fixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dockward::test {
namespace {

constexpr int kDataRefused = 65;
constexpr int kInputMissing = 66;
constexpr std::size_t kLongestLine = 65536;

// Under the address sanitizer, freed memory is held back to catch its use, so a run's size
// says nothing of what the program keeps.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryTells = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMemoryTells = false;
#else
constexpr bool kMemoryTells = true;
#endif
#else
constexpr bool kMemoryTells = true;
#endif

// A run that held little more memory than one of a single line.
void ExpectFlatMemory(const ProgramRun& run, const ProgramRun& small) {
  constexpr long kSlackKiB = 4096;
  if (kMemoryTells) {
    EXPECT_LT(run.max_resident_kib, small.max_resident_kib + kSlackKiB);
  }
}

class InputPortsE2eTest : public PortsE2eTest {
protected:
  void SetUp() override {
    PortFields port = OpenPort();
    port.on_hand = {0, 600, 700};
    file_.SetPort(5, port);
    WriteDataFile(file_);
    before_ = DataFileBytes();
  }

  std::size_t Position(layout::Stretch field) const { return layout::PortBase(5) + field.offset; }
  Bytes WithOrganicsOnHand(std::int16_t amount) const {
    Bytes expected = before_;
    PutInt16At(expected, Position(layout::kOnHand[1]), amount);
    return expected;
  }

  DataFileBuilder file_;
  Bytes before_;
};

TEST_F(InputPortsE2eTest, ALastLineWithoutALineEndIsTaken) {
  const ProgramRun run = Ports({"apply"}, "{\"port\":5,\"organics_on_hand\":50}");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(DataFileBytes(), WithOrganicsOnHand(50));
}

// Lines end in CR LF as a Windows editor saves them, blank ones among them; each keeps its
// number.
TEST_F(InputPortsE2eTest, CarriageReturnsAndBlankLinesKeepTheLineNumbers) {
  const std::string lines = "\r\n{\"port\":5,\"organics_on_hand\":50}\r\n\r\n \r\n";
  const ProgramRun refused = Ports({"apply"}, lines + "{\"port\":5,\"equipment_on_hand\":-1}\r\n");
  EXPECT_EQ(refused.status, kDataRefused);
  EXPECT_TRUE(refused.err.starts_with("dockward-ports: line 5, port 5: equipment_on_hand -1 "))
      << refused.err;
  EXPECT_EQ(DataFileBytes(), before_);
  const ProgramRun run = Ports({"apply"}, lines);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(DataFileBytes(), WithOrganicsOnHand(50));
}

// The byte that ends a text stream on Windows is a byte like any other, there too.
TEST_F(InputPortsE2eTest, ByteOneAEndsNothing) {
  const ProgramRun run = Ports({"apply"}, "{\"port\":5,\"organics_on_hand\":50}\n\x1a\n"
                                          "{\"port\":5,\"equipment_on_hand\":-1}\n");
  EXPECT_EQ(run.status, kDataRefused);
  const std::vector<std::string> said = Lines(run.err);
  ASSERT_EQ(said.size(), 3U) << run.err;
  EXPECT_TRUE(said[0].starts_with("dockward-ports: line 2: malformed JSON")) << said[0];
  EXPECT_TRUE(said[1].starts_with("dockward-ports: line 3, port 5: equipment_on_hand -1"))
      << said[1];
  EXPECT_EQ(DataFileBytes(), before_);
}

TEST_F(InputPortsE2eTest, ReadsAFileNamedBeyondAscii) {
  std::ofstream(std::filesystem::u8path(dir_.File("prod\u00e9.jsonl")))
      << "{\"port\":5,\"organics_on_hand\":50}\n";
  const ProgramRun run = Ports({"apply", "prod\u00e9.jsonl"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(DataFileBytes(), WithOrganicsOnHand(50));
}

TEST_F(InputPortsE2eTest, AnInputThatCantBeReadIs66) {
  std::filesystem::create_directory(dir_.File("lines"));
  for (const std::string name : {"lines", "missing.jsonl"}) {
    SCOPED_TRACE(name);
    const ProgramRun run = Ports({"apply", name});
    EXPECT_EQ(run.status, kInputMissing);
    EXPECT_TRUE(run.err.starts_with("dockward-ports: apply: " + name + ": ")) << run.err;
    EXPECT_EQ(DataFileBytes(), before_);
  }
}

// Results end their lines as on Linux on every machine: a line feed alone.
TEST_F(InputPortsE2eTest, OutputLinesEndInALineFeed) {
  const ProgramRun shown = Ports({"show", "5"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.out_bytes, shown.out);
  const ProgramRun changed = Ports({"set", "5", "organics_on_hand=50", "-v"});
  ASSERT_EQ(changed.status, 0) << changed.err;
  EXPECT_EQ(changed.out_bytes, "5\torganics_on_hand\t600\t50\n");
}

// A line may be 64 KiB long, and one byte more is refused as soon as it is read, whatever
// follows.
TEST_F(InputPortsE2eTest, ALineLongerThan64KiBIsRefused) {
  const std::string start = "{\"port\":5,\"organics_on_hand\":50";
  const std::string longest = start + std::string(kLongestLine - start.size() - 1, ' ') + "}";
  const ProgramRun run = Ports({"apply"}, "\n" + longest + "\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(DataFileBytes(), WithOrganicsOnHand(50));

  WriteFileBytes(DataFilePath(), before_);
  for (const std::string& end :
       {std::string("  }\n"), std::string("  "), std::string(3 * kLongestLine, ' ')}) {
    SCOPED_TRACE(end.size());
    const ProgramRun longer = Ports({"apply"}, "\n" + longest.substr(0, longest.size() - 1) + end);
    EXPECT_EQ(longer.status, kDataRefused);
    EXPECT_EQ(longer.err,
              "dockward-ports: apply: line 2 is longer than 65536 bytes, nothing written\n");
    EXPECT_EQ(DataFileBytes(), before_);
  }
}

// An input without line ends and without end: refused at once, in the memory of a small one.
TEST_F(InputPortsE2eTest, AnEndlessLineIsRefusedInFlatMemory) {
  const ProgramRun small = Ports({"apply"}, "{\"port\":5,\"organics_on_hand\":50}\n");
  ASSERT_EQ(small.status, 0) << small.err;
  // From a file, so that this process holds none of it when it starts the program.
  std::ofstream(dir_.File("zeros"), std::ios::binary)
      << std::string(std::size_t{8} * 1024 * 1024, '\0');
  const ProgramRun zeros = Ports({"apply", "zeros"});
  EXPECT_EQ(zeros.status, kDataRefused);
  EXPECT_EQ(zeros.err,
            "dockward-ports: apply: line 1 is longer than 65536 bytes, nothing written\n");
  for (const std::string device : {"/dev/zero", "/dev/full"}) {
    if (!std::filesystem::exists(device)) {
      continue;
    }
    SCOPED_TRACE(device);
    const ProgramRun endless = Ports({"apply", device});
    EXPECT_EQ(endless.status, kDataRefused);
    ExpectFlatMemory(endless, small);
  }
  ExpectFlatMemory(zeros, small);
  EXPECT_EQ(DataFileBytes(), WithOrganicsOnHand(50));
}

// Many lines for the same ports: what the run holds is the last wanted value of each field.
TEST_F(InputPortsE2eTest, ManyLinesAreHeldInFlatMemory) {
  for (int port = 6; port <= 400; ++port) {
    file_.SetPort(port, OpenPort());
  }
  WriteDataFile(file_);
  const Bytes before = DataFileBytes();
  const ProgramRun small = Ports({"apply"}, "{\"port\":5,\"organics_on_hand\":50}\n");
  ASSERT_EQ(small.status, 0) << small.err;
  WriteFileBytes(DataFilePath(), before);
  {
    std::ofstream lines(dir_.File("lines"), std::ios::binary);
    for (int i = 0; i < 100000; ++i) {
      lines << "{\"port\":" << 1 + i % 400 << ",\"last_ship\":\"Ship " << i << "\"}\n";
    }
    for (int port = 1; port <= 400; ++port) {
      lines << "{\"port\":" << port << ",\"last_ship\":\"Star Runner\"}\n";
    }
  }
  const ProgramRun many = Ports({"apply", "-v", "lines"});
  ASSERT_EQ(many.status, 0) << many.err;
  ExpectFlatMemory(many, small);
  // The ports that hold no name of their own yet; the others end as they began.
  const std::vector<std::string> changes = Lines(many.out);
  ASSERT_EQ(changes.size(), 4U) << many.out;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    EXPECT_TRUE(changes[i].starts_with(std::to_string(i + 1) + "\tlast_ship\t")) << changes[i];
    EXPECT_TRUE(changes[i].ends_with("\t\"Star Runner\"")) << changes[i];
  }
}

// A message quotes 80 characters of a value at most, then "...", the characters beyond ASCII
// as they are, and escapes those that would turn the direction or break the line.
TEST_F(InputPortsE2eTest, MessagesCutValuesAndEscapeWhatWouldMisleadTheReader) {
  const std::string long_name(60000, 'A');
  const std::string quoted = "\"" + std::string(80, 'A') + "\"...";
  const ProgramRun applied = Ports({"apply"}, "{\"port\":5,\"name\":\"" + long_name + "\"}\n");
  EXPECT_EQ(applied.status, kDataRefused);
  EXPECT_EQ(Lines(applied.err).at(0),
            "dockward-ports: line 1, port 5: name " + quoted + " is not 1 to 20 characters long");
  // As long as a Windows command line can hold.
  const ProgramRun set = Ports({"set", "5", "name=" + std::string(30000, 'A')});
  EXPECT_EQ(set.status, kDataRefused);
  EXPECT_EQ(Lines(set.err).at(0),
            "dockward-ports: port 5: name " + quoted + " is not 1 to 20 characters long");
  const ProgramRun number =
      Ports({"apply"}, "{\"port\":5,\"organics_on_hand\":" + std::string(1000, '9') + "}\n");
  EXPECT_EQ(Lines(number.err).at(0), "dockward-ports: line 1: malformed JSON at column 1029: "
                                     "[json.exception.out_of_range.406] number overflow parsing '" +
                                         std::string(80, '9') + "...");
  const ProgramRun token = Ports({"apply"}, "{\"port\":5,\"name\":\"" + long_name);
  EXPECT_EQ(Lines(token.err).at(0),
            "dockward-ports: line 1: malformed JSON at column 60019: syntax error while parsing "
            "value - invalid string: missing closing quote; last read: '\"" +
                std::string(79, 'A') + "...");

  const std::string beyond_ascii = "Caf\u00e9 \u00c9toile du Nord, grand";
  const ProgramRun named =
      Ports({"apply"}, "{\"port\":5,\"name\":\"" + beyond_ascii + "\\u2028\\u202e\\u2066\"}\n");
  EXPECT_EQ(Lines(named.err).at(0),
            "dockward-ports: line 1, port 5: name \"" + beyond_ascii +
                "\\xe2\\x80\\xa8\\xe2\\x80\\xae\\xe2\\x81\\xa6\" holds U+2028, which is none of "
                "the characters 32 to 255 of code page 437 but 127, and \u263a \u2666 \u263c "
                "\u25ba \u25c4 \u203c \u25ac \u21a8 \u2191 \u2193 \u2192 that dockward can type");
  const ProgramRun typed = Ports({"set", "5", "name=" + beyond_ascii});
  EXPECT_EQ(Lines(typed.err).at(0),
            "dockward-ports: port 5: name \"" + beyond_ascii + "\" is not 1 to 20 characters long");
  EXPECT_EQ(DataFileBytes(), before_);
}

// A number beyond 64 bits, which the JSON reader holds apart from the integers, is no 0.
TEST_F(InputPortsE2eTest, ANumberBeyond64BitsIsNoValueTheFieldHolds) {
  const ProgramRun run =
      Ports({"apply"}, "{\"port\":5,\"fuel_ore_on_hand\":99999999999999999999}\n");
  EXPECT_EQ(run.status, kDataRefused);
  EXPECT_EQ(Lines(run.err).at(0), "dockward-ports: line 1, port 5: fuel_ore_on_hand "
                                  "99999999999999999999 is outside 16 bits");
}

} // namespace
} // namespace dockward::test

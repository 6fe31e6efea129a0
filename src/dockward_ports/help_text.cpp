/*
 * Holds the texts for --help and --version, and has the compiler compare the field lists in them
 * with the field table. HelpText picks a text from kHelpTexts by subcommand. ListsInOrder cuts a
 * list out of a text, while kFieldNames and kShownKeys derive the expected words from
 * kWritableFields. A field that is added, renamed or moved in the table therefore stops the build
 * until the help of show and set follows.
 */
#include "dockward_ports/help_text.h"

#include "datafile/writable_fields.h"
#include "dockward_ports/shown_values.h"

#include <array>
#include <span>
#include <utility>

namespace dockward::ports {

namespace {

// No static_assert reads this text, so its subcommands and exit statuses have to be kept in step
// by hand.
constexpr std::string_view kProgramHelp =
    R"(Usage: dockward-ports SUBCOMMAND [OPTION]... [ARGUMENT]...
Show, check and change the port records of cxdata.dat in the current directory,
with the rules of dockward's own edits.

Subcommands:
  show PORTS [--json]        show the ports as a table, or as JSON Lines
  check [PORTS]              list the stored values that dockward would refuse
  set PORT FIELD=VALUE...    change fields of one port
  apply [FILE]               change fields as JSON Lines, from FILE or stdin

PORTS is all, a port N, a range N-M, or a comma-separated list of these
(1-3,17,200-210); ports are 1 to 400.

Options:
      --help       show this help, or a subcommand's, and exit
      --version    show the version and exit

Exit status: 0 done, 1 check found something, 64 wrong command line,
65 input refused or malformed (nothing written), 66 apply's FILE unreadable,
70 internal error, 74 standard output unwritable; a failure of the data file
gives dockward's error number (53 not found, 75 access refused, ...). set and
apply write all their fields or none, through the journal cxdata.dat-journal;
after a crash, any command puts back what a cut-short run began.

'dockward-ports SUBCOMMAND --help' describes one subcommand.
)";

// The sentence from "with the keys" to its period is also input to ListsInOrder: another word or
// an earlier period inside it breaks the build.
constexpr std::string_view kShowHelp =
    R"(Usage: dockward-ports show PORTS [--json]
Show the ports as the record screen of dockward shows them: a table, one port
a line under a header, or with --json one JSON object a line, in port order,
with the keys port, name, class, last_ship, last_robber, last_robber_name,
fuel_ore_on_hand, organics_on_hand, equipment_on_hand, fuel_ore_production,
organics_production, equipment_production, fuel_ore_price_change,
organics_price_change and equipment_price_change.

PORTS is all, a port N, a range N-M, or a comma-separated list of these.

Options:
      --json       write JSON Lines, as apply reads them
      --help       show this help and exit
)";

constexpr std::string_view kCheckHelp =
    R"(Usage: dockward-ports check [PORTS]
List every stored value that dockward's editor would refuse to write, a name
whose length byte is above 20 and a stored class that disagrees with the class
the price changes give, one line each, then a line with the count. PORTS is
all by default. Reads only.

Exit status: 0 when nothing is found, 1 when something is.

Options:
      --help       show this help and exit
)";

// The list after "FIELD is one of" is checked in the same way. It has 13 names against show's 15
// keys, because port is an operand here and last_robber_name is never written.
constexpr std::string_view kSetHelp =
    R"(Usage: dockward-ports set PORT FIELD=VALUE... [--dry-run] [-v]
Change fields of one port. The assignments are the port's wanted state, the
later of a field's over the earlier; each is checked by the rule of dockward's
edit of that field against the record as all of them leave it, also when the
value is the one shown. Only when every one is accepted are the bytes that
differ written.

FIELD is one of name, class, last_ship, last_robber, fuel_ore_on_hand,
organics_on_hand, equipment_on_hand, fuel_ore_production, organics_production,
equipment_production, fuel_ore_price_change, organics_price_change,
equipment_price_change. A number is a plain integer; a name is 1 to 20
characters that dockward can type; last_robber= or 0 sets nobody.

Options:
      --dry-run    print what would change, write nothing
  -v, --verbose    print each change once written, then a summary
      --help       show this help and exit

A change is printed as PORT FIELD OLD NEW, tab-separated, names in JSON.
)";

constexpr std::string_view kApplyHelp =
    R"(Usage: dockward-ports apply [FILE] [--dry-run] [-v]
Change fields as JSON Lines, as show --json writes them, from FILE or from
standard input when FILE is - or missing. Each object has port and any of the
other keys; the lines of a port are its wanted state, the later value of a key
over the earlier, checked as a whole with the rules of set. A value equal to
the one shown changes nothing; last_robber_name is shown, never written. When
any value is refused, each is reported and nothing is written. A line may be
at most 64 KiB long.

Options:
      --dry-run    print what would change, write nothing
  -v, --verbose    print each change once written, then a summary
      --help       show this help and exit

A change is printed as PORT FIELD OLD NEW, tab-separated, names in JSON.
)";

// The help's lists of fields are written out for the reader; the compiler holds them to the
// table: its names, and for show the keys of its JSON, in the order of the record screen.
constexpr bool ListsInOrder(std::string_view text, std::string_view intro,
                            std::span<const std::string_view> names) {
  // A text without the intro fails the check, so rewording that phrase can't switch the check off
  // unnoticed.
  const std::size_t start = text.find(intro);
  if (start == std::string_view::npos) {
    return false;
  }
  std::string_view list = text.substr(start + intro.size());
  // The list ends at the first period; without one it runs to the end of the text.
  list = list.substr(0, list.find('.'));
  std::size_t matched = 0;
  while (!list.empty()) {
    // Each separator ends a word, so a comma and the space after it leave an empty word between
    // them. "port, name" gives "port", "" and "name", and the empty one is skipped below.
    const std::size_t end = list.find_first_of(" ,\n");
    const std::string_view word = list.substr(0, end);
    // The last word has no separator after it. npos + 1 would wrap to 0 and give the same list
    // again without end, so the list is emptied explicitly.
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    if (word.empty() || word == "and") {
      continue;
    }
    // The count is tested first, so a word too many is rejected before names is indexed past its
    // end.
    if (matched == names.size() || word != names[matched]) {
      return false;
    }
    ++matched;
  }
  // Catches a list that stops early: its words all matched, but names are left over.
  return matched == names.size();
}

// Takes the names in table order, which is the order set's help must use.
constexpr auto kFieldNames = [] {
  std::array<std::string_view, kWritableFields.size()> names{};
  std::ranges::transform(kWritableFields, names.begin(), &WritableField::name);
  return names;
}();

// One slot for port, one for each writable field and one for each field shown with a user's name:
// 1 + 13 + 1 = 15. Too few slots would fail to compile, as the write past the end happens in a
// constant expression; a slot too many would stay empty and match no word in the help.
constexpr auto kShownKeys = [] {
  std::array<std::string_view, 1 + kWritableFields.size() + kUserNameFieldCount> keys{};
  auto key = keys.begin();
  *key++ = kPortKey;
  for (const WritableField& field : kWritableFields) {
    *key++ = field.name;
    // The name's key comes directly after the field that holds the user, so last_robber_name
    // follows last_robber.
    if (field.shown == ShownAs::kNameOfUser) {
      *key++ = kRobberNameKey;
    }
  }
  return keys;
}();

static_assert(ListsInOrder(kShowHelp, "with the keys ", kShownKeys),
              "show's help lists other keys than show --json writes");
static_assert(ListsInOrder(kSetHelp, "FIELD is one of ", kFieldNames),
              "set's help lists other fields than the table");

// The size is written out, so a sixth text needs the 5 raised too.
constexpr std::array<std::pair<Subcommand, std::string_view>, 5> kHelpTexts = {{
    {Subcommand::kNone, kProgramHelp},
    {Subcommand::kShow, kShowHelp},
    {Subcommand::kCheck, kCheckHelp},
    {Subcommand::kSet, kSetHelp},
    {Subcommand::kApply, kApplyHelp},
}};

} // namespace

std::string_view HelpText(Subcommand subcommand) {
  for (const auto& [entry, text] : kHelpTexts) {
    if (entry == subcommand) {
      return text;
    }
  }
  // A subcommand with no entry in the table gets the program's usage.
  return kProgramHelp;
}

std::string_view VersionText() {
  // The pieces are joined at compile time, which needs DOCKWARD_VERSION to be a string literal.
  // The returned view then stays valid for the whole run.
  return "dockward-ports " DOCKWARD_VERSION "\n"
         "Copyright (C) The DOCKWARD developers.\n"
         "License MIT: <https://opensource.org/licenses/MIT>.\n";
}

} // namespace dockward::ports

/*
 * Prints the chosen ports, either as a table for people or as JSON Lines. RunShow parses the
 * operand, opens the data file and asks one PortBook for each port; the lines gather in one string
 * that is written at the end. TableHeader and AppendTableLine walk the same WritableFields() with
 * the same test on column, and this alone keeps headings and numbers aligned. The definition at
 * the bottom ties the run, the help and the operand limits together.
 */
#include "datafile/fields.h"
#include "dockward_ports/commands/help_field_lists.h"
#include "dockward_ports/commands/subcommand_definition.h"
#include "dockward_ports/output/exit_status.h"
#include "dockward_ports/script_format/names.h"
#include "dockward_ports/script_format/port_book.h"
#include "dockward_ports/script_format/port_list.h"
#include "dockward_ports/script_format/shown_values.h"

#include <array>
#include <string>

namespace dockward::ports {

namespace {

// Both paddings subtract from this in unsigned arithmetic, so nothing longer than 20 characters
// may reach them. NAME takes 4, so 16 spaces follow it in the header.
constexpr std::size_t kNameColumns = 20;

// The port, its class and its name lead every line; the fields with a column follow, each as
// wide as its heading, in the order of the record screen.
std::string TableHeader() {
  std::string header = "PORT CL NAME";
  header.append(kNameColumns - std::string_view("NAME").size(), ' ');
  for (const WritableField& field : WritableFields()) {
    if (!field.column.empty()) {
      header += ' ';
      header += field.column;
    }
  }
  return header + '\n';
}

template <typename... Values>
void AppendNumber(std::string& out, const char* format, Values... values) {
  // The formatted text must fit in 15 characters: snprintf returns the full length even when it
  // cuts the text, and that length is what gets appended.
  char text[16];
  const int length = std::snprintf(text, sizeof text, format, values...);
  out.append(text, static_cast<std::size_t>(length));
}

// One line of the table for people, within 80 columns: the name as the console shows it.
void AppendTableLine(std::string& out, std::int16_t port, const PortState& state) {
  const PortRecord& record = state.record;
  AppendNumber(out, "%4d", port);
  AppendNumber(out, " %2d ", record.port_class);
  const std::string name = NameOnScreen(TextIn(state.changed, port_fields::kPortName));
  out += name;
  // Counts characters, not bytes: a name of 5 characters gets 15 spaces however many bytes it
  // takes.
  out.append(kNameColumns - CharacterCount(name), ' ');
  for (const WritableField& field : WritableFields()) {
    if (!field.column.empty()) {
      // The heading's length is the number's least width, so numbers end under the last letter of
      // their heading. A field with a column must hold a value here, as the result is
      // dereferenced.
      AppendNumber(out, " %*d", static_cast<int>(field.column.size()), *field.held(field, record));
    }
  }
  out += '\n';
}

int RunShow(FileSystem&, DataFileAccess& data_file, const CommandLine& line,
            const Outputs& outputs) {
  // Parsed before the data file is opened, as SubcommandRun asks. The operand exists because
  // kNeededOperands has an entry for it.
  const std::vector<std::int16_t> ports = ParsePortList(line.operands[0]);
  PortBook book(data_file.Open().File());
  std::string out;
  if (!line.json) {
    out += TableHeader();
  }
  for (const std::int16_t port : ports) {
    const PortState& state = book.Port(port);
    if (line.json) {
      AppendShownRecord(out, port, state.changed, state.record,
                        book.RobberName(state.record.robber));
    } else {
      AppendTableLine(out, port, state);
    }
  }
  outputs.out->Write(out);
  return kSuccess;
}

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

// The quoted phrase marks where the list begins, so it must stay word for word in the help.
static_assert(ListsInOrder(kShowHelp, "with the keys ", kShownKeys),
              "show's help lists other keys than show --json writes");

constexpr std::array<std::string_view, 1> kNeededOperands = {"no PORTS given"};

} // namespace

constexpr SubcommandDefinition kShowSubcommand = {
    .subcommand = Subcommand::kShow,
    .name = "show",
    .synopsis = "PORTS [--json]",
    .summary = "show the ports as a table, or as JSON Lines",
    .needed_operands = kNeededOperands,
    .most_operands = 1,
    .options = {Option::kJson},
    .help = {kShowHelp},
    .data_file = DataFileUse::kReads,
    .run = RunShow,
};

} // namespace dockward::ports

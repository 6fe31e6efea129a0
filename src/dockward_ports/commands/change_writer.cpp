#include "dockward_ports/commands/change_writer.h"

#include "datafile/fields.h"
#include "datafile/writable_fields.h"
#include "dockward_ports/commands/undo_file.h"
#include "dockward_ports/output/counted.h"
#include "dockward_ports/output/exit_status.h"
#include "dockward_ports/output/problem_report.h"
#include "dockward_ports/script_format/shown_values.h"
#include "dockward_ports/transaction/journaled_write.h"
#include "services/error.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

namespace dockward::ports {

namespace {

std::span<const std::uint8_t> FieldBytes(const PortBytes& bytes, FieldSpot spot) {
  return std::span(bytes).subspan(static_cast<std::size_t>(spot.offset), spot.width);
}

bool Differs(const PortState& state, FieldSpot spot) {
  const auto stored = FieldBytes(state.stored, spot);
  const auto changed = FieldBytes(state.changed, spot);
  return !std::equal(stored.begin(), stored.end(), changed.begin());
}

bool AnyChange(const PortBook& book) {
  return std::any_of(book.Ports().begin(), book.Ports().end(),
                     [](const auto& entry) { return entry.second.stored != entry.second.changed; });
}

// The lines of the port's changes, as the keys of show --json give them. The signs that a class
// sets show in the class.
std::string ChangeLines(std::int16_t port, const PortState& state) {
  PortRecord stored_record;
  DecodePortRecord(port, state.stored, stored_record);
  std::string lines;
  for (const WritableField& field : WritableFields()) {
    const nlohmann::json old_value = ShownValue(field, state.stored, stored_record);
    const nlohmann::json new_value = ShownValue(field, state.changed, state.record);
    // The class's change stands also for the stored class, which nothing shows.
    const bool stored_class_changed =
        Writes(field, port_fields::kStoredClass) && Differs(state, port_fields::kStoredClass);
    if (old_value != new_value || stored_class_changed) {
      lines += std::to_string(port) + "\t" + std::string(field.name) + "\t" + old_value.dump() +
               "\t" + new_value.dump() + "\n";
    }
  }
  return lines;
}

// Every port the run has read, read again under the lock and checked again.
void RecheckEveryPort(PortBook& book, const PortRecheck& recheck, ScriptOutput* err) {
  std::vector<std::int16_t> ports;
  for (const auto& entry : book.Ports()) {
    ports.push_back(entry.first);
  }
  std::size_t refused = 0;
  for (const std::int16_t port : ports) {
    book.Reload(port);
    if (const std::optional<std::string> refusal = recheck(port)) {
      ReportProblem(err, *refusal);
      ++refused;
    }
  }
  if (refused != 0) {
    RaiseError(kDataRefused, book.File().name + " changed while dockward-ports ran, and " +
                                 Counted(refused, "port", "ports") +
                                 " no longer passes; nothing written");
  }
}

std::vector<FieldWrite> FieldWritesOf(const PortBook& book) {
  std::vector<FieldWrite> writes;
  for (const auto& [port, state] : book.Ports()) {
    for (const FieldSpot spot : kWrittenFieldSpots) {
      if (Differs(state, spot)) {
        const auto old_bytes = FieldBytes(state.stored, spot);
        const auto new_bytes = FieldBytes(state.changed, spot);
        writes.push_back({PortRecordBase(port) + spot.offset,
                          std::vector<std::uint8_t>(old_bytes.begin(), old_bytes.end()),
                          std::vector<std::uint8_t>(new_bytes.begin(), new_bytes.end())});
      }
    }
  }
  return writes;
}

// The whole record of every port with a field to write, as the checks read it.
std::vector<ReadBytes> RecordsWritten(const PortBook& book) {
  std::vector<ReadBytes> read;
  for (const auto& [port, state] : book.Ports()) {
    if (state.stored != state.changed) {
      read.push_back({PortRecordBase(port),
                      std::vector<std::uint8_t>(state.stored.begin(), state.stored.end())});
    }
  }
  return read;
}

// The lines of the changes and the summary, once everything is written. Output that fails
// then says so, but that the changes are in the file.
void TellChanges(const PortBook& book, const Outputs& outputs, const WriteMode& mode) {
  if (!mode.dry_run && !mode.verbose) {
    return;
  }
  std::string lines;
  std::size_t ports = 0;
  for (const auto& [port, state] : book.Ports()) {
    const std::string port_lines = ChangeLines(port, state);
    lines += port_lines;
    if (!port_lines.empty()) {
      ++ports;
    }
  }
  outputs.out->Write(lines);
  const int cause = outputs.out->Flush();
  const bool failed = cause != 0;
  const bool reader_gone = failed && outputs.streams->IsReaderGone(cause);
  if (mode.verbose) {
    const auto fields = static_cast<std::size_t>(std::count(lines.begin(), lines.end(), '\n'));
    const std::string summary = std::string(mode.tally) + ", " + Counted(ports, "port", "ports") +
                                ", " + Counted(fields, "field", "fields") + " " +
                                (mode.dry_run ? "to write" : "written");
    ReportSummary(outputs.err, summary);
  }
  if (failed && !mode.dry_run) {
    RaiseError(reader_gone ? kReaderGone : kOutputFailed,
               std::string("standard output: ") +
                   (reader_gone ? "its reader went away" : "write error") +
                   "; every change was written");
  }
}

void WriteUndo(PortBook& book, const WriteMode& mode) {
  if (!mode.undo_file.empty()) {
    WriteUndoFile(*book.File().files, mode.subcommand, std::string(mode.undo_file), book);
  }
}

} // namespace

void WriteChanges(PortBook& book, const Outputs& outputs, const WriteMode& mode,
                  const PortRecheck& recheck) {
  if (mode.dry_run || !AnyChange(book)) {
    WriteUndo(book, mode);
    TellChanges(book, outputs, mode);
    return;
  }
  // Asked for under the lock, and again where another program wrote meanwhile: every port read
  // again, checked again, and its changes and undo lines made from the records as they stand.
  const PlanWrites plan = [&] {
    RecheckEveryPort(book, recheck, outputs.err);
    WritePlan planned{FieldWritesOf(book), RecordsWritten(book), {}, std::string(mode.undo_file)};
    if (!mode.undo_file.empty()) {
      planned.write_undo_file = [&] { WriteUndo(book, mode); };
    }
    return planned;
  };
  WriteTransaction(book.File(), plan, outputs.err);
  TellChanges(book, outputs, mode);
}

} // namespace dockward::ports

#pragma once

// The command prompt, the dispatch of a command to its edit, and the one question-and-answer
// shape that every edit uses.

#include "datafile/port_record.h"
#include "editor/session.h"

#include <optional>
#include <string>
#include <string_view>

namespace dockward {

// Prints the prompt, reads a line and gives its first character upper-cased.
std::string ReadCommandKey(Session& session);
// Runs at most one edit, or sets the quit flag for "Q".
void DispatchCommand(Session& session, const PortRecord& record, std::string_view key);

// Asks one question, with a note line for some edits, and gives the answer as typed.
std::string AskFieldValue(Session& session, std::string_view question,
                          std::optional<std::string_view> note = std::nullopt);
void ShowRefusal(Session& session, std::string_view message);

// The answer as a 16-bit integer; nothing when it is a number that no 16-bit integer holds,
// so that a slip at a prompt is refused like any answer out of range.
std::optional<std::int16_t> AnswerAsInteger(std::string_view answer);

} // namespace dockward

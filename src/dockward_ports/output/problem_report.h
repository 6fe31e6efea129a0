#pragma once

// How dockward-ports tells of a problem, gives a note and sums a run up: each one line on
// standard error, after its name.

#include "dockward_ports/output/script_output.h"

#include <string>
#include <string_view>

namespace dockward::ports {

// The problem with every byte that a terminal would act on, every character that turns the
// direction of the text or breaks the line (U+2028, U+2029, U+202A to U+202E, U+2066 to
// U+2069), and every byte that is no part of a well-formed UTF-8 character, written as \xNN:
// a problem quotes what it was given (a line of input, an argument), and that must not move
// the cursor, set colours, retitle the terminal or make the message read otherwise than it
// is.
std::string PrintableProblem(std::string_view problem);

// What is wrong: a refusal, a failure.
void ReportProblem(ScriptOutput* stream, std::string_view problem);
// What the user should know though nothing is wrong with the run: a wait, a value ignored.
void ReportNote(ScriptOutput* stream, std::string_view note);
// What a run did, as -v asks for: "apply: 400 lines, 37 ports, 112 fields written".
void ReportSummary(ScriptOutput* stream, std::string_view summary);

// A value as a message quotes it: at most its first 80 characters, then "...", so that a value
// of any size costs a message one line of a terminal.
std::string CutForMessage(std::string_view value);
// A text value as a JSON string, cut as above; anything in it that is no UTF-8 as the
// replacement character.
std::string QuotedText(std::string_view text);

// A numbered error as the messages name it: "Disk full (error 61)".
std::string NumberedErrorText(int number);

} // namespace dockward::ports

#pragma once

// How dockward-ports tells of a problem: one line on standard error, after its name.

#include <cstdio>
#include <string>
#include <string_view>

namespace dockward::ports {

// The problem with every byte that a terminal would act on, and every byte that is no part of
// a well-formed UTF-8 character, written as \xNN: a problem quotes what it was given (a line
// of input, an argument), and that must not move the cursor, set colours or retitle the
// terminal of whoever reads the message.
std::string PrintableProblem(std::string_view problem);

void ReportProblem(std::FILE* stream, std::string_view problem);

// A numbered error as the messages name it: "Disk full (error 61)".
std::string NumberedErrorText(int number);

} // namespace dockward::ports

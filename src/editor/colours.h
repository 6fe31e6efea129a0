#pragma once

// The colours of everything the program shows, by role: the record screen, the command
// prompt, the questions of the edits and the error trap's messages all take theirs from here.

namespace dockward {

// The colour numbers of the console's palette that the program sets.
namespace palette {
inline constexpr int kBlue = 1;
inline constexpr int kLightBlue = 9;
inline constexpr int kLightGreen = 10;
inline constexpr int kLightCyan = 11;
inline constexpr int kLightRed = 12;
inline constexpr int kYellow = 14;
} // namespace palette

struct ColourRoles {
  // A line of the record screen: "[", the key, "] ", the label, the " :" and the value.
  int bracket;
  int key;
  int label;
  int separator;
  int value;
  // The command prompt " Which one(A-K, 1-3, Q to Quit) ? " and the command typed after it.
  int prompt_text;
  int prompt_bracket;
  int prompt_choices;
  int command;
  // An edit's question and note, the " > " before the answer, the answer typed, a refusal.
  int question;
  int answer_mark;
  int answer;
  int refusal;
  // The error trap's messages, and the words of the usage message that stand out.
  int message;
  int message_highlight;
};

inline constexpr ColourRoles kColours = {
    .bracket = palette::kLightBlue,
    .key = palette::kYellow,
    .label = palette::kLightCyan,
    .separator = palette::kBlue,
    .value = palette::kYellow,
    .prompt_text = palette::kLightCyan,
    .prompt_bracket = palette::kLightBlue,
    .prompt_choices = palette::kYellow,
    .command = palette::kYellow,
    .question = palette::kLightGreen,
    .answer_mark = palette::kBlue,
    .answer = palette::kLightCyan,
    .refusal = palette::kLightRed,
    .message = palette::kLightRed,
    .message_highlight = palette::kYellow,
};

} // namespace dockward

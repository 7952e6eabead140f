// The viewer's help files: a small text format of its own (FORMAT.md),
// read into topics, buttons and macros, and written back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win16/types.h"

namespace win16::winhelp {

struct HelpTopic {
  LONG context = 0;
  std::string title;
  std::vector<std::string> showMacros;  // run each time the topic is shown
  std::vector<std::string> lines;
};

struct HelpButton {
  std::string label;
  std::string macro;
};

struct HelpFile {
  std::string title;
  bool hasContents = false;  // else the first topic is the contents
  LONG contents = 0;
  std::vector<std::string> openMacros;  // run when the file opens
  std::vector<HelpButton> buttons;
  std::vector<HelpTopic> topics;

  const HelpTopic* Find(LONG context) const;
  const HelpTopic* Contents() const;
};

// False with the line and the reason in error when the text is no help
// file of this format.
bool ReadHelpFile(std::string_view text, HelpFile* file, std::string* error);
std::string WriteHelpFile(const HelpFile& file);

}  // namespace win16::winhelp

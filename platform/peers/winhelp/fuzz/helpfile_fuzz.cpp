// The help-file and macro readers on any bytes: no crash, and whatever
// reads as a help file reads the same after it is written back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "help_file.h"
#include "macro.h"

using namespace win16::winhelp;

namespace {

// Accepts success and refusal alike; this call is only there to expose a crash in the parser.
void Macro(std::string_view text) {
  std::vector<MacroCall> calls;
  std::string error;
  ParseMacro(text, &calls, &error);
}

// The list sizes are compared before the loops, because these index b with the counts of a.
bool Same(const HelpFile& a, const HelpFile& b) {
  if (a.title != b.title || a.hasContents != b.hasContents || a.contents != b.contents ||
      a.openMacros != b.openMacros || a.buttons.size() != b.buttons.size() || a.topics.size() != b.topics.size())
    return false;
  for (size_t i = 0; i < a.buttons.size(); ++i)
    if (a.buttons[i].label != b.buttons[i].label || a.buttons[i].macro != b.buttons[i].macro) return false;
  for (size_t i = 0; i < a.topics.size(); ++i) {
    const HelpTopic &x = a.topics[i], &y = b.topics[i];
    if (x.context != y.context || x.title != y.title || x.showMacros != y.showMacros || x.lines != y.lines)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Macro(text);
  HelpFile file;
  std::string error;
  // Input that is refused is a normal result and ends the run here. Only an accepted file goes on
  // to the macro and round-trip checks.
  if (!ReadHelpFile(text, &file, &error)) return 0;
  for (const std::string& m : file.openMacros) Macro(m);
  for (const HelpButton& b : file.buttons) Macro(b.macro);
  for (const HelpTopic& t : file.topics)
    for (const std::string& m : t.showMacros) Macro(m);
  HelpFile again;
  // What the writer makes must be accepted by the reader and give equal fields. Aborting is what
  // makes a mismatch count as a finding for the fuzzer.
  if (!ReadHelpFile(WriteHelpFile(file), &again, &error) || !Same(file, again)) std::abort();
  return 0;
}

// Help macros: calls such as JumpContext(101) or
// PrintContextNums(hwndApp, qchPath, "Avsnitt", "101, 102", 3, 100),
// separated by semicolons.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win16/types.h"

namespace win16::winhelp {

struct MacroArg {
  enum class Kind { String, Number, Variable };
  Kind kind = Kind::Number;
  std::string text;  // the string, or the variable's name
  LONG number = 0;
};

struct MacroCall {
  std::string name;
  std::vector<MacroArg> args;
};

// False with the reason in error when the text is no list of calls.
bool ParseMacro(std::string_view text, std::vector<MacroCall>* calls, std::string* error);

}  // namespace win16::winhelp

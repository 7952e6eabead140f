// The command language of Program Manager's DDE executes: one or more
// "[name(arg,arg,...)]" in a row, blanks allowed between the parts. An
// argument in double quotes holds everything up to the closing quote,
// so ",", ")" and "]" can stand in it; an argument without quotes runs to
// the next "," or ")" and loses its surrounding blanks.
#pragma once

#include <string>
#include <vector>

namespace win16::progman {

struct Command {
  std::string name;  // lower case
  std::vector<std::string> args;
};

// The commands of an execute text; false when the text is not made of
// well-formed commands (then none of them is carried out).
bool ParseCommands(const std::string& text, std::vector<Command>* commands);

}  // namespace win16::progman

// Calls of library routines with the argument types a help file
// registered for them ("RegisterRoutine"): u WORD, i 16-bit signed, U DWORD,
// I LONG, S a far string.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win16.h"

namespace win16::winhelp {

bool ValidArgumentTypes(std::string_view types);

// True when the native signature of a routine's entry takes exactly these
// types; the result may be any integer, a string or nothing.
bool SignatureFits(const char* signature, std::string_view types);

struct RoutineArg {
  LONG number = 0;
  std::string text;  // for S
};

// The routine's result is not used. False with the reason when the
// routine's entry does not take these types.
bool CallRoutine(FARPROC routine, std::string_view types, std::vector<RoutineArg>& args,
                 std::string* error);

}  // namespace win16::winhelp

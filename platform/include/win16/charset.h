// Windows-1252, the code page of the session's strings.
#pragma once

#include <string>

namespace win16::charset {

char AnsiUpperChar(char c);  // å -> Å, ÿ -> Ÿ, like AnsiUpper
char AnsiLowerChar(char c);
std::string AnsiUpperString(const std::string& s);
std::string AnsiLowerString(const std::string& s);
bool IsAnsiAlpha(char c);
bool IsAnsiUpper(char c);
bool IsAnsiLower(char c);

// Host text is UTF-8; characters Windows-1252 lacks become '?'.
std::string Utf8ToAnsi(const std::string& utf8);
std::string AnsiToUtf8(const std::string& ansi);

}  // namespace win16::charset

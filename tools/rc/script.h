// The resource script reader: preprocessing (#include, #define, #ifdef)
// and tokens.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace rc {

struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Token {
  enum Kind { Ident, Number, String, Punct, End } kind = End;
  std::string text;   // identifier, punctuation, or the string's bytes (Windows-1252)
  uint32_t value = 0;  // numbers
  bool isLong = false;  // a number with an L suffix
  std::string where;   // "file:line"
};

class Script {
 public:
  explicit Script(std::vector<std::string> includeDirs) : includeDirs_(std::move(includeDirs)) {}

  // Reads a script with everything it includes into tokens.
  void Load(const std::string& path);

  const std::vector<Token>& Tokens() const { return tokens_; }
  // Every file read: scripts, headers (and, added by the compiler, data files).
  std::set<std::string>& Files() { return files_; }
  // The directory of the main script, where data files are looked up.
  const std::string& BaseDir() const { return baseDir_; }

  // The value of a name: a #define or a constant every script knows.
  bool Lookup(const std::string& name, uint32_t* value) const;

 private:
  void ReadFile(const std::string& path, bool tokensToo, int depth);
  void Tokenize(const std::string& line, const std::string& where);
  std::string FindInclude(const std::string& name, const std::string& fromDir, bool quoted) const;
  bool EvalCondition(const std::string& expr, const std::string& where) const;

  std::vector<std::string> includeDirs_;
  std::vector<Token> tokens_;
  std::set<std::string> files_;
  std::map<std::string, std::string> defines_;
  std::string baseDir_;
  bool inComment_ = false;
  mutable std::set<std::string> evaluating_;
};

// Windows-1252 bytes of UTF-8 text; an error for characters it lacks.
std::string ToAnsi(const std::string& utf8, const std::string& where);

}  // namespace rc

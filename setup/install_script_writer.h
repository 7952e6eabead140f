// The writing side of the install script: the list of what the system's
// distribution ships, by section, and the text KGSETUP.DAT made from it,
// which CKGInstallScript reads. Plain C++, so the build's staging tool
// writes the script without a session.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace setup {

struct ShippedSection {
  int number;
  const char* label;  // Windows-1252
  std::vector<const char*> files;
};

// The distribution in the script's order.
const std::vector<ShippedSection>& ShippedSections();

struct ScriptFile {
  std::string name;
  uint32_t size;
};
struct ScriptSection {
  int number;
  std::string label;
  std::vector<ScriptFile> files;
};

// The whole script: header comment, "VER", each section with its label
// and files, "EF"; lines end in CR LF.
std::string FormatInstallScript(const std::string& version,
                                const std::vector<ScriptSection>& sections);

}  // namespace setup

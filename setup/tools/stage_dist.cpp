// kgsetup_stage: stages the distribution folder and writes its install
// script. Every shipped file is copied into the folder under its DOS name
// in upper case, from the module the build made for it, else from the
// data folder (under its own name or its compressed name, the last
// character replaced by '_'); a file nothing makes yet is left out of the
// folder and of the script. KGSETUP.DAT lists what was staged, with the
// staged files' sizes.
//
//   kgsetup_stage --dist DIR --data DIR --dat FILE [NAME=PATH]...
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "install_script_writer.h"

namespace fs = std::filesystem;

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dist, data, dat;
  std::map<std::string, std::string> built;  // upper-case name -> host path
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--dist" && i + 1 < argc) dist = argv[++i];
    else if (a == "--data" && i + 1 < argc) data = argv[++i];
    else if (a == "--dat" && i + 1 < argc) dat = argv[++i];
    else if (size_t eq = a.find('='); eq != std::string::npos) built[Upper(a.substr(0, eq))] = a.substr(eq + 1);
    else {
      std::fprintf(stderr, "usage: kgsetup_stage --dist DIR --data DIR --dat FILE [NAME=PATH]...\n");
      return 2;
    }
  }
  if (dist.empty() || data.empty() || dat.empty()) return 2;
  std::error_code ec;
  fs::create_directories(dist, ec);
  // A fresh folder each time: only the installer itself, copied in after
  // it is linked, stays.
  for (const auto& e : fs::directory_iterator(dist, ec))
    if (e.is_regular_file() && Upper(e.path().filename().string()) != "KGSETUP.EXE" &&
        e.path() != fs::path(dat))
      fs::remove(e.path(), ec);

  std::vector<setup::ScriptSection> sections;
  std::set<std::string> stagedNow;
  for (const setup::ShippedSection& s : setup::ShippedSections()) {
    setup::ScriptSection out{s.number, s.label, {}};
    for (const char* name : s.files) {
      std::string up = Upper(name);
      fs::path from;
      std::string staged = up;
      if (auto it = built.find(up); it != built.end()) {
        from = it->second;
      } else if (fs::is_regular_file(fs::path(data) / name)) {
        from = fs::path(data) / name;
      } else {
        std::string packed = std::string(name);
        packed.back() = '_';
        if (fs::is_regular_file(fs::path(data) / packed)) {
          from = fs::path(data) / packed;
          staged = Upper(packed);
        }
      }
      if (from.empty() || !fs::is_regular_file(from)) {
        std::printf("kgsetup_stage: %s is not made yet; left out\n", name);
        continue;
      }
      fs::path to = fs::path(dist) / staged;
      // kgmaker.bmp is shipped twice, once per product; a file staged by an
      // earlier build is replaced, so a rebuilt module is what ships.
      if (stagedNow.insert(staged).second) {
        if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) {
          std::fprintf(stderr, "kgsetup_stage: cannot copy %s: %s\n", from.c_str(), ec.message().c_str());
          return 1;
        }
      }
      out.files.push_back({name, static_cast<uint32_t>(fs::file_size(to))});
    }
    sections.push_back(out);
  }
  std::string text = setup::FormatInstallScript("1.00", sections);
  std::ofstream out(dat, std::ios::binary);
  out << text;
  return out ? 0 : 1;
}

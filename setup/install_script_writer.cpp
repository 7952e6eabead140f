/*
 * Keeps the table of what each section ships, and turns sized sections into the text of the
 * install script. The two do not call each other: the formatter sees only the sections its caller
 * passes, so whoever joins them has to supply the file sizes. It works in memory, touches no file
 * and leaves the rules it prints in the script's header to its caller.
 */
#include "install_script_writer.h"

namespace setup {

const std::vector<ShippedSection>& ShippedSections() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. A \x escape takes in every hexadecimal digit that follows it: \xF6 may stand before r,
  // but before a letter from a to f the literal would have to be split.
  static const std::vector<ShippedSection> kSections = {
      {0,
       "Mervo Kinoglyph",
       {"kgmaker.exe", "kgviewer.exe", "kgmaker.hlp", "kgcaptr1.dll", "kgrendr1.dll", "kgsound1.dll",
        "kgkeys01.dll", "kgzubra1.dll", "svcodec.dll"}},
      {8,
       "Exempel p\xE5 bildtexter",
       {"1mervo.bmp",   "2surface.bmp", "2plaque.bmp",  "2frame.bmp",   "3bar.bmp",
        "3sticky.bmp",  "4blank.bmp",   "5ptrbox1.bmp", "5ptrbox2.bmp", "5ptrbox3.bmp",
        "5ptrbox4.bmp", "5ptrbox5.bmp", "5ptrbox6.bmp", "5ptrbox7.bmp", "5ptrbox8.bmp",
        "6bubble1.bmp", "6bubble2.bmp", "6bubble3.bmp", "6bubble4.bmp", "7arrow1.bmp",
        "7arrow2.bmp",  "7arrow3.bmp",  "7arrow4.bmp",  "7arrow5.bmp",  "7arrow6.bmp",
        "7arrow7.bmp",  "7arrow8.bmp"}},
      {9, "Exempel p\xE5 logotyp", {"kg_tm.bmp", "kg_tm.eps"}},
      {5, "Mervo gemensamma verktyg - Dialogrutor", {"mrvdialg.dll"}},
      {6, "Mervo gemensamma verktyg - Postfunktioner", {"mrvpost3.dll"}},
      {7,
       "Mervo gemensamma verktyg - Funktioner f\xF6r anv\xE4ndarnamn",
       {"mrvqinit.dll", "mrvqload.dll", "mrvnmpst.dll", "mrvnames.dll", "mrvnmnet.dll",
        "mrvnmqre.dll"}},
      {10, "Mervo gemensamma verktyg - Gemensam hj\xE4lp", {"mrvhelpx.dll", "mrvsuppt.hlp"}},
      {11,
       "Exempel p\xE5 databas f\xF6r Mervo Zubra, Versionsinformation",
       {"kgmovies.qdb", "relnotes.wri"}},
      {1, "Funktionsikoner och makron i Mervo Zubra", {"kgmaker.bmp", "kgmaker.mac"}},
      {2, "Funktionsikoner och makron i Verbix", {"kgmaker.bmp"}},
      {3, "Funktionsikoner och makron i Verbix", {"kgmaker.vbm"}},
  };
  return kSections;
}

std::string FormatInstallScript(const std::string& version,
                                const std::vector<ScriptSection>& sections) {
  std::string out;
  auto line = [&out](const std::string& text) { out += text + "\r\n"; };
  line("# KGSETUP.DAT: the files Mervo Kinoglyph installs, read by KGSETUP.");
  line("# Each file name is followed by its size in bytes.");
  line("# Sections begin with SECT1n and end with SECT0n; they do not nest,");
  line("# each number is used once and its entries are together.");
  line("# The highest section number is 15. EF ends the script and must be there.");
  line("VER");
  line(version);
  for (const ScriptSection& s : sections) {
    // The number follows the 1 or 0 in plain decimal, so section 10 opens with SECT110 and closes
    // with SECT010.
    line("SECT1" + std::to_string(s.number));
    line("LBL");
    line(s.label);
    for (const ScriptFile& f : s.files) {
      line(f.name);
      line(std::to_string(f.size));
    }
    line("SECT0" + std::to_string(s.number));
  }
  line("EF");
  return out;
}

}  // namespace setup

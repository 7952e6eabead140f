// MRVHELPX.DLL: its table of exports, start and end.
#include <win16/module.h>

#include "mrvhelpx.h"

namespace mrvhelpx {

// Holds the one state object behind the exports and ties it to the module's life, with LibMain
// setting it up afresh and WEP giving back the name block and the task records.
LibraryState& State() {
  static LibraryState state;
  return state;
}

namespace {

int LibMain(HINSTANCE instance, WORD, WORD, LPSTR) {
  // The static object can outlive an unload, so values from an earlier load are wiped here.
  State() = LibraryState{};
  State().instance = instance;
  WatchTaskExits();
  return 1;
}

}  // namespace

int WINAPI WEP(int) {
  LibraryState& s = State();
  if (s.owningFile) LocalFree(s.owningFile);
  s.owningFile = 0;
  FreeAllRecords();
  return 1;
}

namespace {

// The numbers are part of the interface, as callers may look a routine up by ordinal; the gap at
// 10 keeps the later ones in place.
const win16::ExportDef kExports[] = {
    win16::Export(1, "WEP", &WEP),
    win16::Export(2, "TOGGLEHEIGHT", &TOGGLEHEIGHT),
    win16::Export(3, "LDLLHANDLER", &LDLLHANDLER),
    win16::Export(4, "SEARCHHLP", &SEARCHHLP),
    win16::Export(5, "JUMPWHTOPIC", &JUMPWHTOPIC),
    win16::Export(6, "GETOWNINGAPP", &GETOWNINGAPP),
    win16::Export(7, "REGISTEROWNINGFILE", &REGISTEROWNINGFILE),
    win16::Export(8, "CONFIRMDLGPROC", &CONFIRMDLGPROC),
    win16::Export(9, "PRINTCONTEXTNUMS", &PRINTCONTEXTNUMS),
    win16::Export(11, "SMALLHEIGHT", &SMALLHEIGHT),
    win16::Export(12, "PRINTWHTOPIC", &PRINTWHTOPIC),
    win16::Export(13, "GOTOOWNINGCONTENT", &GOTOOWNINGCONTENT),
};

}  // namespace
}  // namespace mrvhelpx

WIN16_LIBRARY(mrvhelpx::kExports, &mrvhelpx::LibMain, &mrvhelpx::WEP)

// SVCODEC.DLL: the library's entry points and its table of exports.
#include <win16.h>
#include <win16/module.h>

#include "svcodec.h"

namespace {

HINSTANCE libraryInstance = 0;

// A zero result would tell Windows that the library failed to load.
int LibMain(HINSTANCE instance, WORD, WORD, LPSTR) {
  libraryInstance = instance;
  return 1;
}

// Nothing is released here; conversion objects are freed one by one through svFree.
int Wep(int) { return 1; }

// Programs can bind by ordinal or by name, so both must stay as they are.
const win16::ExportDef kExports[] = {
    win16::Export(1, "LIBMAIN", &LibMain),
    win16::Export(2, "WEP", &Wep),
    win16::Export(3, "SVRESET", &svReset),
    win16::Export(4, "SVISCONVERTSUPPORTED", &svIsConvertSupported),
    win16::Export(5, "SVGETRATIO", &svGetRatio),
    win16::Export(6, "SVCONVERT", &svConvert),
    win16::Export(7, "SVFREE", &svFree),
    win16::Export(8, "SVINITCONVERSION", &svInitConversion),
};

}  // namespace

WIN16_LIBRARY(kExports, &LibMain, &Wep)

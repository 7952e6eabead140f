// The export tables of the runtime's four modules, in ordinal order. The
// build compiles this file into each module with QR_MODULE_<name> set.
#include <win16/module.h>

#include "entries.h"

namespace {

#if defined(QR_MODULE_QRAPI)
// The numbers are the contract with callers that bind by ordinal, so an existing entry must keep
// its number. The preprocessor compiles one branch per module, which is why the branches can reuse
// the names kExports and LibMain.
const win16::ExportDef kExports[] = {
    win16::Export(1, "QRAPIINIT", &zubra::QrApiInit),
    win16::Export(3, "QRAPITERM", &zubra::QrApiTerm),
};
// Win16 takes a nonzero result as a successful load; 0 would make loading the library fail.
int LibMain(HINSTANCE, WORD, WORD, LPSTR) { return 1; }

#elif defined(QR_MODULE_QRCORE)
// Two of these entries are also bound by name, so for them the spelling matters as much as the
// ordinal.
const win16::ExportDef kExports[] = {
    win16::Export(25, "QRINITTASK", &zubra::QrInitTask),
    win16::Export(26, "QRTERMTASK", &zubra::QrTermTask),
    win16::Export(65, "QRGETZONE", &zubra::QrGetZone),
    win16::Export(80, "QRLOCKPOOL", &zubra::QrLockPool),
    win16::Export(81, "QRUNLOCKPOOL", &zubra::QrUnlockPool),
    win16::Export(131, "QRTIMEFROMFIELDS", &zubra::QrTimeFromFields),
    win16::Export(132, "QRFIELDSFROMTIME", &zubra::QrFieldsFromTime),
    win16::Export(288, "QRREGISTERCODE", &zubra::QrRegisterCode),
    win16::Export(310, "QRTRANSLATE", &zubra::QrTranslate),
    win16::Export(500, "QRNAMESPLIT", &zubra::QrNameSplit),
    win16::Export(614, "QRERRORTEXT", &zubra::QrErrorText),
};
int LibMain(HINSTANCE instance, WORD, WORD, LPSTR) {
  // This has to happen before the first QrInitTask: IsVersion1 finds the module's directory
  // through this handle and answers false while it is 0. The console window class is registered
  // under the same handle.
  zubra::SetCoreInstance(instance);
  return 1;
}

#elif defined(QR_MODULE_QRSTORE)
const win16::ExportDef kExports[] = {
    win16::Export(6, "QRITEMAPPEND", &zubra::QrItemAppend),
    win16::Export(62, "QRITEMINFO", &zubra::QrItemInfo),
    win16::Export(154, "QRNOTECOPY", &zubra::QrNoteCopy),
    win16::Export(194, "QRGETTEXT", &zubra::QrGetText),
    win16::Export(195, "QRTEXTLISTCOUNT", &zubra::QrTextListCount),
    win16::Export(196, "QRGETTEXTLISTENTRY", &zubra::QrGetTextListEntry),
    win16::Export(197, "QRGETTIME", &zubra::QrGetTime),
    win16::Export(198, "QRGETNUMBER", &zubra::QrGetNumber),
    win16::Export(199, "QRGETLONG", &zubra::QrGetLong),
    win16::Export(202, "QRSETNUMBER", &zubra::QrSetNumber),
    win16::Export(203, "QRCREATETEXTLIST", &zubra::QrCreateTextList),
    win16::Export(204, "QRAPPENDTEXTLIST", &zubra::QrAppendTextList),
};
int LibMain(HINSTANCE, WORD, WORD, LPSTR) { return 1; }

#elif defined(QR_MODULE_QRSECURE)
const win16::ExportDef kExports[] = {
    win16::Export(19, "QRUSERNAME", &zubra::QrUserName),
    win16::Export(20, "QRSECURECALLBACK", &zubra::QrSecureCallback),
    win16::Export(21, "QRSETCALLBACK", &zubra::QrSetCallback),
};
int LibMain(HINSTANCE, WORD, WORD, LPSTR) { return 1; }

#else
#error "QR_MODULE_ names none of the runtime's modules"
#endif

}  // namespace

// Standing after the #endif, this one line serves all four modules: it takes the table and LibMain
// of whichever branch was compiled.
WIN16_LIBRARY(kExports, &LibMain, nullptr)

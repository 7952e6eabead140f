// Resource ids of the dialogs and movie information.
#ifndef KGMAKER_DIALOGS_IDS_H
#define KGMAKER_DIALOGS_IDS_H

// A library that cannot be loaded (82, %1 the file name), what is lost
// without the field library (116), and the common ending (88).
#define IDS_LIBRARY_NOT_LOADED 82
#define IDS_REINSTALL_HINT 88
#define IDS_NO_ZUBRA_FX 116

// Zubra field exchange.
#define IDS_FX_TYPE_TEXT 240
#define IDS_FX_TYPE_NUMBER 241
#define IDS_FX_TYPE_TIME 242
#define IDS_FX_EMBEDDED 243
#define IDS_FX_REFERENCED 244
#define IDS_FX_EXAMPLE_SUBJECT 252
#define IDS_FX_EXAMPLE_TIME 253
#define IDS_FX_WITH_CAPTIONS 255

#endif

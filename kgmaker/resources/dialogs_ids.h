// Resource ids of the dialogs and movie information.
#ifndef KGMAKER_DIALOGS_IDS_H
#define KGMAKER_DIALOGS_IDS_H

// The wait dialog and its meter.
#define IDD_WAIT 276
#define IDC_WAIT_TEXT 1004
#define IDC_WAIT_METER_PLACE 118
#define IDC_WAIT_METER 104
#define IDS_COMPRESSING_SOUND 192
#define IDS_DECOMPRESSING_SOUND 193

// What is lost without the field library; it follows the movie engine's
// IDS_CANNOT_LOAD_LIBRARY and comes before IDS_FILE_MISSING_OR_DAMAGED.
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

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

#endif

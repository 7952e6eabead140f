// Ids shared by the resource test library's script and the tests.
#ifndef TESTRES_H
#define TESTRES_H

#define IDS_HELLO 257
#define IDS_TAB (IDS_HELLO + 1)
#define IDS_LAST 0x10F
#define IDS_FRAMEWORK 61577

#define IDD_ABOUT 100
#define IDC_NAME 1001
#define IDC_METER 1002

#define IDM_MAIN 216
#define IDM_OPEN 0xE101
#define IDM_EXIT 0xE141
#define IDM_HELP 0xE145
#define IDM_COPY 0xE122

#define IDA_MAIN 2

// C++ beside the #defines is left alone by the resource compiler.
inline constexpr int kResourceTestVersion = 1;

#endif

// Resource ids of KGSETUP.
#pragma once

// The frame: template and menu id, tile, icon, title.
#define IDR_SETUP 2
// Resource ids need be unique only within one kind of resource, so this icon and the control
// IDC_SPACE_LABEL can both be 105.
#define IDI_SETUP 105
#define IDB_SETUP_TILE 111
#define IDS_SETUP_TITLE 57344
// Must keep the same value as ID_SETUP_ABOUT in setup_app.h, which the application's message map
// answers to.
#define ID_SETUP_ABOUT_ITEM 57664

// The step font.
#define IDS_STEP_FONT_FACE 5
#define IDS_STEP_FONT_SMALL 6
#define IDS_STEP_FONT_LARGE 8
#define IDS_NO_SCRIPT 7

// Step 102: program directory.
#define IDD_PROGRAM_DIR 102
#define IDC_DIR_LABEL 103
#define IDC_DIR_EDIT 104
#define IDC_SPACE_LABEL 105
#define IDC_SPACE 106
#define IDS_KB 67
#define IDS_FOUND_EARLIER 68
#define IDS_NO_PATH 71
#define IDS_CANNOT_CREATE_DIR 72
#define IDS_CONFIRM_DIR 73
#define IDS_SAME_AS_SOURCE 74
#define IDS_LOW_SPACE 75
#define IDS_CREATE_DIR 76
#define IDS_LOW_SPACE_TAIL 98

// Step 109: file transfer.
#define IDD_FILE_TRANSFER 109
#define IDC_DISK 112
#define IDC_GROUP 113
#define IDC_FILE 114
#define IDC_METER_PLACE 118
// Control ids count per dialog, so 104 here does not clash with IDC_DIR_EDIT in step 102. String
// ids share one table and may not repeat.
#define IDC_METER 104
#define IDS_CANNOT_READ_SOURCE 77
#define IDS_SOURCE_OLDER 78
#define IDS_WRITE_PROTECTED 79
#define IDS_IN_USE 80
#define IDS_ACCESS_DENIED 81
#define IDS_CANNOT_COPY 82
#define IDS_OUT_OF_SPACE 83
#define IDS_UNUSUAL_ERROR 84
#define IDS_CANNOT_COPY_TAIL 85
#define IDS_STOP_WARNING 86
#define IDS_DRIVE_N 90
#define IDS_REALLY_CANCEL 95
#define IDS_CHECK_DISKETTE 97
#define IDS_INSERT_DISK 99
#define IDS_IN_DRIVE 100

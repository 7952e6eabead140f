// Ids of the framework tests' resources.
#pragma once

// Gives the tests plain numbers for the dialogs, controls, menus, commands, bitmap and string they
// name.
#define IDD_SETTINGS 100
#define IDC_NAME 101
#define IDC_SOUND 102
#define IDC_PLAY 103
#define IDC_CITIES 104
#define IDC_LEVEL 105
#define IDC_LABEL 106
#define IDD_MODELESS 110

// One number serves as menu bar, accelerator table and document template id.
#define IDR_MAIN 2
#define ID_PLAY 32771
#define ID_PAUSE 32772
#define ID_SOUND 32799
#define ID_ERASE 32800
#define ID_HELP_CONTENTS 32782
#define ID_UNHANDLED 32850

#define IDR_PANEL 215
#define IDB_PANEL 131
#define ID_CONTEXT_HELP 32816
#define ID_CONTEXT_SEARCH 32817

#define IDS_QUESTION 300

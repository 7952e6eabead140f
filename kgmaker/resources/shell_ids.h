// Resource ids of the application shell and control panel.
#ifndef KGMAKER_SHELL_IDS_H
#define KGMAKER_SHELL_IDS_H

// The controls' right-click help menu and its two commands.
#define IDR_CONTEXT_HELP 215
#define ID_CONTEXT_HELP 32816
#define ID_CONTEXT_SEARCH 32817

// Help names of the panel controls, filled into the help menu.
#define IDS_HELPNAME_PLAY 35
#define IDS_HELPNAME_PAUSE 36
#define IDS_HELPNAME_BACK 37
#define IDS_HELPNAME_FORWARD 38
#define IDS_HELPNAME_EXIT 39
#define IDS_HELPNAME_RECORD 40
#define IDS_HELPNAME_ERASE 41
#define IDS_HELPNAME_MIC 42
#define IDS_HELPNAME_BOTH 43
#define IDS_HELPNAME_CAMERA 44
#define IDS_HELPNAME_METER 45
#define IDS_HELPNAME_TIMEBAR 46
#define IDS_HELPNAME_SOUND 47
#define IDS_HELPNAME_STOP 48
#define IDS_HELPNAME_SOUNDBOX 49
#define IDS_HELPNAME_VOLUME 53
#define IDS_HELPNAME_PANEL 54

// Glyphs of the panel buttons and the sound icon.
#define IDB_PLAY 110
#define IDB_PAUSE 112
#define IDB_STOP 114
#define IDB_RECORD 116
#define IDB_EXIT 117
#define IDB_BACK 119
#define IDB_FORWARD 121
#define IDB_ERASE 123
#define IDB_SOUND_ON 129
#define IDB_SOUND_OFF 131
#define IDB_CAMERA 176
#define IDB_BOTH 177
#define IDB_MIC 178
// The volume slider's thumb: picture, mask, picture when disabled.
#define IDB_VOLTHUMB 189
#define IDB_VOLTHUMB_MASK 190
#define IDB_VOLTHUMB_DISABLED 191
// Names of the hot keys' keys.
#define IDS_KEY_NONE 149
#define IDS_KEY_SPACE 150
#define IDS_KEY_ENTER 151
#define IDS_KEY_ESC 152
#define IDS_KEY_F2 153
#define IDS_KEY_F3 154
#define IDS_KEY_F5 155
#define IDS_KEY_F6 156
#define IDS_KEY_F7 157
#define IDS_KEY_F8 158
#define IDS_KEY_F9 159
#define IDS_KEY_F10 160
#define IDS_KEY_F11 161
#define IDS_KEY_F12 162
#define IDS_KEY_ALT_PREFIX 168

// Messages of caught exceptions.
#define IDS_ERR_BAD_FILE 58
#define IDS_ERR_NEWER_VERSION 51
#define IDS_ERR_PACKED_MODULE 83
#define IDS_ERR_DISK_FULL 63
#define IDS_ERR_PLAYER_MISSING 85
#define IDS_ERR_NO_SOUND_DATA 71
#define IDS_ERR_SOUND_CONVERSION 301
#define IDS_ERR_NO_MEMORY 81
#define IDS_ERR_ACTIVITY 400
#define IDS_FILE_NOT_FOUND 401
#define IDS_FILE_BAD_PATH 402
#define IDS_FILE_TOO_MANY_OPEN 403
#define IDS_FILE_ACCESS_DENIED 404
#define IDS_FILE_INVALID 405
#define IDS_FILE_DIRECTORY_FULL 406
#define IDS_FILE_BAD_SEEK 407
#define IDS_FILE_HARD_IO 408
#define IDS_FILE_SHARING 409
#define IDS_FILE_LOCKING 410
#define IDS_FILE_DISK_FULL 411
#define IDS_FILE_END_OF_FILE 412
#define IDS_FILE_GENERIC 413
// The movie document type: its template string; also the main frame's
// menu, accelerators and the program's icon.
#define IDR_MOVIETYPE 2

// The cursor table's program cursors (207 is IDC_CAPTION_CURSOR).
#define IDC_APP_199 199
#define IDC_APP_200 200
#define IDC_APP_201 201
#define IDC_APP_202 202
#define IDC_APP_203 203
#define IDC_APP_204 204
#define IDC_APP_205 205
#define IDC_APP_206 206
#define IDC_PLAYBACK 218
#define IDC_PLAYBACK_HIDDEN 221

// Start-up messages.
#define IDS_NO_HOTKEYS 91
#define IDS_ONE_COPY_ONLY 114
#define IDS_NO_MAIL 117
// The framework's OLE server messages.
#define AFX_IDP_FAILED_TO_REGISTER 61833
#define AFX_IDP_FAILED_TO_AUTO_REGISTER 61834

// Commands of the main frame's menu and accelerators.
#define ID_ERASE_MOVIE 32800
#define ID_HELP_CONTENTS 32782

#endif

// Resource ids of the application shell and control panel.
#ifndef KGMAKER_SHELL_IDS_H
#define KGMAKER_SHELL_IDS_H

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

#endif

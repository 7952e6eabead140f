// Resources compiled into a module, and LoadString.
//
// The compiler (tools/rc) stores each resource in the byte layout Windows
// 3.1 kept in its module files:
// - RT_STRING: block (id >> 4) + 1 holds strings id & ~15 .. id | 15, each
//   a length BYTE and that many characters, no NUL (length 0: no string).
// - RT_DIALOG: DWORD style, BYTE item count, WORD x, y, cx, cy; menu,
//   class and caption as NUL-ended strings (a menu given by number is
//   0xFF and a WORD); with DS_SETFONT (0x40) a WORD point size and the face
//   name. Then each item: WORD x, y, cx, cy, id; DWORD style; the class as
//   one BYTE 0x80 BUTTON, 0x81 EDIT, 0x82 STATIC, 0x83 LISTBOX,
//   0x84 SCROLLBAR, 0x85 COMBOBOX or a NUL-ended name; the text as a
//   NUL-ended string (a number as 0xFF and a WORD); a BYTE count of extra
//   creation bytes (0).
// - RT_MENU: WORD version 0, WORD header size 0; then items: WORD flags
//   (MF_POPUP 0x10 items have no id and their items follow them; MF_END
//   0x80 marks the last item of each level), WORD id, NUL-ended text.
//   A separator is flags 0, id 0, empty text.
// - RT_ACCELERATOR: 5-byte entries BYTE flags (FVIRTKEY 1, FNOINVERT 2,
//   FSHIFT 4, FCONTROL 8, FALT 0x10, 0x80 on the last), WORD key, WORD id.
// - RT_BITMAP: the .BMP file without its 14-byte file header.
// - RT_GROUP_ICON / RT_GROUP_CURSOR: WORD 0, WORD type (1 icon, 2 cursor),
//   WORD count, then 14-byte entries naming RT_ICON / RT_CURSOR images by
//   number; a cursor image begins with its hot spot (WORD x, WORD y).
// - Other types (RCDATA, named types like "INSTALLDATA"): the bytes given.
#pragma once

#include "types.h"

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_FONTDIR MAKEINTRESOURCE(7)
#define RT_FONT MAKEINTRESOURCE(8)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)

// name and type: MAKEINTRESOURCE(id), "#id", or a name (case ignored).
HRSRC FindResource(HINSTANCE instance, LPCSTR name, LPCSTR type);
// A global block with a copy of the data; loading again gives the same
// block until FreeResource has matched every load.
HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource);
void* LockResource(HGLOBAL resource);
#define UnlockResource(h) GlobalUnlock(h)
BOOL FreeResource(HGLOBAL resource);  // FALSE when done
DWORD SizeofResource(HINSTANCE instance, HRSRC resource);

// Copies string id of the module's string table; the length copied, cut
// to size - 1 characters. A missing string gives 0 and an empty buffer.
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size);

namespace win16 {
struct ResourceDef;
namespace kernel {
// The resource behind a handle FindResource gave, or null.
const ::win16::ResourceDef* ResourceOf(HRSRC resource);
}  // namespace kernel
}  // namespace win16

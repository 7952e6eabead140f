// SHELL: the registration database.
//
// A tree of keys under HKEY_CLASSES_ROOT, each with one text value (its
// default value, empty until set). Keys are named by backslash paths
// relative to an open key; names compare without regard to case. The
// database lives in REG.DAT in the Windows directory of drive C: and is
// rewritten whole after every change.
#pragma once

#include <string>
#include <vector>

#include "types.h"

#define HKEY_CLASSES_ROOT ((HKEY)1)

#define ERROR_SUCCESS 0L
#define ERROR_BADDB 1L
#define ERROR_BADKEY 2L
#define ERROR_CANTOPEN 3L
#define ERROR_CANTREAD 4L
#define ERROR_CANTWRITE 5L
#define ERROR_OUTOFMEMORY 6L
#define ERROR_INVALID_PARAMETER 7L
#define ERROR_ACCESS_DENIED 8L

#define REG_SZ 1

typedef HKEY* PHKEY;

// Key 0 stands for HKEY_CLASSES_ROOT. A null or empty subkey names the key
// itself; RegOpenKey and RegCreateKey then hand out a new handle to it.
LONG RegOpenKey(HKEY key, LPCSTR subKey, PHKEY result);
// Creates every missing key along the path.
LONG RegCreateKey(HKEY key, LPCSTR subKey, PHKEY result);
LONG RegCloseKey(HKEY key);
// Deletes the key with all its subkeys; the root cannot be deleted.
LONG RegDeleteKey(HKEY key, LPCSTR subKey);
// Sets the text value of the subkey, creating it. Only REG_SZ is known;
// the text runs to its terminator whatever the size says.
LONG RegSetValue(HKEY key, LPCSTR subKey, DWORD type, LPCSTR value, DWORD size);
// Copies the subkey's text into the buffer, cut to fit, and sets *size to
// the bytes copied including the terminator. A missing key is ERROR_BADKEY.
LONG RegQueryValue(HKEY key, LPCSTR subKey, LPSTR value, LONG* size);
// The name of the index-th subkey, in the order they were made; an index
// past the last is ERROR_BADKEY.
LONG RegEnumKey(HKEY key, DWORD index, LPSTR name, DWORD size);

// ---- Dropped files ------------------------------------------------------------------
// A window that accepts files (WS_EX_ACCEPTFILES, set by DragAcceptFiles)
// is posted WM_DROPFILES with the drop's handle in wParam: a global block
// holding a small header (its size, the drop point in client coordinates,
// whether the point is outside the client area) and the file names, each
// with its terminator, ended by an empty name.
typedef HANDLE HDROP;

void DragAcceptFiles(HWND hwnd, BOOL accept);
// With index 0xFFFF the number of files; with no buffer the length of the
// name (no terminator); otherwise the name cut to fit and its length.
UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size);
// TRUE when the point lies in the client area.
BOOL DragQueryPoint(HDROP drop, LPPOINT point);
void DragFinish(HDROP drop);

namespace win16::shell {
// Drops the files on the window the way the file manager does: the window
// itself or the nearest ancestor that accepts files gets WM_DROPFILES
// (posted), point given in that window's client coordinates. False when
// no window accepts them.
bool DropFiles(HWND target, const std::vector<std::string>& paths, POINT clientPoint,
               bool nonClient = false);
}  // namespace win16::shell

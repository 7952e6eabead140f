// The clipboard: one set of formats for the whole session, each a handle
// the clipboard owns once it is set (or 0 for one rendered on demand).
#include <algorithm>
#include <cstring>

#include "dialogs_internal.h"
#if __has_include("win16/gdi.h")
#include "win16/gdi.h"
#define WIN16_CLIPBOARD_HAS_GDI 1
#endif

namespace win16::user {
namespace {

// Opening and owning are separate states: openWindow and openTask say who may work with the
// clipboard now, while owner is the window that last emptied it and stays on record after the
// close, since it may still have to render data.
struct Clipboard {
  bool open = false;
  HWND openWindow = 0;
  HTASK openTask = 0;
  HWND owner = 0;
  // Collects the edits of one open period, so that CloseClipboard tells the viewer once however
  // many formats were set.
  bool changed = false;
  std::vector<std::pair<UINT, HANDLE>> formats;  // in the order they were set
  HWND viewer = 0;
  HWND rendering = 0;  // the owner while it answers WM_RENDERFORMAT
};

Clipboard& C() {
  static Clipboard c;
  return c;
}

void ResetClipboard() { C() = Clipboard{}; }

[[maybe_unused]] const bool kRegistered = [] {
  kernel::AddSessionResetHook(&ResetClipboard);
  return true;
}();

// The test goes by task, not by window, so code in the opening task passes whichever window it
// acts for.
bool OpenedByCaller() {
  Clipboard& c = C();
  return c.open && c.openTask == GetCurrentTask();
}

// How a handle is released depends on its format. Private formats are left alone, as their data
// belongs to the owner that put them there.
void FreeData(UINT format, HANDLE h) {
  if (!h) return;
  if (format >= CF_PRIVATEFIRST && format <= CF_PRIVATELAST) return;
#ifdef WIN16_CLIPBOARD_HAS_GDI
  if (format == CF_BITMAP || format == CF_DSPBITMAP || format == CF_PALETTE ||
      (format >= CF_GDIOBJFIRST && format <= CF_GDIOBJLAST)) {
    DeleteObject(h);
    return;
  }
  // The block only holds a handle to the metafile, so the metafile is deleted first and the block
  // itself then falls through to GlobalFree.
  if (format == CF_METAFILEPICT || format == CF_DSPMETAFILEPICT) {
    if (auto* mfp = static_cast<METAFILEPICT*>(GlobalLock(h))) {
      DeleteMetaFile(mfp->hMF);
      GlobalUnlock(h);
    }
  }
#else
  if (format == CF_BITMAP || format == CF_DSPBITMAP || format == CF_PALETTE ||
      (format >= CF_GDIOBJFIRST && format <= CF_GDIOBJLAST))
    return;
#endif
  GlobalFree(h);
}

}  // namespace

void ClipboardOwnerGoing(HWND hwnd) {
  Clipboard& c = C();
  if (!hwnd || c.owner != hwnd) return;
  bool delayed = std::any_of(c.formats.begin(), c.formats.end(), [](const auto& e) { return !e.second; });
  if (delayed) {
    // The owner's last chance to put real data behind its promises.
    HWND outer = c.rendering;
    // Marks the window as rendering, which lets SetClipboardData accept its data although it has
    // not opened the clipboard.
    c.rendering = hwnd;
    SendMessage(hwnd, WM_RENDERALLFORMATS, 0, 0);
    C().rendering = outer;
  }
  // What it did not render nobody can render now.
  auto& f = C().formats;
  f.erase(std::remove_if(f.begin(), f.end(), [](const auto& e) { return !e.second; }), f.end());
  C().owner = 0;
}

}  // namespace win16::user

using namespace win16::user;

BOOL OpenClipboard(HWND hwnd) {
  Clipboard& c = C();
  if (hwnd && !IsWindow(hwnd)) return FALSE;
  if (c.open && !(c.openWindow == hwnd && c.openTask == GetCurrentTask())) {
    // Held by a window or task that has gone is free again.
    bool stale = c.openWindow ? !IsWindow(c.openWindow) : !IsTask(c.openTask);
    if (!stale) return FALSE;
  }
  c.open = true;
  c.openWindow = hwnd;
  c.openTask = GetCurrentTask();
  c.changed = false;
  return TRUE;
}

BOOL CloseClipboard() {
  Clipboard& c = C();
  if (!OpenedByCaller()) return FALSE;
  // Kept in a local because the state is cleared before the message goes out; the viewer can then
  // open the clipboard itself while it handles WM_DRAWCLIPBOARD.
  bool changed = c.changed;
  c.open = false;
  c.openWindow = 0;
  c.openTask = 0;
  c.changed = false;
  if (changed && c.viewer && IsWindow(c.viewer)) SendMessage(c.viewer, WM_DRAWCLIPBOARD, 0, 0);
  return TRUE;
}

// Makes the opening window the owner. After an open with a null window there is no owner, so
// nobody can be asked to render a promised format.
BOOL EmptyClipboard() {
  Clipboard& c = C();
  if (!OpenedByCaller()) return FALSE;
  HWND old = c.owner;
  // The old owner hears of this while its data is still in the list.
  if (old && old != c.openWindow && IsWindow(old)) SendMessage(old, WM_DESTROYCLIPBOARD, 0, 0);
  auto formats = std::move(C().formats);
  C().formats.clear();
  for (auto& [f, h] : formats) FreeData(f, h);
  Clipboard& now = C();
  now.owner = now.openWindow;
  now.changed = true;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  Clipboard& c = C();
  if (!format) return 0;
  bool rendering = c.rendering && GetWindowTask(c.rendering) == GetCurrentTask();
  if (!OpenedByCaller() && !rendering) return 0;
  for (auto& [f, h] : c.formats) {
    if (f != format) continue;
    // Setting the handle that is already stored must not free it, or the entry would keep a dead
    // handle.
    if (h != data) FreeData(f, h);
    h = data;
    c.changed = true;
    // A promise has no handle to return, so 1 stands for success and 0 stays the sign of failure.
    return data ? data : 1;
  }
  c.formats.emplace_back(format, data);
  c.changed = true;
  return data ? data : 1;
}

HANDLE GetClipboardData(UINT format) {
  Clipboard& c = C();
  if (!c.open || c.openTask != GetCurrentTask()) return 0;
  auto find = [&]() -> std::pair<UINT, HANDLE>* {
    for (auto& e : C().formats)
      if (e.first == format) return &e;
    return nullptr;
  };
  auto* e = find();
  if (!e) return 0;
  if (!e->second && c.owner && IsWindow(c.owner)) {
    // Rendered on demand by the owner.
    HWND outer = c.rendering;
    c.rendering = c.owner;
    SendMessage(c.owner, WM_RENDERFORMAT, format, 0);
    C().rendering = outer;
    // The owner's SetClipboardData may have grown or changed the vector, so the earlier pointer is
    // not used again. If the owner supplied nothing, the entry still holds 0 and so does the
    // result.
    e = find();
  }
  return e ? e->second : 0;
}

UINT RegisterClipboardFormat(LPCSTR name) {
  if (!name || !*name) return 0;
  return GlobalAddAtom(name);
}

int GetClipboardFormatName(UINT format, LPSTR buffer, int size) {
  // String atoms start at 0xC000; the predefined formats below that have no registered name.
  if (format < 0xC000 || !buffer || size <= 0) return 0;
  return GlobalGetAtomName(static_cast<ATOM>(format), buffer, size);
}

// The previous format is the cursor. With formats 1 and 2 set in that order, 0 gives 1, 1 gives 2
// and 2 gives 0; a format that is not in the list also ends the walk.
UINT EnumClipboardFormats(UINT format) {
  Clipboard& c = C();
  if (!OpenedByCaller()) return 0;
  if (format == 0) return c.formats.empty() ? 0 : c.formats.front().first;
  for (size_t i = 0; i + 1 < c.formats.size(); ++i)
    if (c.formats[i].first == format) return c.formats[i + 1].first;
  return 0;
}

int CountClipboardFormats() { return static_cast<int>(C().formats.size()); }

// Promised formats count as available and are not rendered by asking. The clipboard need not be
// open.
BOOL IsClipboardFormatAvailable(UINT format) {
  for (auto& e : C().formats)
    if (e.first == format) return TRUE;
  return FALSE;
}

HWND GetClipboardOwner() {
  HWND o = C().owner;
  return IsWindow(o) ? o : 0;
}

HWND GetOpenClipboardWindow() {
  Clipboard& c = C();
  return c.open ? c.openWindow : 0;
}

// The caller gets the former viewer so that it can pass messages on to it; the immediate
// WM_DRAWCLIPBOARD lets the new one show the present contents.
HWND SetClipboardViewer(HWND hwnd) {
  HWND old = C().viewer;
  C().viewer = hwnd;
  if (hwnd) SendMessage(hwnd, WM_DRAWCLIPBOARD, 0, 0);
  return old;
}

HWND GetClipboardViewer() { return C().viewer; }

BOOL ChangeClipboardChain(HWND remove, HWND next) {
  Clipboard& c = C();
  if (c.viewer == remove) {
    c.viewer = next;
    return TRUE;
  }
  // Only the head of the chain is known here, so removing a later viewer is left to the viewers,
  // starting with the first.
  if (c.viewer && IsWindow(c.viewer))
    return static_cast<BOOL>(SendMessage(c.viewer, WM_CHANGECBCHAIN, remove, MAKELPARAM(next, 0)));
  return FALSE;
}

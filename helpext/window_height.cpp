// Shrinking the help window by the height of one of its children, and
// giving the full height back.
#include "mrvhelpx.h"

namespace mrvhelpx {
namespace {

int HeightOf(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  return r.bottom - r.top;
}

// The parent keeps its left, top and width.
BOOL SetParentHeight(HWND parent, int height) {
  RECT r;
  GetWindowRect(parent, &r);
  POINT at{r.left, r.top};
  if ((GetWindowLong(parent, GWL_STYLE) & WS_CHILD) && GetParent(parent))
    ScreenToClient(GetParent(parent), &at);
  return SetWindowPos(parent, 0, at.x, at.y, r.right - r.left, height, SWP_NOZORDER);
}

// Only the first shrink remembers the full height, so a second one in a
// row cannot lose it.
BOOL Shrink(HWND child, HWND parent, int childHeight) {
  LibraryState& s = State();
  int height = HeightOf(parent);
  if (s.fullHeight == 0) {
    s.fullHeight = static_cast<WORD>(height);
    height -= childHeight;
  }
  return SetParentHeight(parent, height);
}

}  // namespace

BOOL WINAPI SMALLHEIGHT(HWND child) {
  if (!CallbackOfCurrentTask()) return FALSE;
  HWND parent = GetParent(child);
  if (!parent) return FALSE;
  int h = HeightOf(child);
  if (h != 0) return Shrink(child, parent, h);
  return SetParentHeight(parent, HeightOf(parent));
}

BOOL WINAPI TOGGLEHEIGHT(HWND child) {
  if (!CallbackOfCurrentTask()) return FALSE;
  HWND parent = GetParent(child);
  if (!parent) return FALSE;
  int h = HeightOf(child);
  if (h != 0) return Shrink(child, parent, h);
  LibraryState& s = State();
  int height = s.fullHeight ? s.fullHeight : HeightOf(parent);
  s.fullHeight = 0;
  return SetParentHeight(parent, height);
}

}  // namespace mrvhelpx

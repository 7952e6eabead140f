// Drawing of the menu bar and of popup menus through GDI: text with its
// mnemonic underlined, check marks, grey items, separators and the
// highlight of the selected item.
#include <algorithm>

#include "menu_internal.h"
#include "win16/gdi.h"

namespace win16::user {
namespace {

// The item's text up to its tab, '&' marks kept for DrawText.
std::string LabelWithMarks(const MenuItem& it) {
  // Unlike MenuLabel this keeps the marks, which DrawText needs to underline the mnemonic.
  size_t tab = it.text.find_first_of("\t\b");
  return tab == std::string::npos ? it.text : it.text.substr(0, tab);
}

bool Grey(const MenuItem& it) { return (it.flags & MF_GRAYED) != 0; }
bool Lit(const MenuItem& it) { return (it.flags & MF_HILITE) != 0; }

// The bitmap is drawn from the top left corner at its own size and cut off at the item's edges,
// never stretched. A highlighted item shows it inverted. Nothing is drawn when the handle is zero
// or GetObject fails.
void DrawBitmapItem(HDC hdc, const MenuItem& it, const RECT& r) {
  HBITMAP bmp = static_cast<HBITMAP>(it.data);
  BITMAP bm{};
  if (!bmp || !GetObject(bmp, sizeof bm, &bm)) return;
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(hdc, r.left, r.top, std::min<int>(bm.bmWidth, r.right - r.left), std::min<int>(bm.bmHeight, r.bottom - r.top),
         mem, 0, 0, Lit(it) ? NOTSRCCOPY : SRCCOPY);
  // The bitmap has to leave the memory DC before that DC is deleted.
  SelectObject(mem, old);
  DeleteDC(mem);
}

// Hands the drawing to the owner through WM_DRAWITEM, with the menu handle in the window field.
// The structure can live on the stack because SendMessage returns only after the owner has handled
// it.
void DrawOwnerItem(HWND owner, HDC hdc, HMENU menu, const MenuItem& it, const RECT& r) {
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_MENU;
  dis.itemID = it.id;
  dis.itemAction = ODA_DRAWENTIRE;
  dis.itemState = static_cast<UINT>((Lit(it) ? ODS_SELECTED : 0) | (Grey(it) ? ODS_GRAYED : 0) |
                                    ((it.flags & MF_DISABLED) ? ODS_DISABLED : 0) |
                                    ((it.flags & MF_CHECKED) ? ODS_CHECKED : 0));
  dis.hwndItem = static_cast<HWND>(menu);
  dis.hDC = hdc;
  dis.rcItem = r;
  dis.itemData = it.data;
  if (owner) SendMessage(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
}

// A check mark of two strokes, centred in the left margin.
void DrawCheck(HDC hdc, const RECT& r, int margin, int color) {
  // The short stroke goes down over three columns, the long one up over five, each three pixels
  // high. With left 0 and margin 16, cx is 8: columns 4 to 6, then 7 to 11.
  int cx = r.left + margin / 2, cy = (r.top + r.bottom) / 2;
  for (int i = 0; i < 3; ++i) FillBox(hdc, cx - 4 + i, cy - 1 + i, cx - 3 + i, cy + 2 + i, color);
  for (int i = 0; i < 5; ++i) FillBox(hdc, cx - 1 + i, cy + 1 - i, cx + i, cy + 4 - i, color);
}

// Grey wins over highlight for the text, so a selected grey item has grey letters on the highlight
// colour. The transparent mode keeps text from painting over the fill.
void Colors(HDC hdc, const MenuItem& it, RECT r) {
  FillSys(hdc, r, Lit(it) ? COLOR_HIGHLIGHT : COLOR_MENU);
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(Grey(it) ? COLOR_GRAYTEXT : Lit(it) ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
}

}  // namespace

void PaintMenuBar(HWND hwnd, HDC hdc, const RECT& bar) {
  Wnd* w = W(hwnd);
  Menu* m = w ? MenuOf(w->menu) : nullptr;
  if (!m) return;
  // The item rectangles are brought up to date first, since the loop below draws straight from
  // them.
  LayoutMenuBar(hwnd);
  HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
  for (const MenuItem& it : m->items) {
    RECT r = it.rect;
    // Items that run past the bar are cut at its edge, and those wholly outside are skipped.
    IntersectRect(&r, &r, &bar);
    if (RectEmpty(r)) continue;
    if (it.flags & MF_OWNERDRAW) {
      // No background is filled here; that is left to the owner.
      DrawOwnerItem(hwnd, hdc, w->menu, it, r);
      continue;
    }
    Colors(hdc, it, r);
    if (it.flags & MF_BITMAP) {
      DrawBitmapItem(hdc, it, r);
      continue;
    }
    std::string label = LabelWithMarks(it);
    DrawText(hdc, label.c_str(), static_cast<int>(label.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  SelectObject(hdc, oldFont);
}

void PaintPopupMenu(HWND hwnd, HDC hdc) {
  // Open stores the menu handle in the window's extra bytes before the window is shown.
  HMENU menu = static_cast<HMENU>(GetWindowLong(hwnd, 0));
  Menu* m = MenuOf(menu);
  RECT client;
  GetClientRect(hwnd, &client);
  // Filled even when the menu is gone, because the window procedure reports the background as
  // erased without painting it.
  FillSys(hdc, client, COLOR_MENU);
  if (!m) return;
  HWND owner = GetWindow(hwnd, GW_OWNER);
  HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
  int margin = 2 * SystemCharCell().cx;
  int labelRight = 0;
  for (const MenuItem& it : m->items) labelRight = std::max(labelRight, SystemTextWidth(MenuLabel(it)));
  // Accelerators share one column behind the widest label: with a cell width of 8 and a label of
  // 60 it starts at 16 + 60 + 16 = 92.
  int accelLeft = margin + labelRight + margin;
  for (const MenuItem& it : m->items) {
    RECT r = it.rect;
    // Stretched to the client edge so that the highlight spans the full width.
    r.right = client.right;
    if (it.flags & MF_SEPARATOR) {
      int y = (r.top + r.bottom) / 2;
      FillBox(hdc, r.left, y, r.right, y + 1, COLOR_MENUTEXT);
      continue;
    }
    if (it.flags & MF_OWNERDRAW) {
      DrawOwnerItem(owner, hdc, menu, it, r);
      continue;
    }
    Colors(hdc, it, r);
    int text = Grey(it) ? COLOR_GRAYTEXT : Lit(it) ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT;
    if (it.flags & MF_CHECKED) DrawCheck(hdc, r, margin, text);
    if (it.flags & MF_BITMAP) {
      RECT b = MakeRect(r.left + margin, r.top, r.right, r.bottom);
      DrawBitmapItem(hdc, it, b);
      continue;
    }
    std::string label = LabelWithMarks(it);
    RECT t = MakeRect(r.left + margin, r.top, r.right - margin, r.bottom);
    DrawText(hdc, label.c_str(), static_cast<int>(label.size()), &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    std::string accel = MenuAccelText(it);
    if (!accel.empty()) {
      RECT a = MakeRect(r.left + accelLeft, r.top, r.right - margin, r.bottom);
      // "\a" at the start of the accelerator text right-aligns it.
      UINT align = accel[0] == '\a' ? DT_RIGHT : DT_LEFT;
      if (accel[0] == '\a') accel.erase(0, 1);
      // Without DT_NOPREFIX an '&' in the accelerator text would be taken as a mnemonic mark.
      DrawText(hdc, accel.c_str(), static_cast<int>(accel.size()), &a, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
  }
  // The caller's DC gets its own font back, as the stock font was only borrowed.
  SelectObject(hdc, oldFont);
}

}  // namespace win16::user

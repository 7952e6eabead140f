// LISTBOX: sorted and unsorted lists, single and multiple selection,
// owner-drawn items of fixed and variable height. The list of a combo box
// is one too (class COMBOLBOX).
#include <algorithm>
#include <cstring>

#include "dialogs_internal.h"
#include "win16/charset.h"
#include "win16/dos.h"
#include "win16/drives.h"

namespace win16::user {
namespace {

// Stores the items of a list box, answers the LB_ messages on them, draws them and turns keys and
// clicks into selection changes. ListBoxProc is the entry: it creates a ListState at WM_NCCREATE,
// drops it at WM_NCDESTROY, and passes the window handle to helpers that look the state up again.
// Single selection lives in the state's cur, multiple selection in each item's own flag, and both
// share the caret and the top index. Messages sent to the owner can run code that destroys the
// window, so pointers to the state are fetched again after many of these sends.
struct Item {
  std::string text;
  // The caller's 32-bit value. In an owner-drawn list without strings it is the item itself, taken
  // from lParam on insertion.
  DWORD data = 0;
  // Counts only in multiple and extended selection; a single-selection list goes by cur and leaves
  // this false.
  bool selected = false;
  // Set by Measure or LB_SETITEMHEIGHT, and read for layout only with LBS_OWNERDRAWVARIABLE.
  int height = 0;
};

// One per window, held by the window's control pointer. The indexes cur, caret and top refer to
// positions in items, so code that inserts or removes items has to adjust them.
struct ListState {
  std::vector<Item> items;
  // -1 means that nothing is selected.
  int cur = -1;  // single selection
  // The item that shows the focus rectangle and from which keys start in a multiple-selection
  // list. It stays 0 in an empty list, so check it against the count before using it as an index.
  int caret = 0;
  // Index of the first item drawn; painting, hit testing and item rectangles all measure from
  // here.
  int top = 0;
  int itemHeight = 16;
  HFONT font = 0;
  HWND notify = 0;  // where notifications go
  // The same window as notify for a plain list box, but the combo box's parent for a combo box's
  // list.
  HWND odOwner = 0;  // where owner-draw messages go
  UINT ctlType = ODT_LISTBOX;
  UINT ctlId = 0;
  HWND odItem = 0;
  // True from a button press until its release; mouse moves are ignored otherwise.
  bool tracking = false;
  bool comboList = false;
  int anchor = 0;  // extended selection: where a Shift range starts
};

ListState* Data(HWND h) { return ControlData<ListState>(h); }

bool OwnerDraw(Wnd* w) { return (w->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// An owner-drawn list keeps text only if LBS_HASSTRINGS asks for it. Where this is false, sorting,
// searching and LB_GETTEXT work on the item data instead.
bool HasStrings(Wnd* w) { return !OwnerDraw(w) || (w->style & LBS_HASSTRINGS); }
// True for extended selection as well, so code that treats the two differently has to test
// Extended first.
bool MultiSel(Wnd* w) { return (w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool Extended(Wnd* w) { return (w->style & LBS_EXTENDEDSEL) != 0; }

// Extended selection: the items from the anchor to i become selected,
// the others too unless kept (Ctrl). Says whether anything changed.
bool SelectFromAnchor(ListState* s, int i, bool keepOthers) {
  bool changed = false;
  int lo = std::min(s->anchor, i), hi = std::max(s->anchor, i);
  for (int k = 0; k < static_cast<int>(s->items.size()); ++k) {
    // With the anchor at 5 and i at 2, items 2 to 5 are wanted. Without keepOthers a selected item
    // 7 is cleared; with it, item 7 stays selected.
    bool want = (k >= lo && k <= hi) || (keepOthers && s->items[k].selected);
    if (s->items[k].selected != want) {
      s->items[k].selected = want;
      changed = true;
    }
  }
  return changed;
}

void Notify(HWND hwnd, int code) {
  Wnd* w = W(hwnd);
  ListState* s = Data(hwnd);
  if (!w || !s) return;
  // Without LBS_NOTIFY the parent hears nothing except the out-of-space error.
  if (!(w->style & LBS_NOTIFY) && code != LBN_ERRSPACE) return;
  if (!s->notify) return;
  // A combo box's list reports under the fixed id 1000 instead of its own window id.
  Send(s->notify, WM_COMMAND, s->comboList ? 1000 : w->id, MAKELPARAM(hwnd, static_cast<WORD>(code)));
}

// Orders two items: negative if a comes first, 0 if they are equal, positive if b does. Text is
// compared in upper case, so case makes no difference; without strings the owner decides through
// WM_COMPAREITEM.
int Compare(HWND hwnd, const Item& a, int aIndex, const Item& b, int bIndex) {
  Wnd* w = W(hwnd);
  ListState* s = Data(hwnd);
  if (HasStrings(w)) {
    std::string x = charset::AnsiUpperString(a.text), y = charset::AnsiUpperString(b.text);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  COMPAREITEMSTRUCT c{};
  c.CtlType = s->ctlType;
  c.CtlID = s->ctlId;
  c.hwndItem = s->odItem;
  c.itemID1 = static_cast<UINT>(aIndex);
  c.itemData1 = a.data;
  c.itemID2 = static_cast<UINT>(bIndex);
  c.itemData2 = b.data;
  // Only the low 16 bits of the answer count, read as signed, so 0xFFFF from the owner means -1.
  return static_cast<int16_t>(Send(s->odOwner, WM_COMPAREITEM, 0, reinterpret_cast<LPARAM>(&c)));
}

void Measure(HWND hwnd, int index, Item& item) {
  ListState* s = Data(hwnd);
  MEASUREITEMSTRUCT m{};
  m.CtlType = s->ctlType;
  m.CtlID = s->ctlId;
  m.itemID = static_cast<UINT>(index);
  // The current default goes in first, so an owner that leaves the field alone gets items of that
  // height.
  m.itemHeight = static_cast<UINT>(s->itemHeight);
  m.itemData = item.data;
  Send(s->odOwner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&m));
  item.height = static_cast<int>(m.itemHeight);
}

// The height is never less than 1, so loops that add up heights always move forward, even if the
// owner measured an item as 0.
int HeightOf(Wnd* w, ListState* s, int i) {
  if ((w->style & LBS_OWNERDRAWVARIABLE) && i >= 0 && i < static_cast<int>(s->items.size()))
    return std::max(1, s->items[i].height);
  return std::max(1, s->itemHeight);
}

// Counts the items that fit whole from top downwards, but at least 1. With a client height of 50
// and items of 16, the sums are 16, 32, 48 and 64, so the result is 3.
int VisibleCount(HWND hwnd) {
  Wnd* w = W(hwnd);
  ListState* s = Data(hwnd);
  RECT r;
  GetClientRect(hwnd, &r);
  int y = 0, n = 0;
  for (int i = s->top; i < static_cast<int>(s->items.size()); ++i) {
    y += HeightOf(w, s, i);
    // The first item counts even when it is taller than the window.
    if (y > r.bottom && n > 0) break;
    ++n;
  }
  return std::max(1, n);
}

void ShowItem(HWND hwnd, int index) {
  ListState* s = Data(hwnd);
  if (index < 0) return;
  // Scrolling up puts the item at the top; scrolling down moves one item at a time until it fits.
  // The count is taken anew at each step because heights may differ. With 3 visible, top 0 and
  // index 5, top ends at 3.
  if (index < s->top) s->top = index;
  while (index >= s->top + VisibleCount(hwnd) && s->top < index) ++s->top;
}

void Redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, TRUE); }

// Tells the owner of an owner-drawn list that an item is going away, so that it can free what the
// data refers to. Call it while the item is still in the list, since its data is read from there.
void DeleteNotice(HWND hwnd, int index) {
  Wnd* w = W(hwnd);
  ListState* s = Data(hwnd);
  if (!OwnerDraw(w)) return;
  DELETEITEMSTRUCT d{};
  d.CtlType = s->ctlType;
  d.CtlID = s->ctlId;
  d.itemID = static_cast<UINT>(index);
  d.hwndItem = s->odItem;
  d.itemData = s->items[index].data;
  Send(s->odOwner, WM_DELETEITEM, 0, reinterpret_cast<LPARAM>(&d));
}

// Adds an item and returns its index. A sorted insert ignores the index given; otherwise a
// negative index appends and one beyond the count fails with LB_ERR.
LRESULT Insert(HWND hwnd, int index, LPARAM lParam, bool sorted) {
  Wnd* w = W(hwnd);
  ListState* s = Data(hwnd);
  Item item;
  if (HasStrings(w)) item.text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
  // With strings, lParam is the text pointer, so the data starts at 0 and is set later with
  // LB_SETITEMDATA.
  if (!HasStrings(w) || OwnerDraw(w)) item.data = HasStrings(w) ? 0 : static_cast<DWORD>(lParam);
  int n = static_cast<int>(s->items.size());
  if (sorted) {
    index = n;
    for (int i = 0; i < n; ++i) {
      // The new item has no position yet and is passed as -1. The strict test puts it after its
      // equals: a second "b" in a, b, c goes in at 2.
      if (Compare(hwnd, item, -1, s->items[i], i) < 0) {
        index = i;
        break;
      }
    }
  } else if (index < 0) {
    index = n;
  } else if (index > n) {
    return LB_ERR;
  }
  // Variable heights are asked for once, before the item enters the list; painting then uses the
  // stored value.
  if (w->style & LBS_OWNERDRAWVARIABLE) Measure(hwnd, index, item);
  if (!(s = Data(hwnd))) return LB_ERR;
  s->items.insert(s->items.begin() + index, std::move(item));
  // Keeps the selection on the same item: with cur at 3, an insert at 1 makes it 4. With no
  // selection cur is -1, which is below any index here, and stays so.
  if (s->cur >= index) ++s->cur;
  if (s->caret > index && s->caret < static_cast<int>(s->items.size())) ++s->caret;
  Redraw(hwnd);
  return index;
}

// Sets the single selection without notifying, so that callers can decide: LB_SETCURSEL stays
// silent while keys and clicks report. An index of -1 clears the selection but leaves the caret
// and the scroll position.
void SelectSingle(HWND hwnd, int index) {
  ListState* s = Data(hwnd);
  s->cur = index;
  if (index >= 0) {
    s->caret = index;
    ShowItem(hwnd, index);
  }
  Redraw(hwnd);
}

// Maps a client y to an item index by adding heights from top, or gives -1 above the client area
// or below the last item. With items of 16 and top at 4, y 20 gives item 5.
int ItemAt(HWND hwnd, int y) {
  Wnd* w = W(hwnd);
  ListState* s = Data(hwnd);
  if (y < 0) return -1;
  int at = 0;
  for (int i = s->top; i < static_cast<int>(s->items.size()); ++i) {
    at += HeightOf(w, s, i);
    if (y < at) return i;
  }
  return -1;
}

// Searches from the item after start, wraps at the end and tries start itself last. With 4 items
// and start 2 the order is 3, 0, 1, 2; -1 or an index out of range searches from the first item.
LRESULT Find(HWND hwnd, int start, LPARAM lParam, bool exact) {
  Wnd* w = W(hwnd);
  ListState* s = Data(hwnd);
  int n = static_cast<int>(s->items.size());
  if (n == 0) return LB_ERR;
  if (start < -1 || start >= n) start = -1;
  std::string key;
  if (HasStrings(w)) key = charset::AnsiUpperString(lParam ? reinterpret_cast<LPCSTR>(lParam) : "");
  for (int k = 1; k <= n; ++k) {
    int i = (start + k) % n;
    const Item& it = s->items[i];
    if (!HasStrings(w)) {
      // Without strings the data must be equal, and exact makes no difference.
      if (it.data == static_cast<DWORD>(lParam)) return i;
      continue;
    }
    std::string t = charset::AnsiUpperString(it.text);
    if (exact ? t == key : t.compare(0, key.size(), key) == 0) return i;
  }
  return LB_ERR;
}

// Carries out a keyboard move to an item. The index is clamped, so callers may pass positions
// before the first or after the last item. Notification comes last, and only if the selection
// changed.
void MoveTo(HWND hwnd, int index) {
  Wnd* w = W(hwnd);
  ListState* s = Data(hwnd);
  int n = static_cast<int>(s->items.size());
  if (n == 0) return;
  index = std::clamp(index, 0, n - 1);
  if (Extended(w)) {
    // The keys move the selection with the caret; Shift stretches it from
    // the anchor.
    s->caret = index;
    // A negative key state means the key is down. Without Shift the anchor follows the caret, so
    // the range shrinks to this one item.
    if (GetKeyState(VK_SHIFT) >= 0) s->anchor = index;
    bool changed = SelectFromAnchor(s, index, false);
    ShowItem(hwnd, index);
    Redraw(hwnd);
    if (changed) Notify(hwnd, LBN_SELCHANGE);
    return;
  }
  // In plain multiple selection the keys move only the caret; the space bar changes the selection.
  if (MultiSel(w)) {
    s->caret = index;
    ShowItem(hwnd, index);
    Redraw(hwnd);
    return;
  }
  bool changed = s->cur != index;
  SelectSingle(hwnd, index);
  if (changed) Notify(hwnd, LBN_SELCHANGE);
}

void OnKey(HWND hwnd, WPARAM key) {
  Wnd* w = W(hwnd);
  ListState* s = Data(hwnd);
  if (w->style & LBS_WANTKEYBOARDINPUT) {
    LRESULT r = static_cast<int16_t>(
        Send(s->odOwner, WM_VKEYTOITEM, key, MAKELPARAM(hwnd, s->caret)));
    // -2 says the owner has dealt with the key, and an index of 0 or more says where to go. -1
    // falls through to the usual handling below.
    if (!(s = Data(hwnd)) || r == -2) return;
    if (r >= 0) {
      MoveTo(hwnd, static_cast<int>(r));
      return;
    }
  }
  int n = static_cast<int>(s->items.size());
  int from = MultiSel(w) ? s->caret : (s->cur < 0 ? -1 : s->cur);
  // One item less than a full page, so that one item stays in view as context.
  int page = std::max(1, VisibleCount(hwnd) - 1);
  switch (key) {
    case VK_UP: MoveTo(hwnd, from < 0 ? 0 : from - 1); break;
    // With nothing selected, from is -1 and this goes to the first item.
    case VK_DOWN: MoveTo(hwnd, from + 1); break;
    case VK_HOME: MoveTo(hwnd, 0); break;
    case VK_END: MoveTo(hwnd, n - 1); break;
    case VK_PRIOR: MoveTo(hwnd, from - page); break;
    case VK_NEXT: MoveTo(hwnd, from + page); break;
    case VK_SPACE:
      if (MultiSel(w) && s->caret < n) {
        s->items[s->caret].selected = !s->items[s->caret].selected;
        Redraw(hwnd);
        Notify(hwnd, LBN_SELCHANGE);
      }
      break;
    default: break;
  }
}

void OnChar(HWND hwnd, WPARAM ch) {
  Wnd* w = W(hwnd);
  ListState* s = Data(hwnd);
  if (!HasStrings(w)) {
    LRESULT r = static_cast<int16_t>(Send(s->odOwner, WM_CHARTOITEM, ch, MAKELPARAM(hwnd, s->caret)));
    if (Data(hwnd) && r >= 0) MoveTo(hwnd, static_cast<int>(r));
    return;
  }
  if (ch < 0x20) return;
  char key[2] = {static_cast<char>(ch), 0};
  // The search begins after the current item, so typing the same letter again steps through the
  // items that start with it and wraps round.
  int from = MultiSel(w) ? s->caret : s->cur;
  LRESULT i = Find(hwnd, from, reinterpret_cast<LPARAM>(key), false);
  if (i != LB_ERR) MoveTo(hwnd, static_cast<int>(i));
}

// Handles a press, or with track a mouse move while the button is down. Points that hit no item
// change nothing, so dragging outside the items does not scroll.
void OnClick(HWND hwnd, LPARAM lParam, bool track) {
  Wnd* w = W(hwnd);
  ListState* s = Data(hwnd);
  int i = ItemAt(hwnd, static_cast<int16_t>(HIWORD(lParam)));
  if (i < 0) return;
  if (Extended(w)) {
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    // Moves within one item arrive in numbers; only reaching another item needs work.
    if (track && s->caret == i) return;
    bool changed;
    if (track || shift) {
      // Dragging stretches the range from the item first pressed. From 2 to 5 and back to 3 leaves
      // 2 and 3 selected, but with Ctrl down 4 and 5 stay selected too.
      changed = SelectFromAnchor(s, i, ctrl);
    } else if (ctrl) {
      s->anchor = i;
      s->items[i].selected = !s->items[i].selected;
      changed = true;
    } else {
      s->anchor = i;
      changed = SelectFromAnchor(s, i, false);
    }
    s->caret = i;
    Redraw(hwnd);
    if (changed) Notify(hwnd, LBN_SELCHANGE);
    return;
  }
  if (MultiSel(w)) {
    // A press toggles the item; following the drag as well would toggle it over and over.
    if (track) return;
    s->caret = i;
    s->items[i].selected = !s->items[i].selected;
    Redraw(hwnd);
    Notify(hwnd, LBN_SELCHANGE);
    return;
  }
  if (track && s->cur == i) return;
  SelectSingle(hwnd, i);
  // Unlike MoveTo, a press on the item already selected is reported too.
  Notify(hwnd, LBN_SELCHANGE);
}

// LB_DIR: the files a pattern matches, then directories as "[name]" and
// drives as "[-c-]" when the attributes ask; DDL_EXCLUSIVE lists only the
// kinds asked for. Returns the index of the last item added.
LRESULT AddDirectory(HWND hwnd, UINT attributes, LPCSTR pattern) {
  std::string spec = pattern && *pattern ? pattern : "*.*";
  BYTE kinds = static_cast<BYTE>(attributes & (DDL_READONLY | DDL_HIDDEN | DDL_SYSTEM | DDL_DIRECTORY | DDL_ARCHIVE));
  bool exclusive = (attributes & DDL_EXCLUSIVE) != 0;
  LRESULT last = LB_ERR;
  auto add = [&](const std::string& text) {
    // Going through LB_ADDSTRING lets LBS_SORT apply, so in a sorted list the order of adding
    // below does not decide the final order.
    LRESULT r = SendMessage(hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (r >= 0) last = r;
    return r >= 0;
  };
  std::vector<std::string> files, dirs;
  dos::FindData fd{};
  for (WORD e = dos::FindFirst(spec.c_str(), kinds, &fd); e == 0; e = dos::FindNext(&fd)) {
    std::string name = charset::AnsiLowerString(fd.name);
    bool dir = (fd.attrib & DDL_DIRECTORY) != 0;
    if (dir) {
      if (attributes & DDL_DIRECTORY) dirs.push_back("[" + name + "]");
      continue;
    }
    // Exclusive: only files that carry one of the asked-for attributes.
    if (exclusive && !(fd.attrib & kinds & (DDL_READONLY | DDL_HIDDEN | DDL_SYSTEM | DDL_ARCHIVE))) continue;
    files.push_back(name);
  }
  // Below the root the parent is there too.
  if (attributes & DDL_DIRECTORY) {
    size_t sep = spec.find_last_of("\\:");
    std::string dir = sep == std::string::npos ? "." : spec.substr(0, sep + 1);
    // The trailing backslash is removed except in a root: "C:\WIN\*.TXT" gives "C:\WIN", while
    // "C:\*.*" keeps "C:\".
    if (dir.size() > 1 && dir.back() == '\\' && dir[dir.size() - 2] != ':') dir.pop_back();
    std::string full;
    // A root such as "C:\" is 3 characters long, so anything longer lies below it and has a
    // parent.
    if (dos::FullPath(dir, &full) && full.size() > 3) dirs.insert(dirs.begin(), "[..]");
  }
  for (const std::string& f : files)
    if (!add(f)) return LB_ERRSPACE;
  for (const std::string& d : dirs)
    if (!add(d)) return LB_ERRSPACE;
  if (attributes & DDL_DRIVES) {
    for (char c = 'A'; c <= 'Z'; ++c)
      if (dos::DriveExists(c) && !add(std::string("[-") + static_cast<char>(c + 'a' - 'A') + "-]")) return LB_ERRSPACE;
  }
  return last;
}

void PaintTexts(HWND hwnd, Wnd* w, ListState* s, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  HBRUSH brush = ControlColors(hwnd, dc, CTLCOLOR_LISTBOX, s->odOwner);
  HGDIOBJ oldFont = SelectControlFont(hwnd, dc);
  // Read after ControlColors, so a text colour set in the DC by then is used for unselected items.
  // A disabled list is grey whatever that colour is.
  COLORREF text = (w->style & WS_DISABLED) ? GetSysColor(COLOR_GRAYTEXT) : GetTextColor(dc);
  FillRect(dc, &client, brush);
  SetBkMode(dc, TRANSPARENT);
  UINT fmt = DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER | ((w->style & LBS_USETABSTOPS) ? DT_EXPANDTABS : 0);
  int y = 0;
  for (int i = s->top; i < static_cast<int>(s->items.size()) && y < client.bottom; ++i) {
    int h = HeightOf(w, s, i);
    RECT r = MakeRect(0, y, client.right, y + h);
    // Multiple selection goes by the item's flag, single selection by cur.
    bool sel = MultiSel(w) ? s->items[i].selected : s->cur == i;
    if (sel) FillSys(dc, r, COLOR_HIGHLIGHT);
    SetTextColor(dc, sel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
    RECT t = MakeRect(r.left + 2, r.top, r.right, r.bottom);
    const std::string& str = s->items[i].text;
    DrawText(dc, str.c_str(), static_cast<int>(str.size()), &t, fmt);
    if (GetFocus() == hwnd && s->caret == i) DrawFocusRect(dc, &r);
    y += h;
  }
  // The old font goes back in before the caller ends painting and gives up the DC.
  SelectObject(dc, oldFont);
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  // Looked up after BeginPaint, which can send messages of its own. EndPaint is reached even if
  // the window's state is gone, since each BeginPaint needs its match.
  Wnd* w = W(hwnd);
  ListState* s = Data(hwnd);
  if (w && s && OwnerDraw(w)) {
    RECT client;
    GetClientRect(hwnd, &client);
    int y = 0;
    for (int i = s->top; i < static_cast<int>(s->items.size()) && y < client.bottom; ++i) {
      DRAWITEMSTRUCT d{};
      d.CtlType = s->ctlType;
      d.CtlID = s->ctlId;
      d.itemID = static_cast<UINT>(i);
      d.itemAction = ODA_DRAWENTIRE;
      bool sel = MultiSel(w) ? s->items[i].selected : s->cur == i;
      d.itemState = static_cast<UINT>((sel ? ODS_SELECTED : 0) |
                                      ((GetFocus() == hwnd && s->caret == i) ? ODS_FOCUS : 0) |
                                      ((w->style & WS_DISABLED) ? ODS_DISABLED : 0));
      d.hwndItem = s->odItem;
      d.hDC = dc;
      int h = HeightOf(w, s, i);
      d.rcItem = RECT{0, static_cast<int16_t>(y), client.right, static_cast<int16_t>(y + h)};
      d.itemData = s->items[i].data;
      Send(s->odOwner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&d));
      // The owner may destroy the list while drawing an item, so both pointers are renewed before
      // the next one.
      if (!(w = W(hwnd)) || !(s = Data(hwnd))) break;
      y += h;
    }
  } else if (w && s) {
    PaintTexts(hwnd, w, s, dc);
  }
  EndPaint(hwnd, &ps);
}

}  // namespace

// Window procedure for both the list box and the combo box's list. Messages that come while no
// state exists go to DefWindowProc. The state pointer, count and index are taken once at the top,
// so a case that sends messages must not rely on the old values afterwards.
LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Wnd* w = W(hwnd);
  if (!w) return 0;
  if (msg == WM_NCCREATE) w->control = std::make_shared<ListState>();
  ListState* s = Data(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  int n = static_cast<int>(s->items.size());
  // Many LB_ messages carry the index in the low word of wParam; as a signed value, 0xFFFF becomes
  // -1.
  int index = static_cast<int16_t>(wParam);
  switch (msg) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      s->notify = cs ? cs->hwndParent : 0;
      s->odOwner = s->notify;
      s->ctlId = w->id;
      s->odItem = hwnd;
      s->comboList = w->cls->name == "COMBOLBOX";
      if (s->comboList) {
        // The combo box answers for its list: owner-draw messages go to
        // the combo box's parent, naming the combo box.
        if (Wnd* combo = W(s->notify)) {
          s->odOwner = combo->parent;
          s->ctlType = ODT_COMBOBOX;
          s->ctlId = combo->id;
          s->odItem = combo->handle;
        }
      }
      // The default height is one character cell of the parent's font, or of the list's own if it
      // has no parent.
      s->itemHeight = WindowCharCell(s->notify ? s->notify : hwnd).cy;
      // A fixed height is asked for once, here, with an empty probe item; variable heights are
      // asked for on each insert.
      if (w->style & LBS_OWNERDRAWFIXED) {
        Item probe;
        Measure(hwnd, 0, probe);
        if ((s = Data(hwnd))) s->itemHeight = std::max(1, probe.height);
      }
      return 0;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING:
      return Insert(hwnd, -1, lParam, (w->style & LBS_SORT) != 0);
    case LB_INSERTSTRING:
      return Insert(hwnd, index, lParam, false);
    case LB_DELETESTRING: {
      if (index < 0 || index >= n) return LB_ERR;
      DeleteNotice(hwnd, index);
      // The owner has just been told of the deletion and may have destroyed the window or
      // shortened the list, so both are checked again before erasing.
      if (!(s = Data(hwnd)) || index >= static_cast<int>(s->items.size())) return LB_ERR;
      s->items.erase(s->items.begin() + index);
      // Deleting the selected item leaves no selection; deleting one before it moves the index
      // down, so cur 4 becomes 3 when item 2 goes.
      if (s->cur == index) s->cur = -1;
      else if (s->cur > index) --s->cur;
      if (s->caret >= static_cast<int>(s->items.size())) s->caret = std::max(0, static_cast<int>(s->items.size()) - 1);
      if (s->top >= static_cast<int>(s->items.size())) s->top = std::max(0, static_cast<int>(s->items.size()) - 1);
      Redraw(hwnd);
      return static_cast<LRESULT>(s->items.size());
    }
    case LB_RESETCONTENT:
      for (int i = 0; i < n; ++i) {
        DeleteNotice(hwnd, i);
        if (!(s = Data(hwnd))) return 0;
      }
      s->items.clear();
      s->cur = -1;
      s->caret = s->top = 0;
      Redraw(hwnd);
      return 0;
    case LB_SETCURSEL:
      if (MultiSel(w)) return LB_ERR;
      // An index of -1 is the usual way to clear the selection, and it returns LB_ERR although the
      // clearing took place.
      if (index < 0 || index >= n) {
        SelectSingle(hwnd, -1);
        return LB_ERR;
      }
      SelectSingle(hwnd, index);
      return index;
    case LB_GETCURSEL:
      // In a multiple-selection list this reports the caret, which need not be a selected item.
      if (MultiSel(w)) return n ? s->caret : LB_ERR;
      return s->cur;
    case LB_SETSEL: {
      if (!MultiSel(w)) return LB_ERR;
      int i = static_cast<int16_t>(LOWORD(lParam));
      // -1 applies the state to all items and leaves the caret alone; a single item takes the
      // caret with it.
      if (i == -1) {
        for (Item& it : s->items) it.selected = wParam != 0;
      } else {
        if (i < 0 || i >= n) return LB_ERR;
        s->items[i].selected = wParam != 0;
        s->caret = i;
      }
      Redraw(hwnd);
      return 0;
    }
    case LB_GETSEL:
      if (index < 0 || index >= n) return LB_ERR;
      return MultiSel(w) ? s->items[index].selected : s->cur == index;
    case LB_SELITEMRANGE: {
      if (!MultiSel(w)) return LB_ERR;
      int a = LOWORD(lParam), b = HIWORD(lParam);
      if (a > b) std::swap(a, b);
      // Ends may come in either order and may pass the last item: 5 and 2 in a list of 4 affects
      // items 2 and 3.
      for (int i = a; i <= b && i < n; ++i) s->items[i].selected = wParam != 0;
      Redraw(hwnd);
      return 0;
    }
    case LB_GETSELCOUNT: {
      if (!MultiSel(w)) return LB_ERR;
      return std::count_if(s->items.begin(), s->items.end(), [](const Item& it) { return it.selected; });
    }
    case LB_GETSELITEMS: {
      if (!MultiSel(w)) return LB_ERR;
      auto* out = reinterpret_cast<int16_t*>(lParam);
      int k = 0;
      // wParam is the room in the caller's array, counted in 16-bit entries; further selected
      // items are not written.
      for (int i = 0; i < n && k < static_cast<int>(wParam); ++i)
        if (s->items[i].selected) out[k++] = static_cast<int16_t>(i);
      return k;
    }
    case LB_GETTEXT:
      if (index < 0 || index >= n || !lParam) return LB_ERR;
      if (!HasStrings(w)) {
        std::memcpy(reinterpret_cast<void*>(lParam), &s->items[index].data, 4);
        return 4;
      }
      // The terminator is copied but not counted in the result, so the buffer needs one byte more
      // than LB_GETTEXTLEN returns.
      std::memcpy(reinterpret_cast<char*>(lParam), s->items[index].text.c_str(), s->items[index].text.size() + 1);
      return static_cast<LRESULT>(s->items[index].text.size());
    case LB_GETTEXTLEN:
      if (index < 0 || index >= n) return LB_ERR;
      return HasStrings(w) ? static_cast<LRESULT>(s->items[index].text.size()) : 4;
    case LB_GETCOUNT:
      return n;
    case LB_FINDSTRING:
      return Find(hwnd, index, lParam, false);
    case LB_FINDSTRINGEXACT:
      return Find(hwnd, index, lParam, true);
    case LB_SELECTSTRING: {
      LRESULT i = Find(hwnd, index, lParam, false);
      if (i == LB_ERR) return LB_ERR;
      if (MultiSel(w)) {
        s->caret = static_cast<int>(i);
        ShowItem(hwnd, s->caret);
        Redraw(hwnd);
      } else {
        SelectSingle(hwnd, static_cast<int>(i));
      }
      return i;
    }
    case LB_GETTOPINDEX:
      return s->top;
    case LB_SETTOPINDEX:
      if (index < 0 || index >= n) return LB_ERR;
      s->top = index;
      Redraw(hwnd);
      return 0;
    case LB_GETITEMDATA:
      if (index < 0 || index >= n) return LB_ERR;
      return static_cast<LRESULT>(s->items[index].data);
    case LB_SETITEMDATA:
      if (index < 0 || index >= n) return LB_ERR;
      s->items[index].data = static_cast<DWORD>(lParam);
      return 0;
    case LB_GETITEMRECT: {
      if (index < 0 || index >= n || !lParam) return LB_ERR;
      RECT client;
      GetClientRect(hwnd, &client);
      // Position relative to the client top, negative for items scrolled off above. With top 3 and
      // items of 16, item 1 starts at -32.
      int y = 0;
      if (index >= s->top)
        for (int i = s->top; i < index; ++i) y += HeightOf(w, s, i);
      else
        for (int i = index; i < s->top; ++i) y -= HeightOf(w, s, i);
      *reinterpret_cast<RECT*>(lParam) =
          RECT{0, static_cast<int16_t>(y), client.right, static_cast<int16_t>(y + HeightOf(w, s, index))};
      return 0;
    }
    case LB_SETCARETINDEX:
      if (index < 0 || index >= n) return LB_ERR;
      s->caret = index;
      ShowItem(hwnd, index);
      Redraw(hwnd);
      return 0;
    case LB_GETCARETINDEX:
      return s->caret;
    case LB_SETITEMHEIGHT:
      // Heights from 1 to 255 are accepted.
      if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return LB_ERR;
      if (w->style & LBS_OWNERDRAWVARIABLE) {
        if (index < 0 || index >= n) return LB_ERR;
        s->items[index].height = LOWORD(lParam);
      } else {
        s->itemHeight = LOWORD(lParam);
      }
      Redraw(hwnd);
      return 0;
    case LB_GETITEMHEIGHT:
      // An index out of range is not an error here: HeightOf falls back to the common height.
      return HeightOf(w, s, (w->style & LBS_OWNERDRAWVARIABLE) ? index : 0);
    case LB_SETTABSTOPS:
      return TRUE;
    case LB_DIR:
      return AddDirectory(hwnd, static_cast<UINT>(wParam), reinterpret_cast<LPCSTR>(lParam));
    case WM_KEYDOWN:
      OnKey(hwnd, wParam);
      return 0;
    case WM_CHAR:
      OnChar(hwnd, wParam);
      return 0;
    case WM_LBUTTONDOWN: {
      if (s->comboList) {
        RECT client;
        GetClientRect(hwnd, &client);
        POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
        if (!PtInRect(&client, p)) {
          // A press outside the dropped list closes it unchanged.
          if (s->notify) Send(s->notify, WM_COMMAND, 1000, MAKELPARAM(hwnd, 0xFFFE));
          return 0;
        }
      }
      // A combo box's list does not take the focus when pressed.
      if (GetFocus() != hwnd && !s->comboList) SetFocus(hwnd);
      if (!(s = Data(hwnd))) return 0;
      OnClick(hwnd, lParam, false);
      // The notification sent by OnClick may have destroyed the list; capture is taken only if it
      // is still there. Capture keeps moves and the release coming when the mouse leaves the
      // window.
      if ((s = Data(hwnd))) {
        s->tracking = true;
        SetCapture(hwnd);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->tracking) OnClick(hwnd, lParam, true);
      return 0;
    case WM_LBUTTONUP:
      if (s->tracking) {
        // Cleared before capture is released and the combo box is told, so mouse moves arriving
        // during those calls no longer change the selection.
        s->tracking = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        // The combo box's list ends with the release.
        if (s->comboList && s->notify) Send(s->notify, WM_COMMAND, 1000, MAKELPARAM(hwnd, 0xFFFF));
      }
      return 0;
    case WM_LBUTTONDBLCLK:
      // A double click arrives in place of the second press, so it selects like a press first and
      // LBN_DBLCLK follows the selection change. Tracking is not started.
      OnClick(hwnd, lParam, false);
      if (Data(hwnd)) Notify(hwnd, LBN_DBLCLK);
      return 0;
    case WM_SETFOCUS:
      // The focus rectangle is drawn only while the list has the focus, so gaining or losing it
      // needs a repaint.
      Redraw(hwnd);
      Notify(hwnd, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      Redraw(hwnd);
      Notify(hwnd, LBN_KILLFOCUS);
      return 0;
    case WM_SETFONT:
      s->font = static_cast<HFONT>(wParam);
      if (lParam) Redraw(hwnd);
      return 0;
    case WM_GETFONT:
      return s->font;
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_DESTROY:
      // Owners get their delete notices here, while items and state still exist; WM_NCDESTROY then
      // drops the state itself.
      for (int i = 0; i < n; ++i) {
        DeleteNotice(hwnd, i);
        if (!(s = Data(hwnd))) break;
      }
      if (s) s->items.clear();
      break;
    case WM_NCDESTROY:
      w->control.reset();
      break;
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace win16::user

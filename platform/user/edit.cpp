// EDIT: single- and multi-line text fields.
#include <algorithm>
#include <cstring>

#include "dialogs_internal.h"
#include "win16/charset.h"

namespace win16::user {
namespace {

// Lives in Wnd::control from WM_NCCREATE to WM_NCDESTROY. The text itself is in Wnd::text, and
// anchor and caret are offsets into it; the caret may lie on either side of the anchor.
struct EditState {
  size_t anchor = 0;  // the selection runs from anchor to caret
  size_t caret = 0;
  // Most characters that typing, pasting or WM_SETTEXT may leave in the field.
  size_t limit = 30000;
  bool modified = false;
  char passwordChar = 0;
  HFONT font = 0;
  bool canUndo = false;
  // The whole text before the last change. There is one level of undo, and undoing swaps it with
  // the current text.
  std::string undoText;
  size_t undoAnchor = 0, undoCaret = 0;
  bool dragging = false;
  int scrollX = 0;  // pixels of the lines scrolled out to the left
  int topLine = 0;  // multi-line: the first line in view
};

// Null outside the life of the EditState, which is why EditProc checks it before handling a
// message.
EditState* Data(HWND h) { return ControlData<EditState>(h); }

bool Multi(Wnd* w) { return (w->style & ES_MULTILINE) != 0; }

// The selection is the half-open range from SelMin to SelMax, empty when the two are equal.
size_t SelMin(const EditState* e) { return std::min(e->anchor, e->caret); }
size_t SelMax(const EditState* e) { return std::max(e->anchor, e->caret); }

// What a piece of a line looks like: the password character stands for
// every character.
std::string Shown(const EditState* e, const std::string& s) {
  // The result is as long as the input, so offsets into the text also hold for what is shown.
  return e->passwordChar ? std::string(s.size(), e->passwordChar) : s;
}

// Widths in the control's own font.
struct Meter {
  // Holds a device context with the control's font selected for as long as it lives, so keep its
  // scope short. The destructor puts the old font back before releasing the context.
  explicit Meter(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {
    if (dc_) old_ = SelectControlFont(hwnd, dc_);
  }
  ~Meter() {
    if (!dc_) return;
    SelectObject(dc_, old_);
    ReleaseDC(hwnd_, dc_);
  }
  int Width(const std::string& s) const {
    if (s.empty()) return 0;
    if (dc_) return LOWORD(GetTextExtent(dc_, s.c_str(), static_cast<int>(s.size())));
    return static_cast<int>(s.size()) * WindowCharCell(hwnd_).cx;
  }
  int Height() const {
    TEXTMETRIC tm{};
    if (dc_ && GetTextMetrics(dc_, &tm) && tm.tmHeight > 0) return tm.tmHeight;
    return WindowCharCell(hwnd_).cy;
  }
  Meter(const Meter&) = delete;
  Meter& operator=(const Meter&) = delete;

 private:
  HWND hwnd_;
  HDC dc_;
  HGDIOBJ old_ = 0;
};

constexpr int kLeftMargin = 1;

// A multi-line edit without sideways scrolling breaks its lines between
// words to its width; the edit being handled says so here.
struct WrapContext {
  HWND hwnd = 0;
  int width = 0;  // 0: lines break only at CR LF
};
// LineStarts and LineEnd read this instead of taking a window. While it is null they break lines
// only at CR LF.
thread_local const WrapContext* tWrap = nullptr;

// EditProc opens one for each message. Notifications and focus changes can enter another edit's
// EditProc before this one returns, so the previous context is saved and put back. It isn't
// copyable because tWrap points at its own ctx member.
struct WrapScope {
  explicit WrapScope(HWND hwnd) : saved(tWrap) {
    Wnd* w = W(hwnd);
    ctx.hwnd = hwnd;
    if (w && (w->style & ES_MULTILINE) && !(w->style & ES_AUTOHSCROLL)) {
      RECT r;
      GetClientRect(hwnd, &r);
      // Kept at 1 or more, since 0 would turn wrapping off.
      ctx.width = std::max(1, r.right - 2 * kLeftMargin);
    }
    tWrap = &ctx;
  }
  ~WrapScope() { tWrap = saved; }
  WrapScope(const WrapScope&) = delete;
  WrapScope& operator=(const WrapScope&) = delete;
  WrapContext ctx;
  const WrapContext* saved;
};

// Soft breaks of one hard line [a, e): a line takes words while they fit,
// the spaces after a word stay on its line, a word wider than the line is
// cut where it overflows.
void Wrap(const std::string& t, size_t a, size_t e, const Meter& m, int width, std::vector<size_t>* starts) {
  size_t line = a;
  while (line < e) {
    if (m.Width(t.substr(line, e - line)) <= width) return;
    // With characters 10 wide and a width of 50, "aaa bb cc" gives fit = 5. The last space up to
    // there is at 3, so the next line starts at 4, and its "bb cc" fits exactly.
    size_t fit = line + 1;  // at least one character per line
    while (fit < e && m.Width(t.substr(line, fit + 1 - line)) <= width) ++fit;
    size_t cut = fit;
    // The search includes position fit itself: a space there means a word ended right at the edge,
    // so the whole word stays and the spaces after it are skipped.
    size_t space = t.find_last_of(' ', fit);
    if (space != std::string::npos && space >= line && space < fit) cut = space + 1;
    else if (space != std::string::npos && space == fit) cut = fit;
    while (cut < e && t[cut] == ' ') ++cut;
    // Spaces that run to the end of the hard line don't open an empty line.
    if (cut >= e) return;
    starts->push_back(cut);
    line = cut;
  }
}

// Line starts of a multi-line text; lines end at CR LF and, when it
// wraps, where a line is full.
std::vector<size_t> LineStarts(const std::string& t) {
  // The result holds at least the start 0, so it can be indexed with what LineOf returns. "a\r\nb"
  // gives 0 and 3, and a text ending in CR LF has an empty last line. Nothing is cached: each call
  // works from the current text and measures again when wrapping.
  std::vector<size_t> starts{0};
  std::vector<size_t> hard{0};
  for (size_t i = 0; i + 1 < t.size(); ++i)
    if (t[i] == '\r' && t[i + 1] == '\n') hard.push_back(i + 2);
  if (!tWrap || tWrap->width <= 0) return hard;
  Meter m(tWrap->hwnd);
  starts.clear();
  for (size_t k = 0; k < hard.size(); ++k) {
    size_t a = hard[k];
    size_t e = t.find("\r\n", a);
    if (e == std::string::npos) e = t.size();
    starts.push_back(a);
    Wrap(t, a, e, m, tWrap->width, &starts);
  }
  return starts;
}

// Picks the last start not beyond index. An offset at a soft break therefore belongs to the line
// below, and the offset of a CR to the line it ends.
size_t LineOf(const std::string& t, size_t index) {
  auto s = LineStarts(t);
  size_t line = 0;
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] <= index) line = i;
  return line;
}

// Expects start to be a line start. The end leaves out the CR LF, but at a soft break it is the
// next line's start, so the spaces before the break are included.
size_t LineEnd(const std::string& t, size_t start) {
  size_t e = t.find("\r\n", start);
  if (e == std::string::npos) e = t.size();
  if (tWrap && tWrap->width > 0) {
    for (size_t next : LineStarts(t))
      if (next > start && next < e) return next;
  }
  return e;
}

// Where a line's text starts across the control: ES_CENTER and ES_RIGHT
// place each line of a multi-line edit.
int LineX(HWND hwnd, const Meter& m, const std::string& shown) {
  Wnd* w = W(hwnd);
  if (!w || !(w->style & ES_MULTILINE) || !(w->style & (ES_CENTER | ES_RIGHT))) return 0;
  RECT r;
  GetClientRect(hwnd, &r);
  // In a client area 100 wide, text 38 wide leaves 100 - 2 - 38 = 60, which puts centred text at
  // 30 and right-aligned text at 60.
  int room = r.right - 2 * kLeftMargin - m.Width(shown);
  if (room <= 0) return 0;
  return (w->style & ES_CENTER) ? room / 2 : room;
}

void Notify(HWND hwnd, WORD code) { NotifyParent(hwnd, code); }


// Brings the scroll position into line with the caret, and does so without the focus too; only the
// system caret needs the focus. Call it after any change to the text or the caret.
void PlaceCaret(HWND hwnd) {
  Wnd* w = W(hwnd);
  EditState* e = Data(hwnd);
  if (!w || !e) return;
  size_t line = Multi(w) ? LineOf(w->text, e->caret) : 0;
  size_t start = Multi(w) ? LineStarts(w->text)[line] : 0;
  Meter m(hwnd);
  int x = m.Width(Shown(e, w->text.substr(start, e->caret - start)));
  if (Multi(w)) x += LineX(hwnd, m, Shown(e, w->text.substr(start, LineEnd(w->text, start) - start)));
  // Keep the caret in view by scrolling the text sideways.
  RECT r;
  GetClientRect(hwnd, &r);
  int width = std::max(1, r.right - 2 * kLeftMargin);
  int old = e->scrollX;
  // Scrolls a quarter of the width further than needed, so that typing at the edge doesn't scroll
  // on every character. With a width of 100 and x = 120, scrollX becomes 45 and the caret shows at
  // 75.
  if (x - e->scrollX > width - 1) e->scrollX = x - width + width / 4;
  if (x < e->scrollX) e->scrollX = std::max(0, x - width / 4);
  int oldTop = e->topLine;
  if (Multi(w) && (w->style & ES_AUTOVSCROLL)) {
    // And up and down, a line at a time.
    int rows = std::max(1, r.bottom / m.Height());
    int l = static_cast<int>(line);
    if (l < e->topLine) e->topLine = l;
    if (l >= e->topLine + rows) e->topLine = l - rows + 1;
  }
  if (e->scrollX != old || e->topLine != oldTop) InvalidateRect(hwnd, nullptr, TRUE);
  if (GetFocus() != hwnd) return;
  SetCaretPos(x - e->scrollX + kLeftMargin, (static_cast<int>(line) - e->topLine) * m.Height());
}

void Changed(HWND hwnd) {
  InvalidateRect(hwnd, nullptr, TRUE);
  PlaceCaret(hwnd);
}

std::string Filter(Wnd* w, std::string s) {
  for (char& ch : s) {
    if (w->style & ES_UPPERCASE) ch = charset::AnsiUpperChar(ch);
    else if (w->style & ES_LOWERCASE) ch = charset::AnsiLowerChar(ch);
  }
  if (!Multi(w)) {
    // A single line keeps only what comes before a line break.
    size_t cut = s.find_first_of("\r\n");
    if (cut != std::string::npos) s.resize(cut);
  }
  return s;
}

// Replaces the selection; false when nothing changed.
bool Replace(HWND hwnd, const std::string& in, bool notify) {
  // Typing, pasting, deleting and EM_REPLACESEL all come through here, so the limit, undo and
  // notifications are handled in one place. An empty string deletes the selection.
  Wnd* w = W(hwnd);
  EditState* e = Data(hwnd);
  std::string s = Filter(w, in);
  size_t a = SelMin(e), b = SelMax(e);
  // Room counts the selected text as already gone: limit 10, length 9 and 2 selected leave 10 - 7
  // = 3. The inner min keeps the unsigned subtraction from wrapping when the text is already
  // longer than the limit.
  size_t room = e->limit - std::min(e->limit, w->text.size() - (b - a));
  bool cut = false;
  if (s.size() > room) {
    s.resize(room);
    cut = true;
  }
  // Returns before the undo record is touched, so a refused character doesn't lose the earlier
  // undo.
  if (s.empty() && a == b) {
    if (cut && notify) Notify(hwnd, EN_MAXTEXT);
    return false;
  }
  e->undoText = w->text;
  e->undoAnchor = e->anchor;
  e->undoCaret = e->caret;
  e->canUndo = true;
  w->text.replace(a, b - a, s);
  e->anchor = e->caret = a + s.size();
  e->modified = true;
  Changed(hwnd);
  if (notify) {
    Notify(hwnd, EN_UPDATE);
    // The parent may destroy the control while handling a notification, so the window is checked
    // again before each further one, and w and e aren't used from here on.
    if (IsWindow(hwnd)) Notify(hwnd, EN_CHANGE);
    if (cut && IsWindow(hwnd)) Notify(hwnd, EN_MAXTEXT);
  }
  return true;
}

void Copy(HWND hwnd) {
  Wnd* w = W(hwnd);
  EditState* e = Data(hwnd);
  // Leaving here keeps the clipboard's contents: an empty selection doesn't clear it, and a
  // password isn't copied.
  if (SelMin(e) == SelMax(e) || (w->style & ES_PASSWORD)) return;
  std::string s = w->text.substr(SelMin(e), SelMax(e) - SelMin(e));
  if (!OpenClipboard(hwnd)) return;
  EmptyClipboard();
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, s.size() + 1);
  if (char* p = static_cast<char*>(GlobalLock(g))) {
    std::memcpy(p, s.c_str(), s.size() + 1);
    GlobalUnlock(g);
    // The clipboard owns the block from here on, so it isn't freed.
    SetClipboardData(CF_TEXT, g);
  }
  CloseClipboard();
}

void Paste(HWND hwnd) {
  if (!OpenClipboard(hwnd)) return;
  std::string s;
  if (HANDLE g = GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(GlobalLock(g))) {
      // The search for the NUL stops at the block's size, in case the data has none.
      s.assign(p, strnlen(p, GlobalSize(g)));
      GlobalUnlock(g);
    }
  }
  CloseClipboard();
  // Runs after the clipboard is closed, because Replace notifies the parent, whose handlers may
  // want to open it.
  if (!s.empty()) Replace(hwnd, s, true);
}

// With extend the anchor stays and the selection grows or shrinks; without it the selection
// collapses at the new place.
void Move(HWND hwnd, size_t to, bool extend) {
  EditState* e = Data(hwnd);
  e->caret = to;
  if (!extend) e->anchor = to;
  Changed(hwnd);
}

size_t IndexAt(HWND hwnd, LPARAM lParam) {
  Wnd* w = W(hwnd);
  EditState* e = Data(hwnd);
  Meter m(hwnd);
  // Signed, because during a drag the mouse can be left of or above the control.
  int x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
  size_t start = 0, end = w->text.size();
  if (Multi(w)) {
    auto starts = LineStarts(w->text);
    // Division alone would turn a small negative y into row 0. Row -1 lets a drag above the
    // control reach the line before topLine.
    int row = y < 0 ? -1 : y / m.Height();
    size_t line = std::clamp<int>(e->topLine + row, 0, static_cast<int>(starts.size()) - 1);
    start = starts[line];
    end = LineEnd(w->text, start);
  }
  // The character boundary nearest the point.
  int at = x + e->scrollX - kLeftMargin;
  if (Multi(w)) at -= LineX(hwnd, m, Shown(e, w->text.substr(start, end - start)));
  int prev = 0;
  for (size_t i = start; i < end; ++i) {
    int next = m.Width(Shown(e, w->text.substr(start, i + 1 - start)));
    // The midpoint of the character decides: for one from 0 to 10, at = 4 gives the offset before
    // it and at = 5 goes on to the next.
    if (at < (prev + next + 1) / 2) return i;
    prev = next;
  }
  return end;
}

void Paint(HWND hwnd, HDC dc) {
  Wnd* w = W(hwnd);
  EditState* e = Data(hwnd);
  RECT r;
  GetClientRect(hwnd, &r);
  HBRUSH brush = ControlColors(hwnd, dc, CTLCOLOR_EDIT);
  HGDIOBJ oldFont = SelectControlFont(hwnd, dc);
  FillRect(dc, &r, brush);
  bool enabled = !(w->style & WS_DISABLED);
  COLORREF text = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  COLORREF back = GetBkColor(dc);
  // The selection shows only while the control has the focus, unless it
  // asks to keep it.
  bool showSel = GetFocus() == hwnd || (w->style & ES_NOHIDESEL);
  Meter m(hwnd);
  size_t s0 = SelMin(e), s1 = SelMax(e);
  TEXTMETRIC tm{};
  int lineH = GetTextMetrics(dc, &tm) && tm.tmHeight > 0 ? tm.tmHeight : WindowCharCell(hwnd).cy;
  std::vector<size_t> starts = Multi(w) ? LineStarts(w->text) : std::vector<size_t>{0};
  SetBkMode(dc, OPAQUE);
  for (size_t li = 0; li < starts.size(); ++li) {
    size_t a = starts[li];
    size_t b = Multi(w) ? LineEnd(w->text, a) : w->text.size();
    if (static_cast<int>(li) < e->topLine) continue;
    int y = (static_cast<int>(li) - e->topLine) * lineH;
    if (y >= r.bottom) break;
    int x = kLeftMargin - e->scrollX;
    if (Multi(w)) {
      std::string whole = Shown(e, w->text.substr(a, b - a));
      x += LineX(hwnd, m, whole);
    }
    // Up to three runs: before, inside and after the selection.
    size_t cuts[4] = {a, std::clamp(s0, a, b), std::clamp(s1, a, b), b};
    for (int k = 0; k < 3; ++k) {
      if (cuts[k + 1] <= cuts[k]) continue;
      std::string run = Shown(e, w->text.substr(cuts[k], cuts[k + 1] - cuts[k]));
      bool sel = k == 1 && showSel;
      SetTextColor(dc, sel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
      SetBkColor(dc, sel ? GetSysColor(COLOR_HIGHLIGHT) : back);
      TextOut(dc, x, y, run.c_str(), static_cast<int>(run.size()));
      x += LOWORD(GetTextExtent(dc, run.c_str(), static_cast<int>(run.size())));
    }
  }
  SelectObject(dc, oldFont);
}

// True means the key is used up; false lets EditProc hand it to DefWindowProc.
bool OnKeyDown(HWND hwnd, WPARAM key) {
  Wnd* w = W(hwnd);
  EditState* e = Data(hwnd);
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  const std::string& t = w->text;
  // The edit field of a combo box hands the list keys to the combo box.
  Wnd* p = W(w->parent);
  bool inCombo = p && p->cls->proc == WNDPROC(&ComboBoxProc);
  if (inCombo && (key == VK_UP || key == VK_DOWN || key == VK_F4 || key == VK_PRIOR || key == VK_NEXT)) {
    Send(w->parent, WM_KEYDOWN, key, 0);
    return true;
  }
  switch (key) {
    case VK_LEFT:
      if (e->caret > 0) {
        size_t to = e->caret - 1;
        // CR LF is stepped over as one character: in "ab\r\nc" Left from 4 goes to 2.
        if (to > 0 && t[to] == '\n' && t[to - 1] == '\r') --to;
        Move(hwnd, to, shift);
      } else {
        // The caret stays at 0, but without Shift this still drops the selection.
        Move(hwnd, 0, shift);
      }
      return true;
    case VK_RIGHT:
      if (e->caret < t.size()) {
        size_t to = e->caret + 1;
        if (t[e->caret] == '\r' && to < t.size() && t[to] == '\n') ++to;
        Move(hwnd, to, shift);
      } else {
        Move(hwnd, t.size(), shift);
      }
      return true;
    case VK_HOME:
      if (Multi(w) && !ctrl) Move(hwnd, LineStarts(t)[LineOf(t, e->caret)], shift);
      else Move(hwnd, 0, shift);
      return true;
    case VK_END:
      if (Multi(w) && !ctrl) Move(hwnd, LineEnd(t, LineStarts(t)[LineOf(t, e->caret)]), shift);
      else Move(hwnd, t.size(), shift);
      return true;
    case VK_UP:
    case VK_DOWN: {
      // A single line has nowhere to go up or down, so these keys act as Left and Right.
      if (!Multi(w)) return OnKeyDown(hwnd, key == VK_UP ? VK_LEFT : VK_RIGHT);
      auto starts = LineStarts(t);
      size_t line = LineOf(t, e->caret);
      // The column counts characters, not pixels. On a shorter line the min below stops the caret
      // at its end.
      size_t col = e->caret - starts[line];
      if (key == VK_UP && line == 0) return true;
      if (key == VK_DOWN && line + 1 >= starts.size()) return true;
      size_t nl = key == VK_UP ? line - 1 : line + 1;
      Move(hwnd, std::min(starts[nl] + col, LineEnd(t, starts[nl])), shift);
      return true;
    }
    case VK_DELETE:
      if (shift) {
        // Shift+Delete cuts; in a read-only field it only copies.
        Copy(hwnd);
        if (!(w->style & ES_READONLY)) Replace(hwnd, "", true);
        return true;
      }
      if (w->style & ES_READONLY) return true;
      if (SelMin(e) == SelMax(e)) {
        if (e->caret >= t.size()) return true;
        // Selects the next character, or a whole CR LF, for Replace to delete. Undo records this
        // selection, so the character comes back selected.
        e->anchor = e->caret + ((t[e->caret] == '\r' && e->caret + 1 < t.size() && t[e->caret + 1] == '\n') ? 2 : 1);
      }
      Replace(hwnd, "", true);
      return true;
    case VK_INSERT:
      if (ctrl) Copy(hwnd);
      else if (shift && !(w->style & ES_READONLY)) Paste(hwnd);
      return true;
    default:
      return false;
  }
}

void OnChar(HWND hwnd, WPARAM wParam) {
  Wnd* w = W(hwnd);
  EditState* e = Data(hwnd);
  auto ch = static_cast<unsigned char>(wParam);
  if (w->style & ES_READONLY) return;
  if (ch == '\b') {
    if (SelMin(e) == SelMax(e)) {
      if (e->caret == 0) return;
      const std::string& t = w->text;
      // Selects backwards from the caret in the same way, taking both halves of a CR LF.
      e->anchor = e->caret - ((e->caret >= 2 && t[e->caret - 1] == '\n' && t[e->caret - 2] == '\r') ? 2 : 1);
    }
    Replace(hwnd, "", true);
    return;
  }
  if (ch == '\r' || ch == '\n') {
    // Either character becomes a full CR LF, the only line end LineStarts knows. A single-line
    // field drops it.
    if (Multi(w)) Replace(hwnd, "\r\n", true);
    return;
  }
  if (ch < 0x20 && ch != '\t') return;
  if (ch == '\t' && !Multi(w)) return;
  if (!Replace(hwnd, std::string(1, static_cast<char>(ch)), true) && !e->dragging) {
    // Full: the field says so and the user hears it.
    MessageBeep(0);
  }
}

}  // namespace

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Wnd* w = W(hwnd);
  if (!w) return 0;
  WrapScope wrap(hwnd);
  // The state has to exist before the lookup below, which sends messages without one to
  // DefWindowProc.
  if (msg == WM_NCCREATE) {
    auto e = std::make_shared<EditState>();
    if (w->style & ES_PASSWORD) e->passwordChar = '*';
    w->control = e;
  }
  EditState* e = Data(hwnd);
  if (!e) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCCREATE: {
      LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      w = W(hwnd);
      // Puts the text the window was created with through the same case and line-break rules as
      // later input.
      w->text = Filter(w, w->text);
      return r;
    }
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      auto* m = reinterpret_cast<const MSG*>(lParam);
      // Claims only the Return key press, so IsDialogMessage passes it on instead of pressing the
      // default button.
      if (m && Multi(w) && (w->style & ES_WANTRETURN) && m->message == WM_KEYDOWN &&
          m->wParam == VK_RETURN)
        code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_SETTEXT: {
      std::string s = lParam ? Filter(w, reinterpret_cast<LPCSTR>(lParam)) : "";
      if (s.size() > e->limit) s.resize(e->limit);
      w->text = s;
      e->anchor = e->caret = 0;
      e->modified = false;
      // Text set from outside can't be undone, and it counts as unmodified.
      e->canUndo = false;
      Changed(hwnd);
      Notify(hwnd, EN_UPDATE);
      if (IsWindow(hwnd)) Notify(hwnd, EN_CHANGE);
      return TRUE;
    }
    case EM_GETSEL:
      return MAKELRESULT(SelMin(e), SelMax(e));
    case EM_SETSEL: {
      WORD a = LOWORD(lParam), b = HIWORD(lParam);
      size_t n = w->text.size();
      // A start of 0xFFFF removes the selection and leaves the caret in place. Otherwise both ends
      // are cut to the length, so 0 to 0xFFFF on 5 characters selects 0 to 5.
      if (a == 0xFFFF) {
        e->anchor = e->caret;
      } else {
        e->anchor = std::min<size_t>(a, n);
        e->caret = std::min<size_t>(b, n);
      }
      Changed(hwnd);
      return TRUE;
    }
    case EM_REPLACESEL:
      Replace(hwnd, lParam ? reinterpret_cast<LPCSTR>(lParam) : "", true);
      return 0;
    case EM_LIMITTEXT:
      // Zero means the largest 16-bit length. Text already longer isn't shortened.
      e->limit = wParam ? wParam : 0xFFFF;
      return 0;
    case EM_GETMODIFY:
      return e->modified;
    case EM_SETMODIFY:
      e->modified = wParam != 0;
      return 0;
    case EM_GETLINECOUNT:
      return Multi(w) ? static_cast<LRESULT>(LineStarts(w->text).size()) : 1;
    case EM_LINEINDEX: {
      auto starts = LineStarts(w->text);
      int line = static_cast<int16_t>(wParam);
      // A negative line number asks for the line with the caret.
      if (line < 0) line = static_cast<int>(LineOf(w->text, e->caret));
      if (!Multi(w)) return line == 0 ? 0 : -1;
      if (line >= static_cast<int>(starts.size())) return -1;
      return static_cast<LRESULT>(starts[line]);
    }
    case EM_LINELENGTH: {
      int index = static_cast<int16_t>(wParam);
      if (!Multi(w)) return static_cast<LRESULT>(w->text.size());
      if (index < 0) {
        // The unselected parts of the lines the selection touches.
        size_t a = SelMin(e), b = SelMax(e);
        size_t sa = LineStarts(w->text)[LineOf(w->text, a)];
        size_t eb = LineEnd(w->text, LineStarts(w->text)[LineOf(w->text, b)]);
        // With 6 to 8 selected in the single line "hello world", 6 characters lie before and 3
        // after, giving 9.
        return static_cast<LRESULT>((a - sa) + (eb - b));
      }
      size_t start = LineStarts(w->text)[LineOf(w->text, std::min<size_t>(index, w->text.size()))];
      return static_cast<LRESULT>(LineEnd(w->text, start) - start);
    }
    case EM_GETLINE: {
      auto* buf = reinterpret_cast<char*>(lParam);
      if (!buf) return 0;
      WORD size;
      // The caller leaves the buffer's size in its first two bytes, so it must be read before the
      // text overwrites them. No NUL is added; the returned count is the length.
      std::memcpy(&size, buf, 2);
      auto starts = LineStarts(w->text);
      size_t line = Multi(w) ? wParam : 0;
      if (line >= starts.size()) return 0;
      size_t len = LineEnd(w->text, starts[line]) - starts[line];
      size_t n = std::min<size_t>(len, size);
      std::memcpy(buf, w->text.data() + starts[line], n);
      return static_cast<LRESULT>(n);
    }
    case EM_LINEFROMCHAR: {
      int index = static_cast<int16_t>(wParam);
      size_t at = index < 0 ? SelMin(e) : std::min<size_t>(index, w->text.size());
      return Multi(w) ? static_cast<LRESULT>(LineOf(w->text, at)) : 0;
    }
    case EM_CANUNDO:
      return e->canUndo;
    case EM_UNDO:
    case WM_UNDO: {
      if (!e->canUndo) return FALSE;
      std::string now = w->text;
      size_t na = e->anchor, nc = e->caret;
      w->text = e->undoText;
      e->anchor = e->undoAnchor;
      e->caret = e->undoCaret;
      // The replaced text becomes the undo text and canUndo stays set, so a second undo brings the
      // change back.
      e->undoText = now;
      e->undoAnchor = na;
      e->undoCaret = nc;
      e->modified = true;
      Changed(hwnd);
      Notify(hwnd, EN_UPDATE);
      if (IsWindow(hwnd)) Notify(hwnd, EN_CHANGE);
      return TRUE;
    }
    case EM_EMPTYUNDOBUFFER:
      e->canUndo = false;
      e->undoText.clear();
      return 0;
    case EM_SETREADONLY:
      if (wParam) w->style |= ES_READONLY;
      else w->style &= ~ES_READONLY;
      return TRUE;
    case EM_SETPASSWORDCHAR:
      e->passwordChar = static_cast<char>(wParam);
      // The style bit is what makes Copy refuse, while passwordChar only changes what is shown, so
      // the two are set together.
      if (wParam) w->style |= ES_PASSWORD;
      else w->style &= ~ES_PASSWORD;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case EM_GETPASSWORDCHAR:
      return static_cast<unsigned char>(e->passwordChar);
    case EM_GETFIRSTVISIBLELINE:
      return Multi(w) ? e->topLine : 0;
    case EM_GETRECT:
      if (lParam) GetClientRect(hwnd, reinterpret_cast<RECT*>(lParam));
      return 0;
    case EM_LINESCROLL:
      if (Multi(w)) {
        int lines = static_cast<int>(LineStarts(w->text).size());
        // The low word is a signed number of lines. The caret doesn't move, so it can scroll out
        // of view.
        e->topLine = std::clamp(e->topLine + static_cast<int16_t>(LOWORD(lParam)), 0, std::max(0, lines - 1));
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return TRUE;
    case EM_SETRECT:
    case EM_SETRECTNP:
      return TRUE;
    case WM_CHAR:
      OnChar(hwnd, wParam);
      return 0;
    case WM_KEYDOWN:
      if (OnKeyDown(hwnd, wParam)) return 0;
      break;
    case WM_LBUTTONDOWN: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      // Changing the focus runs other handlers, which may destroy this window, so the state is
      // looked up again.
      if (!(e = Data(hwnd))) return 0;
      bool shift = (wParam & MK_SHIFT) != 0;
      Move(hwnd, IndexAt(hwnd, lParam), shift);
      e->dragging = true;
      // Capture keeps mouse moves and the release coming when the pointer leaves the control.
      SetCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (e->dragging) Move(hwnd, IndexAt(hwnd, lParam), true);
      return 0;
    case WM_LBUTTONUP:
      if (e->dragging) {
        e->dragging = false;
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      return 0;
    case WM_LBUTTONDBLCLK: {
      // Selects the word under the mouse.
      size_t at = IndexAt(hwnd, lParam);
      const std::string& t = w->text;
      // In "one two" a double click at 5 selects 4 to 7. On the space at 3 it selects the word
      // before, 0 to 3.
      size_t a = at, b = at;
      while (a > 0 && t[a - 1] != ' ' && t[a - 1] != '\n') --a;
      while (b < t.size() && t[b] != ' ' && t[b] != '\r') ++b;
      e->anchor = a;
      e->caret = b;
      Changed(hwnd);
      return 0;
    }
    case WM_SETFOCUS: {
      // The caret must exist before PlaceCaret can position it, and it is shown only once it is in
      // place.
      CreateCaret(hwnd, 0, 1, Meter(hwnd).Height());
      PlaceCaret(hwnd);
      ShowCaret(hwnd);
      InvalidateRect(hwnd, nullptr, FALSE);
      Notify(hwnd, EN_SETFOCUS);
      return 0;
    }
    case WM_KILLFOCUS:
      DestroyCaret();
      InvalidateRect(hwnd, nullptr, FALSE);
      Notify(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_CUT:
      Copy(hwnd);
      if (!(w->style & ES_READONLY)) Replace(hwnd, "", true);
      return 0;
    case WM_COPY:
      Copy(hwnd);
      return 0;
    case WM_PASTE:
      if (!(w->style & ES_READONLY)) Paste(hwnd);
      return 0;
    case WM_CLEAR:
      if (!(w->style & ES_READONLY)) Replace(hwnd, "", true);
      return 0;
    case WM_SETFONT:
      // The handle is only stored; the control doesn't delete it.
      e->font = static_cast<HFONT>(wParam);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return e->font;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The caret comes off while the text is drawn under it.
      HideCaret(hwnd);
      HDC dc = BeginPaint(hwnd, &ps);
      Paint(hwnd, dc);
      EndPaint(hwnd, &ps);
      // Pairs with the HideCaret above; hides add up, so a missing show would leave the caret
      // invisible.
      ShowCaret(hwnd);
      return 0;
    }
    case WM_NCDESTROY:
      // Frees the EditState, so e must not be used after this; later messages find no state and
      // take the default path.
      w->control.reset();
      break;
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace win16::user

// BUTTON: push buttons, check boxes, radio buttons, group boxes and
// owner-drawn buttons.
#include <algorithm>
#include <vector>

#include "dialogs_internal.h"

namespace win16::user {
namespace {

// These masks lay out ButtonState::state, which BM_GETSTATE returns whole. A checked box that is
// pressed and has the focus reads 1 + 4 + 8 = 0x000D.
constexpr WORD kChecked = 0x0003;
constexpr WORD kHighlight = 0x0004;
constexpr WORD kFocus = 0x0008;

// Lives in the window's control pointer from WM_NCCREATE to WM_NCDESTROY. The two press flags are
// kept apart from the highlight because dragging the mouse off the button clears the highlight
// while the press is still going on.
struct ButtonState {
  WORD state = 0;  // check in the low two bits, then highlight and focus
  HFONT font = 0;
  bool mouseDown = false;
  bool spaceDown = false;
};

// The kind is a number in the low four bits, not a set of flags, so it is compared whole.
// BS_LEFTTEXT lies outside the mask.
DWORD Kind(Wnd* w) { return w->style & 0x0F; }

bool IsCheck(DWORD k) {
  return k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_3STATE || k == BS_AUTO3STATE;
}
bool IsRadio(DWORD k) { return k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON; }

ButtonState* Data(HWND h) { return ControlData<ButtonState>(h); }

// An owner-drawn button is redrawn at once by its parent, which is told what changed through
// action. The other kinds ignore action and are only marked for a later WM_PAINT.
void Draw(HWND hwnd, UINT action) {
  Wnd* w = W(hwnd);
  ButtonState* b = Data(hwnd);
  if (!w || !b || !ReallyVisible(w)) return;
  if (Kind(w) == BS_OWNERDRAW) {
    HDC dc = GetDC(hwnd);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = w->id;
    dis.itemAction = action;
    dis.itemState = static_cast<UINT>(((b->state & kHighlight) ? ODS_SELECTED : 0) |
                                      ((b->state & kFocus) ? ODS_FOCUS : 0) |
                                      ((w->style & WS_DISABLED) ? ODS_DISABLED : 0));
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    GetClientRect(hwnd, &dis.rcItem);
    // The parent gets a pointer to a local structure, so it is good only during this call.
    Send(w->parent, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
    ReleaseDC(hwnd, dc);
    return;
  }
  InvalidateRect(hwnd, nullptr, FALSE);
}

// Does nothing when the highlight is already as asked, so repeated mouse moves or key repeats
// cause no redrawing.
void SetHighlight(HWND hwnd, bool on) {
  ButtonState* b = Data(hwnd);
  if (!b || ((b->state & kHighlight) != 0) == on) return;
  if (on) b->state |= kHighlight;
  else b->state &= ~kHighlight;
  Draw(hwnd, ODA_SELECT);
}

bool Inside(HWND hwnd, LPARAM lParam) {
  RECT r;
  GetClientRect(hwnd, &r);
  // With the mouse captured the pointer can be left of or above the button. The signed cast keeps
  // that negative: 0xFFFB is -5, not 65531.
  POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
  return PtInRect(&r, p);
}

// Walks the dialog group from this button until it comes round again, clearing the other automatic
// radio buttons. A button without a parent has no group to clear.
void UncheckGroupOthers(HWND hwnd) {
  HWND dlg = GetParent(hwnd);
  if (!dlg) return;
  HWND h = hwnd;
  std::vector<HWND> seen;
  for (;;) {
    h = GetNextDlgGroupItem(dlg, h, FALSE);
    // The walk skips disabled items, so from a disabled button it never
    // comes back to it: stop where it starts repeating.
    if (!h || h == hwnd || std::find(seen.begin(), seen.end(), h) != seen.end()) break;
    seen.push_back(h);
    Wnd* o = W(h);
    // The style bits mean something else in other classes, so the class procedure is checked
    // before the kind. BM_SETCHECK also takes the tab stop away from the cleared button.
    if (o && o->cls->proc == WNDPROC(&ButtonProc) && Kind(o) == BS_AUTORADIOBUTTON)
      SendMessage(h, BM_SETCHECK, 0, 0);
  }
}

constexpr int kBoxSize = 12;  // check box square and radio circle

// check is 0, 1 or 2, where 2 is the third state of a three-state box. BM_SETCHECK turns 2 into 1
// for radio buttons. A pressed control gets a second outline one pixel further in.
void DrawCheckMark(HDC hdc, const RECT& box, WORD check, bool pressed, bool radio) {
  if (radio) {
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    HGDIOBJ op = SelectObject(hdc, pen), ob = SelectObject(hdc, face);
    Ellipse(hdc, box.left, box.top, box.right, box.bottom);
    if (pressed) {
      SelectObject(hdc, GetStockObject(NULL_BRUSH));
      Ellipse(hdc, box.left + 1, box.top + 1, box.right - 1, box.bottom - 1);
    }
    if (check) {
      HBRUSH dot = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
      SelectObject(hdc, dot);
      Ellipse(hdc, box.left + 3, box.top + 3, box.right - 3, box.bottom - 3);
      // The dot brush must be out of the DC before it is deleted. The same holds for the pen and
      // face brush below.
      SelectObject(hdc, face);
      DeleteObject(dot);
    }
    SelectObject(hdc, op);
    SelectObject(hdc, ob);
    DeleteObject(pen);
    DeleteObject(face);
    return;
  }
  FillSys(hdc, box, check == 2 ? COLOR_BTNSHADOW : COLOR_WINDOW);
  FrameSys(hdc, box, COLOR_WINDOWFRAME);
  if (pressed) {
    RECT in = box;
    InflateRect(&in, -1, -1);
    FrameSys(hdc, in, COLOR_WINDOWFRAME);
  }
  if (check) {
    // A cross from corner to corner inside the frame.
    int n = box.right - box.left - 2;
    // For the 12-pixel box n is 10. One stroke goes from column 1 to column 10 and the other from
    // 10 back to 1, so neither touches the frame.
    for (int i = 0; i < n; ++i) {
      FillBox(hdc, box.left + 1 + i, box.top + 1 + i, box.left + 2 + i, box.top + 2 + i, COLOR_WINDOWFRAME);
      FillBox(hdc, box.right - 2 - i, box.top + 1 + i, box.right - 1 - i, box.top + 2 + i, COLOR_WINDOWFRAME);
    }
  }
}

// WM_ERASEBKGND paints nothing, so the push, check and radio branches fill the whole client area
// first. A group box fills only behind its caption, leaving the controls it surrounds alone. A
// kind outside the three branches draws nothing.
void DrawButtonFace(HWND hwnd, HDC dc) {
  Wnd* w = W(hwnd);
  ButtonState* b = Data(hwnd);
  if (!w || !b) return;
  DWORD kind = Kind(w);
  RECT r;
  GetClientRect(hwnd, &r);
  HBRUSH brush = ControlColors(hwnd, dc, CTLCOLOR_BTN);
  HGDIOBJ oldFont = SelectControlFont(hwnd, dc);
  std::string text = w->text;
  bool enabled = !(w->style & WS_DISABLED);
  bool pressed = (b->state & kHighlight) != 0;
  bool focus = (b->state & kFocus) != 0;
  if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON || kind == BS_USERBUTTON) {
    FillRect(dc, &r, brush);
    int border = kind == BS_DEFPUSHBUTTON ? 2 : 1;
    DrawRoundedFrame(dc, r, border);
    RECT face = r;
    InflateRect(&face, -border, -border);
    DrawRaised(dc, face, pressed);
    RECT t = face;
    if (pressed) OffsetRect(&t, 1, 1);
    RECT at = DrawLabel(dc, text, t, DT_CENTER | DT_VCENTER | DT_SINGLELINE, enabled, COLOR_BTNTEXT);
    if (focus && !text.empty()) {
      // The focus frame sits one pixel outside the label and is clipped to the face, so a long
      // label cannot push it over the border.
      InflateRect(&at, 1, 1);
      IntersectRect(&at, &at, &face);
      DrawFocusRect(dc, &at);
    }
  } else if (kind == BS_GROUPBOX) {
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    RECT frame = r;
    // The top line runs through the middle of the caption: with a text height of 16 it lies 8
    // pixels down.
    frame.top = static_cast<int16_t>(r.top + tm.tmHeight / 2);
    FrameSys(dc, frame, COLOR_WINDOWFRAME);
    if (!text.empty()) {
      RECT calc = MakeRect(0, 0, r.right, tm.tmHeight);
      DrawText(dc, text.c_str(), static_cast<int>(text.size()), &calc, DT_SINGLELINE | DT_CALCRECT);
      // The filled strip breaks the frame line behind the caption. Text 40 wide gives a strip from
      // 8 to 50, and the text then starts at 9, leaving a pixel on each side. A long caption is
      // cut 2 pixels short of the right edge.
      RECT t = MakeRect(r.left + 8, r.top, std::min<int>(r.right - 2, r.left + 8 + calc.right + 2), r.top + tm.tmHeight);
      FillRect(dc, &t, brush);
      t.left = static_cast<int16_t>(t.left + 1);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
      DrawText(dc, text.c_str(), static_cast<int>(text.size()), &t, DT_SINGLELINE | DT_LEFT | DT_TOP);
    }
  } else if (IsCheck(kind) || IsRadio(kind)) {
    FillRect(dc, &r, brush);
    bool leftText = (w->style & BS_LEFTTEXT) != 0;
    // Centres the box vertically: in a button 20 high it starts at 4 and ends at 16.
    int top = r.top + (r.bottom - r.top - kBoxSize) / 2;
    int left = leftText ? r.right - kBoxSize : r.left;
    RECT box = MakeRect(left, top, left + kBoxSize, top + kBoxSize);
    DrawCheckMark(dc, box, b->state & kChecked, pressed, IsRadio(kind));
    RECT t = leftText ? MakeRect(r.left, r.top, box.left - 4, r.bottom) : MakeRect(box.right + 4, r.top, r.right, r.bottom);
    // Enabled text keeps the colour the DC holds after ControlColors; only disabled text is
    // switched to grey.
    COLORREF textColor = GetTextColor(dc);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, enabled ? textColor : GetSysColor(COLOR_GRAYTEXT));
    RECT calc = t;
    UINT fmt = DT_SINGLELINE | DT_VCENTER | (leftText ? DT_RIGHT : DT_LEFT);
    // DT_CALCRECT draws nothing and overwrites its rectangle, so the measuring is done on a copy
    // of t.
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &calc, DT_SINGLELINE | DT_CALCRECT);
    if (!text.empty()) DrawText(dc, text.c_str(), static_cast<int>(text.size()), &t, fmt);
    if (focus && !text.empty()) {
      int tw = calc.right - calc.left, th = calc.bottom - calc.top;
      int tx = leftText ? t.right - tw : t.left;
      // The focus frame is rebuilt from the measured size. In a button 20 high with text 14 high,
      // ty is 3 and the frame spans 2 to 18.
      int ty = t.top + (t.bottom - t.top - th) / 2;
      RECT f = MakeRect(tx - 1, ty - 1, tx + tw + 1, ty + th + 1);
      IntersectRect(&f, &f, &r);
      DrawFocusRect(dc, &f);
    }
  }
  SelectObject(dc, oldFont);
}

// BeginPaint and EndPaint run for every kind, even when the owner does the drawing, since they are
// what marks the area as painted. Without them WM_PAINT would keep coming.
void PaintButton(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  Wnd* w = W(hwnd);
  if (w && Kind(w) == BS_OWNERDRAW) {
    ButtonState* b = Data(hwnd);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = w->id;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = static_cast<UINT>(((b && (b->state & kHighlight)) ? ODS_SELECTED : 0) |
                                      ((b && (b->state & kFocus)) ? ODS_FOCUS : 0) |
                                      ((w->style & WS_DISABLED) ? ODS_DISABLED : 0));
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    GetClientRect(hwnd, &dis.rcItem);
    Send(w->parent, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
  } else if (w) {
    DrawButtonFace(hwnd, dc);
  }
  EndPaint(hwnd, &ps);
}

}  // namespace

// Owner-drawn and BS_USERBUTTON buttons do not count, although the latter is drawn like a push
// button.
bool IsPushButton(HWND hwnd) {
  Wnd* w = W(hwnd);
  if (!w || w->cls->proc != WNDPROC(&ButtonProc)) return false;
  DWORD k = Kind(w);
  return k == BS_PUSHBUTTON || k == BS_DEFPUSHBUTTON;
}

// Shared end of a mouse click, a space press and the check box keys. Automatic kinds change their
// own check before the parent hears of the click, so its handler reads the new value. Other kinds
// only notify.
void ClickButton(HWND hwnd) {
  Wnd* w = W(hwnd);
  ButtonState* b = Data(hwnd);
  if (!w || !b) return;
  switch (Kind(w)) {
    case BS_AUTOCHECKBOX:
      SendMessage(hwnd, BM_SETCHECK, (b->state & kChecked) ? 0 : 1, 0);
      break;
    case BS_AUTO3STATE:
      // Cycles 0, 1, 2 and back to 0.
      SendMessage(hwnd, BM_SETCHECK, ((b->state & kChecked) + 1) % 3, 0);
      break;
    case BS_AUTORADIOBUTTON:
      SendMessage(hwnd, BM_SETCHECK, 1, 0);
      UncheckGroupOthers(hwnd);
      break;
    default:
      break;
  }
  // The messages sent above can run code that destroys the button.
  if (IsWindow(hwnd)) NotifyParent(hwnd, BN_CLICKED);
}

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Wnd* w = W(hwnd);
  if (!w) return 0;
  // The state must exist before the lookup below. Messages that arrive without it get default
  // handling.
  if (msg == WM_NCCREATE) w->control = std::make_shared<ButtonState>();
  ButtonState* b = Data(hwnd);
  if (!b) return DefWindowProc(hwnd, msg, wParam, lParam);
  DWORD kind = Kind(w);
  switch (msg) {
    case WM_GETDLGCODE:
      switch (kind) {
        case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        default: return DLGC_BUTTON;
      }
    case WM_NCHITTEST:
      // Lets the mouse reach the controls that lie under the group box.
      if (kind == BS_GROUPBOX) return HTTRANSPARENT;
      break;
    case BM_GETCHECK:
      return (IsCheck(kind) || IsRadio(kind)) ? (b->state & kChecked) : 0;
    case BM_SETCHECK: {
      if (!IsCheck(kind) && !IsRadio(kind)) return 0;
      WORD v = static_cast<WORD>(wParam);
      // Values above 2 count as checked, and so does 2 on a two-state control: 5 becomes 1.
      if (v > 2 || (v == 2 && kind != BS_3STATE && kind != BS_AUTO3STATE)) v = 1;
      if ((b->state & kChecked) != v) {
        b->state = static_cast<WORD>((b->state & ~kChecked) | v);
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      // A checked radio button is the one the Tab key reaches.
      if (kind == BS_AUTORADIOBUTTON) {
        if (v) w->style |= WS_TABSTOP;
        else w->style &= ~WS_TABSTOP;
      }
      return 0;
    }
    case BM_GETSTATE:
      return b->state;
    case BM_SETSTATE:
      SetHighlight(hwnd, wParam != 0);
      return 0;
    case BM_SETSTYLE:
      // Replaces the low word, which holds the kind, and keeps the window style bits above it. The
      // check state stays as it was.
      w->style = (w->style & ~0xFFFFL) | (wParam & 0xFFFF);
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDBLCLK:
      // These kinds report the double click and start no press. The rest treat it as another
      // press, so quick clicking toggles a check box each time.
      if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON || kind == BS_OWNERDRAW ||
          kind == BS_USERBUTTON) {
        NotifyParent(hwnd, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (kind == BS_GROUPBOX) return 0;
      // Capture keeps the moves and the release coming when the pointer leaves the button.
      SetCapture(hwnd);
      if (!IsWindow(hwnd)) return 0;
      if (GetFocus() != hwnd) SetFocus(hwnd);
      // Changing the focus sends messages that may destroy the button, so the state is fetched
      // again.
      if (!(b = Data(hwnd))) return 0;
      b->mouseDown = true;
      SetHighlight(hwnd, true);
      return 0;
    case WM_MOUSEMOVE:
      if (b->mouseDown) SetHighlight(hwnd, Inside(hwnd, lParam));
      return 0;
    case WM_LBUTTONUP: {
      if (!b->mouseDown) return 0;
      // The press is ended and the capture released before the click is reported. ClickButton
      // comes last because the parent may destroy the window in answer to it.
      b->mouseDown = false;
      bool inside = Inside(hwnd, lParam);
      SetHighlight(hwnd, false);
      if (GetCapture() == hwnd) ReleaseCapture();
      if (inside) ClickButton(hwnd);
      return 0;
    }
    case WM_CANCELMODE:
      // Drops the press without a click.
      b->mouseDown = false;
      SetHighlight(hwnd, false);
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && kind != BS_GROUPBOX) {
        // Key repeat comes here again harmlessly: the click waits for the key to go up.
        b->spaceDown = true;
        SetHighlight(hwnd, true);
        return 0;
      }
      break;
    case WM_KEYUP:
      // A release counts only if this button saw the space key go down.
      if (wParam == VK_SPACE && b->spaceDown) {
        b->spaceDown = false;
        SetHighlight(hwnd, false);
        ClickButton(hwnd);
        return 0;
      }
      break;
    case WM_CHAR:
      // Plus and minus set and clear a check box, equals toggles it.
      if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX) {
        if (wParam == '+' || wParam == '=' || wParam == '-') {
          UINT want = wParam == '+' ? 1 : wParam == '-' ? 0 : ((b->state & kChecked) ? 0 : 1);
          if ((b->state & kChecked) != want) ClickButton(hwnd);
          return 0;
        }
      }
      break;
    case WM_SETFOCUS:
      b->state |= kFocus;
      Draw(hwnd, ODA_FOCUS);
      return 0;
    case WM_KILLFOCUS:
      b->state &= ~kFocus;
      // Losing the focus abandons a press by key or mouse, with no click.
      if (b->spaceDown) {
        b->spaceDown = false;
        SetHighlight(hwnd, false);
      }
      if (b->mouseDown && GetCapture() == hwnd) {
        b->mouseDown = false;
        ReleaseCapture();
        SetHighlight(hwnd, false);
      }
      Draw(hwnd, ODA_FOCUS);
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_SETTEXT: {
      LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case WM_SETFONT:
      b->font = static_cast<HFONT>(wParam);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return b->font;
    case WM_PAINT:
      PaintButton(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_NCDESTROY:
      // b dangles from here on, so only the default handling may follow.
      w->control.reset();
      break;
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace win16::user

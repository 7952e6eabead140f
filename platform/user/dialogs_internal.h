// What the dialog manager, the controls and the menus share.
#pragma once

#include <memory>
#include <string>

#include "templates.h"
#include "user_internal.h"
#include "win16/dialogs.h"

namespace win16::user {

// The record a window keeps in Wnd::control, of the kind its class made.
template <class T>
T* ControlData(HWND hwnd) {
  Wnd* w = W(hwnd);
  return w ? static_cast<T*>(w->control.get()) : nullptr;
}

// Character cell of a font as dialog units and text layout use it: the
// average character width and the height.
struct CharCell {
  int cx = 8;
  int cy = 16;
};
CharCell SystemCharCell();
// The cell of the font a window draws with (WM_GETFONT; the system font
// when it has none).
CharCell WindowCharCell(HWND hwnd);
// The font of a dialog template (DS_SETFONT) and the cell of a font as
// GetTextMetrics gives it.
HFONT CreateTemplateFont(const std::string& face, int points);
CharCell FontCharCell(HFONT font);

// WM_COMMAND to the control's parent, Win16 packing.
void NotifyParent(HWND control, WORD code);
// The dialog's child that holds hwnd (hwnd itself when it is a child).
HWND DialogChildOf(HWND dialog, HWND hwnd);

// Classes of the controls and the dialog.
LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DialogClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT MenuWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Buttons: a click as the mouse or the space bar makes it (auto check
// boxes and radio buttons change state, then BN_CLICKED).
void ClickButton(HWND button);
bool IsPushButton(HWND hwnd);

// Dialogs made from a parsed template.
HWND CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& t, HWND parent,
                              DLGPROC proc, LPARAM param);
// The modal loop of DialogBox and MessageBox.
int RunModalDialog(HWND dialog, HWND owner, bool systemModal);
// Focus moved by the dialog manager: edit controls get their text selected
// and push buttons become the default.
void DialogSetFocus(HWND dialog, HWND control);
// The script's next answer, or none.
bool TakeDialogAnswer(DialogAnswer* answer);

// Width of a text in the system font.
int SystemTextWidth(const std::string& s);

// The exports behind DrawText, GrayString and DrawFocusRect.
int DrawTextImpl(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format);
BOOL GrayStringImpl(HDC hdc, HBRUSH brush, GRAYSTRINGPROC proc, LPARAM data, int count, int x, int y,
                    int cx, int cy);
void DrawFocusRectImpl(HDC hdc, LPCRECT rect);

// Drawing helpers (ctldraw.cpp), all through GDI.
void FillSys(HDC hdc, const RECT& r, int color);
void FrameSys(HDC hdc, const RECT& r, int color);
void FillBox(HDC hdc, int left, int top, int right, int bottom, int color);
// WM_CTLCOLOR to the control's parent (or to); the window colours when it
// gives no brush.
HBRUSH ControlColors(HWND control, HDC hdc, int kind, HWND to = 0);
// Selects the control's WM_GETFONT font (the system font by default) and
// returns the old one.
HGDIOBJ SelectControlFont(HWND control, HDC hdc);
// A raised button face with its highlight and shadow, or pushed in.
void DrawRaised(HDC hdc, const RECT& r, bool pressed);
// The black outline of a push button, its corners left out.
void DrawRoundedFrame(HDC hdc, const RECT& r, int thickness);
// Text through DrawText in a system colour (grey when disabled); returns
// where the text went, for the focus rectangle.
RECT DrawLabel(HDC hdc, const std::string& text, RECT r, UINT format, bool enabled, int color);

// Scroll bars: arrows at both ends, the track, the thumb; pressed is the
// SB_ code of an arrow held down.
void DrawScrollBarParts(HDC dc, const RECT& r, bool vertical, int arrow, int thumbStart, int thumb,
                        bool showThumb, int pressed, HBRUSH track);

// The clipboard owner is being destroyed: WM_RENDERALLFORMATS when it
// still owes formats; the ones it leaves unrendered go.
void ClipboardOwnerGoing(HWND hwnd);

// Mnemonics: the character after '&' of a text, upper-cased, or 0.
char MnemonicOf(const std::string& text);

// The menu bar of a window: its height and the press handler.
void OnMenuBarEvent(HWND hwnd, UINT hitMessage, POINT screenPoint);

}  // namespace win16::user

/*
 * Shows one caption as a popup window: a background bitmap with text over it, which can be edited
 * in place when a captions dialog owns the window. The hidden static control m_textBox holds the
 * current text, font, alignment and text rectangle; painting reads them from there, and the editor
 * is created from them and writes its text back. Create must come first, since it makes that
 * control, then ShowCaption fills the window, and BeginEdit and EndEdit switch the editor on and
 * off. While the editor is open, handles and strips around it size and move the text box. Results
 * go back to the dialog directly, and menu commands are posted to it as if its own controls had
 * been used.
 */
#include "caption_window.h"

#include <algorithm>

#include <foundation/menu.h>
#include <foundation/stringutil.h>
#include <framework/app.h>
#include <framework/exceptions.h>

#include "caption.h"
#include "captions_dlg.h"
#include "movie/screen_recording.h"
#include "resources/resource.h"
#include "shell/app.h"

namespace {

// The order in which handles and strips are tested: each handle before
// the strip that follows it round the box.
constexpr int kHitOrder[16] = {0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15};

// Codes 0 to 7 run clockwise from the middle of the left edge. A corner lies on two edges, so code
// 1 (top left) is true for both left and top, and DragStep then changes both directions at once.
bool OnLeftEdge(int code) { return code == 0 || code == 1 || code == 7; }
bool OnRightEdge(int code) { return code == 3 || code == 4 || code == 5; }
bool OnTopEdge(int code) { return code == 1 || code == 2 || code == 3; }
bool OnBottomEdge(int code) { return code == 5 || code == 6 || code == 7; }

// A control keeps only the handle it was given, so the font may have been deleted since. A dead
// handle becomes null here, which callers treat as the system font.
HFONT LiveFont(HFONT font) { return font && IsGDIObject(font) ? font : HFONT(0); }

}  // namespace

// ---- CKGCaptionEdit ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKGCaptionEdit, CEdit)
  ON_WM_CHAR()
END_MESSAGE_MAP()

void CKGCaptionEdit::OnChar(UINT ch, UINT, UINT) {
  // Only permanent window objects are looked up, because a temporary wrapper would be a plain CWnd
  // and fail the class test.
  CWnd* parent = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
  // Posted, not sent: ending the edit deletes this very object, so OnChar has to return first.
  if (ch == VK_ESCAPE && parent && parent->IsKindOf(RUNTIME_CLASS(CKGCaptionWindow)))
    parent->PostMessage(WM_COMMAND, ID_CAPTION_END_EDIT, 0);
  Default();
}

// ---- CKGCaptionWindow ----------------------------------------------------------------

IMPLEMENT_DYNAMIC(CKGCaptionWindow, CWnd)

BEGIN_MESSAGE_MAP(CKGCaptionWindow, CWnd)
  ON_WM_PAINT()
  ON_WM_NCLBUTTONDBLCLK()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_NCLBUTTONDOWN()
  ON_WM_LBUTTONDOWN()
  ON_WM_DESTROY()
  ON_COMMAND(ID_CAPTION_END_EDIT, OnEndEdit)
  ON_WM_NCRBUTTONDOWN()
  ON_COMMAND(ID_CAPTION_EDIT_SHOW_TEXT, OnEditShowText)
  ON_COMMAND(ID_CAPTION_INSERT_BEFORE, OnInsertBefore)
  ON_COMMAND(ID_CAPTION_ADD_AFTER, OnAddAfter)
  ON_COMMAND(ID_CAPTION_DELETE, OnDelete)
  ON_COMMAND(ID_CAPTION_PREVIOUS, OnPrevious)
  ON_COMMAND(ID_CAPTION_NEXT, OnNext)
  ON_COMMAND(ID_CAPTION_NEW_SET, OnNew)
  ON_COMMAND(ID_CAPTION_OPEN_SET, OnOpen)
  ON_COMMAND(ID_CAPTION_SAVE_SET, OnSave)
  ON_COMMAND(ID_CAPTION_SAVE_SET_AS, OnSaveAs)
  ON_COMMAND(ID_CAPTION_EDITING_OK, OnOK)
  ON_COMMAND(ID_CAPTION_EDITING_CANCEL, OnCancel)
  ON_COMMAND(ID_CAPTION_BACKGROUND, OnBackground)
  ON_COMMAND(ID_CAPTION_FONT, OnFont)
  ON_COMMAND(ID_CAPTION_POSITION, OnPosition)
  ON_COMMAND(ID_CAPTION_HOTKEYS, OnHotkeys)
  ON_COMMAND(ID_CONTEXT_HELP, OnHelpCaptions)
  ON_COMMAND(ID_CONTEXT_SEARCH, OnHelpSearch)
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_NCHITTEST()
  ON_WM_QUERYNEWPALETTE()
  ON_WM_PALETTECHANGED()
  ON_WM_CREATE()
  ON_WM_MOVE()
  ON_WM_SIZE()
  ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

CKGCaptionWindow::CKGCaptionWindow() = default;

// OnDestroy normally has deleted the editor and cleared the pointer already; deleting null then
// does nothing.
CKGCaptionWindow::~CKGCaptionWindow() {
  delete m_pEdit;
  m_pEdit = nullptr;
}

// The window starts hidden at 1 by 1 and gets its real size from ShowCaption or LoadBackground.
// CS_DBLCLKS is needed for the double-click handlers. The class has no background brush, as
// OnPaint covers the whole client area.
BOOL CKGCaptionWindow::Create(CWnd* owner) {
  LPCSTR windowClass = AfxRegisterWndClass(CS_DBLCLKS | CS_SAVEBITS, 0, 0, 0);
  DWORD style = WS_POPUP;
  // Only a caption owned by the dialog has a sizing frame, so every conversion between client and
  // window size has to depend on the owner.
  if (owner && owner->IsKindOf(RUNTIME_CLASS(CKGCaptionsDlg))) style |= WS_BORDER | WS_THICKFRAME;
  return CreateEx(0, windowClass, "CKGCaptionWindow", style, 0, 0, 1, 1, owner ? owner->m_hWnd : HWND(0),
                  0);
}

int CKGCaptionWindow::OnCreate(CREATESTRUCT*) {
  if (Default() == -1) return -1;
  // The starting size leaves one pixel inside a border on each side.
  int side = 2 * m_border + 1;
  RECT r{0, 0, static_cast<int16_t>(side), static_cast<int16_t>(side)};
  m_textBox.Create("", WS_CHILD, r, this, IDC_CAPTION_TEXT_BOX);
  // For a popup, GetParent returns the owner, which is how the dialog is found here and in Dialog.
  CWnd* parent = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
  if (parent && parent->IsKindOf(RUNTIME_CLASS(CKGCaptionsDlg))) m_bDialogOwned = TRUE;
  return 0;
}

// Returns null when the window is gone or has another owner, so callers need only test the result
// before using the dialog.
CKGCaptionsDlg* CKGCaptionWindow::Dialog() const {
  if (!m_bDialogOwned || !m_hWnd) return nullptr;
  CWnd* parent = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
  if (!parent || !parent->IsKindOf(RUNTIME_CLASS(CKGCaptionsDlg))) return nullptr;
  return static_cast<CKGCaptionsDlg*>(parent);
}

// Gives the text box in client coordinates, or an empty rectangle while the control does not
// exist.
RECT CKGCaptionWindow::TextBoxRect() const {
  RECT r{};
  if (!m_textBox.m_hWnd) return r;
  m_textBox.GetWindowRect(&r);
  ScreenToClient(&r);
  return r;
}

// Negative sizes become zero. Nothing is redrawn here; the setters do that through UpdateEdit.
void CKGCaptionWindow::MoveTextBox(int x, int y, int width, int height) {
  m_textBox.SetWindowPos(nullptr, x, y, std::max(width, 0), std::max(height, 0),
                         SWP_NOREDRAW | SWP_NOZORDER);
}

// ---- Geometry ------------------------------------------------------------------------

void CKGCaptionWindow::SetTextBoxWidth(int width) {
  // The limit keeps a border free on both sides, whatever the current left is: with a client width
  // of 300 and a border of 4, the widest box is 292. An open editor is moved along by UpdateEdit.
  RECT client;
  GetClientRect(&client);
  RECT r = TextBoxRect();
  width = std::min(width, client.right - 2 * m_border);
  MoveTextBox(r.left, r.top, width, r.bottom - r.top);
  UpdateEdit(FALSE);
}

void CKGCaptionWindow::SetTextBoxHeight(int height) {
  RECT client;
  GetClientRect(&client);
  RECT r = TextBoxRect();
  height = std::min(height, client.bottom - 2 * m_border);
  MoveTextBox(r.left, r.top, r.right - r.left, height);
  UpdateEdit(FALSE);
}

// Only the near border is enforced here. The far side depends on the width, which OnSize and
// DragStep take into account.
void CKGCaptionWindow::SetTextBoxLeft(int left) {
  RECT r = TextBoxRect();
  MoveTextBox(std::max<int>(left, m_border), r.top, r.right - r.left, r.bottom - r.top);
  UpdateEdit(FALSE);
}

void CKGCaptionWindow::SetTextBoxTop(int top) {
  RECT r = TextBoxRect();
  MoveTextBox(r.left, std::max<int>(top, m_border), r.right - r.left, r.bottom - r.top);
  UpdateEdit(FALSE);
}

// The alignment of a static control is in the two lowest style bits, so they are cleared before
// the new value is set. OnPaint reads them back, while m_editStyle carries the same choice to the
// editor. An open editor is re-created, because CreateEditor applies the style only at creation.
void CKGCaptionWindow::SetLeftAligned() {
  ::SetWindowLong(m_textBox.m_hWnd, GWL_STYLE, (m_textBox.GetStyle() & ~3L) | SS_LEFT);
  m_editStyle = ES_LEFT;
  UpdateEdit(TRUE);
}

void CKGCaptionWindow::SetCentred() {
  ::SetWindowLong(m_textBox.m_hWnd, GWL_STYLE, (m_textBox.GetStyle() & ~3L) | SS_CENTER);
  m_editStyle = ES_CENTER;
  UpdateEdit(TRUE);
}

void CKGCaptionWindow::SetRightAligned() {
  ::SetWindowLong(m_textBox.m_hWnd, GWL_STYLE, (m_textBox.GetStyle() & ~3L) | SS_RIGHT);
  m_editStyle = ES_RIGHT;
  UpdateEdit(TRUE);
}

// A null font makes the control fall back to the system font.
void CKGCaptionWindow::SetTextBoxFont(CFont* font) {
  m_textBox.SendMessage(WM_SETFONT, font ? WPARAM(HFONT(font->m_hObject)) : 0, TRUE);
}

// Sizes the window so that its client area equals the bitmap: 320 by 200 with a 4 pixel frame
// gives a window of 328 by 208. The text box then fills the client area less its border. If the
// bitmap can't be loaded, size and text box stay as they are.
BOOL CKGCaptionWindow::LoadBackground(LPCSTR path) {
  if (!m_background.LoadBmpFile(path)) return FALSE;
  int width = m_background.GetWidth();
  int height = m_background.GetHeight();
  int frameX = m_bDialogOwned ? 2 * GetSystemMetrics(SM_CXFRAME) : 0;
  int frameY = m_bDialogOwned ? 2 * GetSystemMetrics(SM_CYFRAME) : 0;
  SetWindowPos(nullptr, 0, 0, width + frameX, height + frameY, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);

  // Read after the window was sized, since OnSize may have moved or shrunk the box by then.
  RECT r = TextBoxRect();
  // An empty box has no usable size yet and is sized directly; otherwise the setters do it and
  // also bring an open editor along.
  if (IsRectEmpty(&r)) {
    MoveTextBox(r.left, r.top, width - 2 * m_border, height - 2 * m_border);
  } else {
    SetTextBoxHeight(height - 2 * m_border);
    SetTextBoxWidth(width - 2 * m_border);
  }
  if (r.left != 0 || r.top != 0) {
    SetTextBoxLeft(m_border);
    SetTextBoxTop(m_border);
  } else {
    RECT now = TextBoxRect();
    MoveTextBox(m_border, m_border, now.right - now.left, now.bottom - now.top);
  }
  return TRUE;
}

// The order matters. Loading the background sets the window to the bitmap's size and spreads the
// text box over it, so the caption's own size and text box must come afterwards to override both.
void CKGCaptionWindow::ShowCaption(CKGCaption* caption) {
  if (!caption) return;
  LoadBackground(caption->GetBackgroundFile());
  m_transparent = static_cast<SHORT>(caption->GetTransparent());

  POINT at;
  caption->GetPosition(at);
  int width = caption->GetWidth();
  int height = caption->GetHeight();
  // The stored position and size are those of the client area. With a 4 pixel frame, a caption at
  // 100 goes to 96 and its window is 8 wider, so the picture appears in the same place with or
  // without a frame.
  if (m_bDialogOwned) {
    int fx = GetSystemMetrics(SM_CXFRAME);
    int fy = GetSystemMetrics(SM_CYFRAME);
    SetWindowPos(&wndTopMost, at.x - fx, at.y - fy, width + 2 * fx, height + 2 * fy, SWP_NOREDRAW);
  } else {
    SetWindowPos(&wndTopMost, at.x, at.y, width, height, SWP_NOREDRAW);
  }
  m_textColor = caption->GetTextColor();
  // Always the caption's own font, or the system font: a font of the
  // caption shown before may be gone.
  SetTextBoxFont(caption->GetFont());

  // These setters limit the box by the client area, so the window must already have its final
  // size.
  SetTextBoxWidth(caption->GetTextBoxWidth());
  SetTextBoxHeight(caption->GetTextBoxHeight());
  SetTextBoxLeft(caption->GetTextBoxLeft());
  SetTextBoxTop(caption->GetTextBoxTop());
  m_textBox.SetWindowText(caption->GetText());
  switch (caption->GetJustification()) {
    case CKGCaption::kCentered: SetCentred(); break;
    case CKGCaption::kRight: SetRightAligned(); break;
    default: SetLeftAligned(); break;
  }
}

void CKGCaptionWindow::RefreshBeneath() {
  // A hidden caption covers nothing; showing it here would show it early.
  if (!IsWindowVisible()) return;
  // Hiding the window makes those below repaint the area it covered; a transparent caption would
  // otherwise be drawn over its own old picture.
  ShowWindow(SW_HIDE);
  ::UpdateWindow(GetDesktopWindow());
  WNDENUMPROC proc = MakeProcInstance(&PROCENUMWIN, AfxGetInstanceHandle());
  if (proc) {
    EnumWindows(proc, 0);
    FreeProcInstance(FARPROC(proc));
  }
  // Shows the window without activating it, so the active window stays the same.
  ShowWindow(SW_SHOWNA);
}

// ---- Painting ------------------------------------------------------------------------

void CKGCaptionWindow::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  // While the editor is open the background is drawn solid.
  m_background.SetTransparent(m_transparent && !m_pEdit);
  RECT client;
  GetClientRect(&client);
  // Stretching is left out when the bitmap fits the client area exactly.
  if (m_background.GetWidth() == client.right && m_background.GetHeight() == client.bottom)
    m_background.Draw(dc, 0, 0);
  else
    m_background.StretchDraw(dc, 0, 0, client.right, client.bottom);

  // The editor is a child window that paints its own text, so only the handles around it are drawn
  // here.
  if (m_pEdit) {
    DrawHandles(dc);
    EndPaint(m_hWnd, &ps);
    return;
  }

  CString text;
  m_textBox.GetWindowText(text);
  RECT box = TextBoxRect();
  int width = box.right - box.left;
  HFONT font = LiveFont(HFONT(m_textBox.SendMessage(WM_GETFONT)));
  if (!font) font = HFONT(GetStockObject(SYSTEM_FONT));
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, m_textColor);
  // x is the anchor for the chosen alignment. For a box starting at 10 and 100 wide it is 10 for
  // left, 60 for centred and 110 for right.
  int x = box.left;
  switch (m_textBox.GetStyle() & 3) {
    case SS_RIGHT:
      SetTextAlign(dc, TA_RIGHT);
      x = box.left + width;
      break;
    case SS_CENTER:
      SetTextAlign(dc, TA_CENTER);
      x = box.left + width / 2;
      break;
    default: SetTextAlign(dc, TA_LEFT); break;
  }
  LPCSTR rest = text;
  // The height is in the high word of the extent. With a height of 16 and a box from 0 to 40,
  // lines are drawn at 0 and 16; the one at 32 is left out, as 32 + 16 is not below 40 + 8.
  int lineHeight = HIWORD(GetTextExtent(dc, rest, text.GetLength()));
  // A line is drawn only when more than half of it fits.
  for (int y = box.top; *rest && y + lineHeight < box.bottom + lineHeight / 2; y += lineHeight) {
    int n = CEStringUtil::FindLineEnd(rest, dc, width, "\r\n");
    TextOut(dc, x, y, rest, n);
    rest += n;
    // Passes the line break after the drawn text so that the next line doesn't begin with it. A
    // line that was merely wrapped has no break here, and rest stays put.
    if ((rest[0] == '\r' && rest[1] == '\n') || (rest[0] == '\n' && rest[1] == '\r')) rest += 2;
    if (rest[0] == '\n') ++rest;
  }
  SelectObject(dc, oldFont);
  EndPaint(m_hWnd, &ps);
}

BOOL CKGCaptionWindow::OnQueryNewPalette() {
  Invalidate(FALSE);
  return TRUE;
}

void CKGCaptionWindow::OnPaletteChanged(CWnd* focusWnd) {
  // A change made by this window itself is ignored, as repainting for it could set off the next
  // one. Handles are compared too, since focusWnd may be a different object for the same window.
  if (focusWnd != this && (!focusWnd || focusWnd->m_hWnd != m_hWnd)) Invalidate(FALSE);
}

// ---- Hit test, moving and sizing ------------------------------------------------------

UINT CKGCaptionWindow::OnNcHitTest(CPoint point) {
  int code;
  // Handles must count as client area, or the press would drag the window and not reach
  // OnLButtonDown.
  if (m_bDialogOwned && HitTestHandles(point, code)) return HTCLIENT;
  // The press that follows a move to the same point hits the "caption
  // bar": the body drags the window and a right press opens the menu.
  if (point.x == m_lastHitPoint.x && point.y == m_lastHitPoint.y) return HTCAPTION;
  UINT hit = static_cast<UINT>(Default());
  // Only client hits are remembered, so the frame keeps its own codes for sizing. A move to (50,
  // 60) is answered with HTCLIENT and stored; the press there finds the same point and gets
  // HTCAPTION.
  if (hit == HTCLIENT) m_lastHitPoint = {point.x, point.y};
  return hit;
}

void CKGCaptionWindow::OnMove(int, int) {
  Default();
  // A transparent caption shows what lies under it, which is different at the new place.
  if (m_transparent) RefreshBeneath();
}

// Keeps the text box inside the new client area by first moving it and then shrinking it if that
// isn't enough. With a border of 4 and a new width of 200, a box at 100 that is 150 wide moves to
// 46 and keeps its width; one 250 wide moves to 4 and shrinks to 192.
void CKGCaptionWindow::OnSize(UINT, int cx, int cy) {
  Default();
  if (!m_textBox.m_hWnd) return;
  RECT r = TextBoxRect();
  int l = r.left, t = r.top, w = r.right - r.left, h = r.bottom - r.top;
  SetTextBoxLeft(std::max<int>(std::min(l, cx - w - m_border), m_border));
  SetTextBoxTop(std::max<int>(std::min(t, cy - h - m_border), m_border));
  SetTextBoxWidth(std::max(std::min(w, cx - 2 * m_border), 0));
  SetTextBoxHeight(std::max(std::min(h, cy - 2 * m_border), 0));
  if (m_transparent)
    RefreshBeneath();
  else
    UpdateEdit(TRUE);
  // Re-creating the editor loses the focus, so it is given back.
  if (m_pEdit) m_pEdit->SetFocus();
  // Only sizing that began with a press on the frame is reported. When ShowCaption sizes the
  // window, the dialog already has the values.
  if (m_bFrameSizing && Dialog()) {
    ReportTextBox();
    m_bFrameSizing = FALSE;
  }
}

// Twice the screen size is allowed, so a background larger than the screen still gets its full
// window. The smallest window is a square whose client height is that of a menu bar; DragStep
// derives the smallest text box from the same measure.
void CKGCaptionWindow::OnGetMinMaxInfo(MINMAXINFO* info) {
  POINT largest{static_cast<int16_t>(2 * GetSystemMetrics(SM_CXSCREEN)),
                static_cast<int16_t>(2 * GetSystemMetrics(SM_CYSCREEN))};
  info->ptMaxSize = largest;
  info->ptMaxTrackSize = largest;
  int16_t smallest = static_cast<int16_t>(2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYMENU));
  info->ptMinTrackSize = POINT{smallest, smallest};
  Default();
}

// Text still in the editor is dropped here; EndEdit has to run first if it is to be kept.
void CKGCaptionWindow::OnDestroy() {
  if (m_pEdit) {
    m_pEdit->DestroyWindow();
    delete m_pEdit;
    m_pEdit = nullptr;
  }
  Default();
  // The window handle is still valid during this message, so the dialog can be found. Its buttons
  // go back to offering editing; they are tested because the dialog may be closing as well.
  if (CKGCaptionsDlg* dlg = Dialog()) {
    if (HWND edit = ::GetDlgItem(dlg->m_hWnd, IDC_CAPTIONS_EDIT_TEXT)) ::ShowWindow(edit, SW_SHOW);
    if (HWND show = ::GetDlgItem(dlg->m_hWnd, IDC_CAPTIONS_SHOW_TEXT)) ::ShowWindow(show, SW_HIDE);
  }
}

// ---- In-place editing ----------------------------------------------------------------

BOOL CKGCaptionWindow::CreateEditor() {
  // Builds the editor over the text box with the same font, text and alignment, and shows it only
  // once these are set. m_pEdit is set only after the window was created, so a non-null pointer
  // means that an editor exists.
  RECT box = TextBoxRect();
  auto* edit = new CKGCaptionEdit;
  if (!edit->Create(WS_CHILD | ES_MULTILINE | ES_WANTRETURN | m_editStyle, box, this, IDC_CAPTION_EDIT)) {
    delete edit;
    m_pEdit = nullptr;
    return FALSE;
  }
  m_pEdit = edit;
  HFONT font = LiveFont(HFONT(m_textBox.SendMessage(WM_GETFONT)));
  edit->SendMessage(WM_SETFONT, WPARAM(font), FALSE);
  CString text;
  m_textBox.GetWindowText(text);
  edit->SetWindowText(text);
  edit->ShowWindow(SW_SHOW);
  // Repaints the parent so that the handles appear.
  Invalidate(FALSE);
  return TRUE;
}

void CKGCaptionWindow::BeginEdit() {
  if (m_pEdit) return;
  // If the editor can't be created, the dialog's buttons stay unchanged.
  if (!CreateEditor()) return;
  if (CKGCaptionsDlg* dlg = Dialog()) {
    ::ShowWindow(::GetDlgItem(dlg->m_hWnd, IDC_CAPTIONS_EDIT_TEXT), SW_HIDE);
    ::ShowWindow(::GetDlgItem(dlg->m_hWnd, IDC_CAPTIONS_SHOW_TEXT), SW_SHOW);
  }
  m_pEdit->SetFocus();
}

void CKGCaptionWindow::EndEdit() {
  // Hiding and destroying the editor sends messages that could lead back here while m_pEdit is
  // still set; the flag keeps it from being deleted twice.
  if (m_bEndingEdit || !m_pEdit) return;
  m_bEndingEdit = TRUE;
  CString text;
  m_pEdit->GetWindowText(text);
  // The text goes only to the text box. Storing it in the caption is left to the dialog, which
  // OnEndEdit calls.
  m_textBox.SetWindowText(text);
  m_pEdit->ShowWindow(SW_HIDE);
  m_pEdit->DestroyWindow();
  delete m_pEdit;
  m_pEdit = nullptr;
  m_bEndingEdit = FALSE;
  if (CKGCaptionsDlg* dlg = Dialog()) {
    ::ShowWindow(::GetDlgItem(dlg->m_hWnd, IDC_CAPTIONS_SHOW_TEXT), SW_HIDE);
    ::ShowWindow(::GetDlgItem(dlg->m_hWnd, IDC_CAPTIONS_EDIT_TEXT), SW_SHOW);
  }
  if (m_transparent)
    RefreshBeneath();
  else
    Invalidate(FALSE);
}

// Brings an open editor in line with the text box. Moving it is enough for a new rectangle, but a
// new alignment needs a new control. The typed text then travels through the text box, where
// CreateEditor picks it up; caret and selection are lost. If re-creating fails, editing has ended
// with the text kept.
void CKGCaptionWindow::UpdateEdit(BOOL recreate) {
  if (m_pEdit) {
    if (recreate) {
      CString text;
      m_pEdit->GetWindowText(text);
      m_textBox.SetWindowText(text);
      m_pEdit->DestroyWindow();
      delete m_pEdit;
      m_pEdit = nullptr;
      if (!CreateEditor()) return;
    } else {
      RECT box = TextBoxRect();
      m_pEdit->SetWindowPos(nullptr, box.left, box.top, box.right - box.left, box.bottom - box.top,
                            SWP_NOREDRAW | SWP_NOZORDER);
    }
  }
  Invalidate(FALSE);
}

void CKGCaptionWindow::OnEndEdit() {
  // Must come first, so that the text box holds the typed text when the dialog stores the caption.
  if (m_bDialogOwned) EndEdit();
  if (CKGCaptionsDlg* dlg = Dialog()) {
    dlg->StoreCurrentCaption();
    dlg->SetFocus();
  }
}

// ---- Handles and strips --------------------------------------------------------------

void CKGCaptionWindow::GetHandleRect(int code, RECT& rect) const {
  // The result is in screen coordinates and stays empty without an editor or for an unknown code.
  // For a border of 4 and an editor from (100, 100) to (200, 160), handle 0 is (96, 126) to (100,
  // 134), and strip 8 above it is (96, 104) to (100, 126). Corner handles reach over the editor by
  // one border; the others lie outside it.
  SetRectEmpty(&rect);
  if (!m_pEdit || code < 0 || code > 15) return;
  RECT r;
  m_pEdit->GetWindowRect(&r);
  const int e = m_border;
  const int mx = r.left + (r.right - r.left) / 2;
  const int my = r.top + (r.bottom - r.top) / 2;
  int box[16][4] = {
      {r.left - e, my - e, r.left, my + e},                  // left edge, middle
      {r.left - e, r.top - e, r.left + e, r.top + e},        // top-left corner
      {mx - e, r.top - e, mx + e, r.top},                    // top edge, middle
      {r.right - e, r.top - e, r.right + e, r.top + e},      // top-right corner
      {r.right, my - e, r.right + e, my + e},                // right edge, middle
      {r.right - e, r.bottom - e, r.right + e, r.bottom + e},  // bottom-right corner
      {mx - e, r.bottom, mx + e, r.bottom + e},              // bottom edge, middle
      {r.left - e, r.bottom - e, r.left + e, r.bottom + e},  // bottom-left corner
      {r.left - e, r.top + e, r.left, my - e},               // left strip, upper part
      {r.left + e, r.top - e, mx - e, r.top},                // top strip, left part
      {mx + e, r.top - e, r.right - e, r.top},               // top strip, right part
      {r.right, r.top + e, r.right + e, my - e},             // right strip, upper part
      {r.right, my + e, r.right + e, r.bottom - e},          // right strip, lower part
      {mx + e, r.bottom, r.right - e, r.bottom + e},         // bottom strip, right part
      {r.left + e, r.bottom, mx - e, r.bottom + e},          // bottom strip, left part
      {r.left - e, my + e, r.left, r.bottom - e},            // left strip, lower part
  };
  SetRect(&rect, box[code][0], box[code][1], box[code][2], box[code][3]);
}

// code is set only when the result is TRUE. Without an editor nothing is hit, so callers need no
// test of their own.
BOOL CKGCaptionWindow::HitTestHandles(POINT screenPoint, int& code) const {
  if (!m_pEdit) return FALSE;
  for (int c : kHitOrder) {
    RECT r;
    GetHandleRect(c, r);
    if (PtInRect(&r, screenPoint)) {
      code = c;
      return TRUE;
    }
  }
  return FALSE;
}

void CKGCaptionWindow::DrawHandles(HDC dc) {
  if (!m_pEdit) return;
  // With a null dc the window's own is fetched and released again at the end; one passed in stays
  // with the caller.
  HDC own = dc ? HDC(0) : ::GetDC(m_hWnd);
  if (own) dc = own;
  if (!dc) return;
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  auto draw = [&](int code) {
    RECT r;
    GetHandleRect(code, r);
    ScreenToClient(&r);
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
  };
  // Strips are drawn first, in white, so that the black handles come out on top.
  for (int code = 8; code <= 15; ++code) draw(code);
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  for (int code = 0; code <= 7; ++code) draw(code);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  if (own) ::ReleaseDC(m_hWnd, own);
}

void CKGCaptionWindow::SetHandleCursor(int code) {
  static const LPCSTR kCursors[8] = {IDC_SIZEWE,  IDC_SIZENWSE, IDC_SIZENS, IDC_SIZENESW,
                                     IDC_SIZEWE,  IDC_SIZENWSE, IDC_SIZENS, IDC_SIZENESW};
  // Opposite handles share a cursor, such as 1 and 5 on one diagonal. Strips, 8 and up, move the
  // box and get the move cursor.
  LPCSTR id = code >= 0 && code < 8 ? kCursors[code] : IDC_SIZE;
  if (CWinApp* app = AfxGetApp()) ::SetCursor(app->LoadStandardCursor(id));
}

void CKGCaptionWindow::DragStep(POINT screenPoint) {
  // Distances are taken from the press and applied to the box as it was then, not to the last
  // step. Limits met on the way therefore don't add up, and going back to the press point restores
  // the box.
  int dx = screenPoint.x - m_pressPoint.x;
  int dy = screenPoint.y - m_pressPoint.y;
  const int l = m_pressTextBox.left, t = m_pressTextBox.top;
  const int w = m_pressTextBox.right - m_pressTextBox.left;
  const int h = m_pressTextBox.bottom - m_pressTextBox.top;
  RECT client;
  GetClientRect(&client);
  const int cw = client.right, ch = client.bottom;
  const int e = m_border;
  // The smallest side of the text box: what is left of a menu bar's height after a border on both
  // sides.
  const int m = GetSystemMetrics(SM_CYMENU) - 2 * e;
  int l2 = l, t2 = t, w2 = w, h2 = h;
  const int code = m_hitCode;
  if (code >= 8) {
    // A strip moves the box without sizing it. In a client area 300 wide with a border of 4, a box
    // 100 wide can have its left anywhere from 4 to 196.
    l2 = l + dx;
    if (l2 < e) l2 = e;
    if (l2 >= cw - w - e) l2 = cw - w - e;
    t2 = t + dy;
    if (t2 < e) t2 = e;
    if (t2 >= ch - h - e) t2 = ch - h - e;
  } else {
    // Handles grow and shrink the box about its centre.
    if (OnLeftEdge(code)) {
      // The first limit stops shrinking at width m, the second keeps the left edge at the border.
      // Dragging the left of a box at 50, 100 wide, by -20 gives left 30 and width 140, so the
      // centre stays at 100. If the far side meets its border, only the dragged side goes on
      // growing.
      dx = std::max(std::min(dx, (w - m) / 2), e - l);
      l2 = l + dx;
      w2 = std::min(w - 2 * dx, cw - l2 - e);
    } else if (OnRightEdge(code)) {
      // The mirror image: the right edge follows the mouse, and the left is worked out from it so
      // that it can't pass the left border.
      dx = std::min(std::max(dx, (m - w) / 2), cw - (l + w + e));
      int right = l + w + dx;
      w2 = std::min(w + 2 * dx, right - e);
      l2 = right - w2;
    }
    // Not an else of the horizontal part, because a corner changes both directions.
    if (OnTopEdge(code)) {
      dy = std::max(std::min(dy, (h - m) / 2), e - t);
      t2 = t + dy;
      h2 = std::min(h - 2 * dy, ch - t2 - e);
    } else if (OnBottomEdge(code)) {
      dy = std::min(std::max(dy, (m - h) / 2), ch - (t + h + e));
      int bottom = t + h + dy;
      h2 = std::min(h + 2 * dy, bottom - e);
      t2 = bottom - h2;
    }
  }
  // Windows sends no cursor messages while the mouse is captured, so the cursor is set at each
  // step.
  SetHandleCursor(code);
  const RECT& last = m_dragTextBox;
  // Each setter repaints, so only values that differ from the last step are applied.
  if (w2 != last.right - last.left) SetTextBoxWidth(w2);
  if (h2 != last.bottom - last.top) SetTextBoxHeight(h2);
  if (l2 != last.left) SetTextBoxLeft(l2);
  if (t2 != last.top) SetTextBoxTop(t2);
  SetRect(&m_dragTextBox, l2, t2, l2 + w2, t2 + h2);
}

void CKGCaptionWindow::ReportTextBox() {
  CKGCaptionsDlg* dlg = Dialog();
  if (!dlg) return;
  RECT r = TextBoxRect();
  dlg->SetTextBox(r.right - r.left, r.bottom - r.top, r.left, r.top);
}

// ---- Mouse ---------------------------------------------------------------------------

void CKGCaptionWindow::OnNcLButtonDown(UINT hitTest, CPoint) {
  // The body counts as the caption bar, so a press there ends the edit and stores the caption.
  // Both this and the flag must precede Default, which runs the whole move or size loop before it
  // returns.
  if (hitTest == HTCAPTION)
    OnEndEdit();
  else
    m_bFrameSizing = TRUE;
  Default();
}

void CKGCaptionWindow::OnNcLButtonDblClk(UINT, CPoint) {
  // The second click on the body arrives here because the hit test calls it the caption bar.
  if (m_bDialogOwned) BeginEdit();
  Default();
}

void CKGCaptionWindow::OnLButtonDown(UINT, CPoint point) {
  POINT p{point.x, point.y};
  ClientToScreen(&p);
  int code;
  // The handle rectangles are in screen coordinates, hence the conversion above. A press on one
  // starts a drag and leaves the editor open; a press elsewhere ends the edit.
  if (HitTestHandles(p, code)) {
    m_hitCode = static_cast<SHORT>(code);
    m_pressPoint = p;
    // One copy stays fixed as the start of the drag, the other follows each step.
    m_pressTextBox = TextBoxRect();
    m_dragTextBox = m_pressTextBox;
    ::SetCapture(m_hWnd);
    m_bDragging = TRUE;
    SetHandleCursor(code);
    return;
  }
  OnEndEdit();
  Default();
}

void CKGCaptionWindow::OnMouseMove(UINT, CPoint point) {
  RECT client;
  GetClientRect(&client);
  // With the mouse captured, the point may lie outside the window; it is held to the client area.
  POINT p{static_cast<int16_t>(std::clamp<int>(point.x, 0, client.right)),
          static_cast<int16_t>(std::clamp<int>(point.y, 0, client.bottom))};
  ClientToScreen(&p);
  int code;
  if (m_bDragging) {
    DragStep(p);
  } else if (HitTestHandles(p, code)) {
    SetHandleCursor(code);
  } else if (CKGApp* app = GetKGApp()) {
    app->SetAppCursor(m_bDialogOwned ? 0 : 1);
  }
  Default();
}

void CKGCaptionWindow::OnLButtonUp(UINT, CPoint) {
  if (m_bDragging) {
    ::ReleaseCapture();
    m_bDragging = FALSE;
    // The dialog hears of the new box once, at the end of the drag, and not at each step.
    ReportTextBox();
    if (m_pEdit) m_pEdit->SetFocus();
  } else {
    Invalidate(TRUE);
  }
  Default();
}

void CKGCaptionWindow::OnLButtonDblClk(UINT, CPoint point) {
  POINT p{point.x, point.y};
  ClientToScreen(&p);
  int code;
  // A double click on a strip centres the box: 100 wide in 300 gives left 100. The first click has
  // already started and ended a drag of its own.
  if (HitTestHandles(p, code) && code >= 8) {
    RECT client;
    GetClientRect(&client);
    RECT box = TextBoxRect();
    SetTextBoxLeft((client.right - (box.right - box.left)) / 2);
    SetTextBoxTop((client.bottom - (box.bottom - box.top)) / 2);
    ReportTextBox();
  }
  Default();
}

// ---- Context menu --------------------------------------------------------------------

namespace {

// Turns the item into a pop-up holding the menu, keeping its text; the
// item's menu then owns it.
void MakePopup(CMenu& menu, UINT item, CMenu& popup) {
  CString text;
  menu.GetMenuString(item, text, MF_BYCOMMAND);
  // Detached only on success. After a failure the object still owns its menu and destroys it.
  if (menu.ModifyMenu(item, MF_BYCOMMAND | MF_POPUP | MF_STRING, UINT(popup.m_hMenu), text)) popup.Detach();
}

void SetItemText(CMenu& menu, UINT item, LPCSTR text) {
  menu.ModifyMenu(item, MF_BYCOMMAND | MF_STRING, item, text);
}

void Grey(HMENU menu, UINT item, BOOL grey) {
  EnableMenuItem(menu, item, MF_BYCOMMAND | (grey ? MF_GRAYED : MF_ENABLED));
}

// The dialog's controls decide what the menu allows, so the rules are kept in one place. A missing
// control counts as disabled.
BOOL ControlDisabled(HWND dialog, int id) { return !::IsWindowEnabled(::GetDlgItem(dialog, id)); }

}  // namespace

void CKGCaptionWindow::OnNcRButtonDown(UINT, CPoint point) {
  CKGCaptionsDlg* dlg = Dialog();
  CKGApp* app = GetKGApp();
  // The menu needs the dialog to carry out its commands, and doesn't open while the application is
  // in a modal state.
  if (dlg && !(app && app->IsModalState())) {
    CEMenu menu, settings, file, done;
    if (menu.AppendMenuResource(IDR_CAPTION_MENU) && settings.AppendMenuResource(IDR_CAPTION_SETTINGS_MENU) &&
        file.AppendMenuResource(IDR_CAPTION_FILE_MENU) && done.AppendMenuResource(IDR_CAPTION_DONE_MENU)) {
      // Taken before MakePopup, which detaches the handle from its object; the items are greyed
      // through it later.
      HMENU fileMenu = file.m_hMenu;
      MakePopup(menu, ID_CAPTION_SETTINGS, settings);
      MakePopup(menu, ID_CAPTION_SET, file);
      MakePopup(menu, ID_CAPTION_DONE, done);

      CString text;
      text.LoadString(m_pEdit ? IDS_CAPTION_SHOW_TEXT : IDS_CAPTION_EDIT_TEXT);
      SetItemText(menu, ID_CAPTION_EDIT_SHOW_TEXT, text);
      // Hotkey names are an extra. If getting one fails, the exception is dropped and the menu
      // opens with the texts it has.
      if (app && app->GetHotkeyLibrary().IsLoaded()) {
        try {
          CString name;
          text.LoadString(IDS_CAPTION_MENU_PREVIOUS);
          if (app->m_prevHotkey.GetDisplayName(name)) SetItemText(menu, ID_CAPTION_PREVIOUS, text + name);
          text.LoadString(IDS_CAPTION_MENU_NEXT);
          if (app->m_nextHotkey.GetDisplayName(name)) SetItemText(menu, ID_CAPTION_NEXT, text + name);
        } catch (CException* e) {
          e->Delete();
        }
      }

      HWND d = dlg->m_hWnd;
      Grey(menu, ID_CAPTION_PREVIOUS, dlg->IsFirstCaption());
      Grey(menu, ID_CAPTION_NEXT, dlg->IsLastCaption());
      Grey(menu, ID_CAPTION_INSERT_BEFORE, ControlDisabled(d, IDC_CAPTIONS_INSERT_BEFORE));
      Grey(menu, ID_CAPTION_ADD_AFTER, ControlDisabled(d, IDC_CAPTIONS_ADD_AFTER));
      Grey(menu, ID_CAPTION_DELETE, ControlDisabled(d, IDC_CAPTIONS_DELETE));
      Grey(fileMenu, ID_CAPTION_NEW_SET, ControlDisabled(d, IDC_CAPTIONS_NEW));
      Grey(fileMenu, ID_CAPTION_OPEN_SET, ControlDisabled(d, IDC_CAPTIONS_OPEN));
      Grey(fileMenu, ID_CAPTION_SAVE_SET, ControlDisabled(d, IDC_CAPTIONS_SAVE));
      Grey(fileMenu, ID_CAPTION_SAVE_SET_AS, ControlDisabled(d, IDC_CAPTIONS_SAVE_AS));

      // TrackPopupMenu handles messages until the menu closes, so the dialog can tell from the
      // flag that one is open.
      dlg->m_bMenuOpen = TRUE;
      menu.TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
      dlg->m_bMenuOpen = FALSE;
    }
  }
  Default();
}

// Imitates a click: the low word of the last parameter is the control, and the zero in the high
// word is BN_CLICKED. It is posted so that the menu command has finished before the dialog acts,
// which may change or close this window.
void CKGCaptionWindow::PostToDialog(int controlId) {
  CKGCaptionsDlg* dlg = Dialog();
  if (!dlg) return;
  HWND control = ::GetDlgItem(dlg->m_hWnd, controlId);
  dlg->PostMessage(WM_COMMAND, static_cast<WPARAM>(controlId), MAKELONG(control, 0));
}

// The same choice as for the menu text: an open editor means the command shows the text, otherwise
// it starts editing.
void CKGCaptionWindow::OnEditShowText() { PostToDialog(m_pEdit ? IDC_CAPTIONS_SHOW_TEXT : IDC_CAPTIONS_EDIT_TEXT); }
void CKGCaptionWindow::OnInsertBefore() { PostToDialog(IDC_CAPTIONS_INSERT_BEFORE); }
void CKGCaptionWindow::OnAddAfter() { PostToDialog(IDC_CAPTIONS_ADD_AFTER); }
void CKGCaptionWindow::OnDelete() { PostToDialog(IDC_CAPTIONS_DELETE); }
void CKGCaptionWindow::OnNew() { PostToDialog(IDC_CAPTIONS_NEW); }
void CKGCaptionWindow::OnOpen() { PostToDialog(IDC_CAPTIONS_OPEN); }
void CKGCaptionWindow::OnSave() { PostToDialog(IDC_CAPTIONS_SAVE); }
void CKGCaptionWindow::OnSaveAs() { PostToDialog(IDC_CAPTIONS_SAVE_AS); }
void CKGCaptionWindow::OnOK() { PostToDialog(IDOK); }
void CKGCaptionWindow::OnCancel() { PostToDialog(IDCANCEL); }
void CKGCaptionWindow::OnBackground() { PostToDialog(IDC_CAPTIONS_BACKGROUND); }
void CKGCaptionWindow::OnFont() { PostToDialog(IDC_CAPTIONS_FONT); }
void CKGCaptionWindow::OnPosition() { PostToDialog(IDC_CAPTIONS_POSITION); }
void CKGCaptionWindow::OnHotkeys() { PostToDialog(IDC_CAPTIONS_HOTKEYS); }

// Moves through the captions by imitating the dialog's scroll bar, whose handle goes in the high
// word, so the dialog handles both in one place.
void CKGCaptionWindow::OnPrevious() {
  if (CKGCaptionsDlg* dlg = Dialog())
    dlg->PostMessage(WM_VSCROLL, SB_LINEUP, MAKELONG(0, ::GetDlgItem(dlg->m_hWnd, IDC_CAPTIONS_SCROLL)));
}

void CKGCaptionWindow::OnNext() {
  if (CKGCaptionsDlg* dlg = Dialog())
    dlg->PostMessage(WM_VSCROLL, SB_LINEDOWN, MAKELONG(0, ::GetDlgItem(dlg->m_hWnd, IDC_CAPTIONS_SCROLL)));
}

void CKGCaptionWindow::OnHelpCaptions() {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  // A topmost main window would cover the help window, so it gives up that place first, without
  // being moved or sized.
  if (app->m_pMainWnd)
    app->m_pMainWnd->SetWindowPos(&wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW);
  app->WinHelp(IDH_CAPTIONS, HELP_CONTEXT);
}

void CKGCaptionWindow::OnHelpSearch() {
  if (CKGApp* app = GetKGApp()) app->OnHelpSearch();
}

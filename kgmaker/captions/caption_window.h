// CKGCaptionWindow: one caption on the screen, a topmost popup whose
// client area has the caption's size and place, painted with the
// caption's background bitmap (optionally transparent on white) and its
// text inside the text box. The text box's geometry, text, font and
// alignment live in an invisible child static (1164).
//
// Show mode (owned by the main window): the window is dragged by its body
// and recorded like any other window. Editing mode (owned by the captions
// dialog, with a sizing frame): the text is typed in place in a
// CKGCaptionEdit, the text box is moved and sized with handles and
// strips, and a context menu reaches the dialog's commands.
#pragma once

#include <foundation/image.h>
#include <framework/controls.h>
#include <framework/gdiobjects.h>
#include <framework/window.h>
#include <win16.h>

class CKGCaption;
class CKGCaptionsDlg;

// Command the editor posts to the caption window on Esc.
#define ID_CAPTION_END_EDIT 2004
// The text box static and the in-place editor.
#define IDC_CAPTION_TEXT_BOX 1164
#define IDC_CAPTION_EDIT 198

class CKGCaptionEdit : public CEdit {
 public:
  void OnChar(UINT ch, UINT repeat, UINT flags);

 protected:
  DECLARE_MESSAGE_MAP()
};

class CKGCaptionWindow : public CWnd {
  DECLARE_DYNAMIC(CKGCaptionWindow)
 public:
  CKGCaptionWindow();
  ~CKGCaptionWindow() override;

  // The window, not shown: a plain popup for a main window, with a sizing
  // frame for a captions dialog.
  BOOL Create(CWnd* owner);
  void ShowCaption(CKGCaption* caption);
  // Sizes the window and the text box to the bitmap; FALSE (and nothing
  // changes) when it does not load.
  BOOL LoadBackground(LPCSTR path);

  // Each keeps the text box inside the margin.
  void SetTextBoxWidth(int width);
  void SetTextBoxHeight(int height);
  void SetTextBoxLeft(int left);
  void SetTextBoxTop(int top);
  void SetLeftAligned();
  void SetCentred();
  void SetRightAligned();
  // The caption keeps owning the font.
  void SetTextBoxFont(CFont* font);
  void SetTextColor(COLORREF color) { m_textColor = color; }
  void SetTransparent(BOOL transparent) { m_transparent = static_cast<SHORT>(transparent); }
  BOOL GetTransparent() const { return m_transparent; }
  BOOL IsEditing() const { return m_pEdit != nullptr; }
  BOOL IsDialogOwned() const { return m_bDialogOwned; }
  // Lets the windows beneath repaint, so that a transparent caption shows
  // what they show now.
  void RefreshBeneath();

  // In-place editing.
  void BeginEdit();
  void EndEdit();
  void UpdateEdit(BOOL recreate);
  BOOL HitTestHandles(POINT screenPoint, int& code) const;
  void GetHandleRect(int code, RECT& rect) const;
  void DrawHandles(HDC dc = 0);

  // The text box static: its window rectangle is the text box, its window
  // text the caption text.
  CStatic& GetTextBox() { return m_textBox; }
  CKGCaptionEdit* GetEdit() const { return m_pEdit; }

  // Message handlers.
  void OnPaint();
  void OnNcLButtonDblClk(UINT hitTest, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnNcLButtonDown(UINT hitTest, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnDestroy();
  void OnEndEdit();
  void OnNcRButtonDown(UINT hitTest, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  UINT OnNcHitTest(CPoint point);
  BOOL OnQueryNewPalette();
  void OnPaletteChanged(CWnd* focusWnd);
  int OnCreate(CREATESTRUCT* cs);
  void OnMove(int x, int y);
  void OnSize(UINT type, int cx, int cy);
  void OnGetMinMaxInfo(MINMAXINFO* info);

  // Context-menu commands.
  void OnEditShowText();
  void OnInsertBefore();
  void OnAddAfter();
  void OnDelete();
  void OnPrevious();
  void OnNext();
  void OnNew();
  void OnOpen();
  void OnSave();
  void OnSaveAs();
  void OnOK();
  void OnCancel();
  void OnBackground();
  void OnFont();
  void OnPosition();
  void OnHotkeys();
  void OnHelpCaptions();
  void OnHelpSearch();

  SHORT m_border = 5;
  POINT m_pressPoint{};
  RECT m_pressTextBox{};
  RECT m_dragTextBox{};
  SHORT m_hitCode = 0;
  SHORT m_bDragging = 0;
  SHORT m_bFrameSizing = 0;
  COLORREF m_textColor = 0;
  SHORT m_transparent = 0;
  CKGCaptionEdit* m_pEdit = nullptr;
  DWORD m_editStyle = 0;
  SHORT m_bEndingEdit = 0;
  SHORT m_bDialogOwned = 0;
  CEImage m_background;
  CStatic m_textBox;
  POINT m_lastHitPoint{};

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  CKGCaptionsDlg* Dialog() const;
  // The text box in client co-ordinates.
  RECT TextBoxRect() const;
  void MoveTextBox(int x, int y, int width, int height);
  BOOL CreateEditor();
  void SetHandleCursor(int code);
  void DragStep(POINT screenPoint);
  void ReportTextBox();
  // Posts a command of the dialog's control to the dialog.
  void PostToDialog(int controlId);
};

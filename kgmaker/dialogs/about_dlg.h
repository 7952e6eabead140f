// CKGAboutDlg: the About box, drawn over the title picture. Below the
// product line and the legal notice its pages turn by themselves (the
// free system resources and disk space, then the sound compression's
// credit); a right double-click with Shift and Ctrl runs the cast list
// once; a left click closes it.
#pragma once

#include <memory>

#include "dialogs/bitmap_dialog.h"

class CKGAboutDlg : public CEBitmapDialog {
 public:
  static constexpr UINT kCreditsTimer = 70;
  static constexpr UINT kScrollTimer = 71;
  static constexpr UINT kPageTimer = 72;
  static constexpr UINT kCreditsToggle = 2002;
  static constexpr UINT kCreditsStep = 2003;

  explicit CKGAboutDlg(CWnd* parent);
  ~CKGAboutDlg() override;

  BOOL OnInitDialog() override;
  void OnPaint();
  void OnTimer(UINT id);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnRButtonDblClk(UINT flags, CPoint point);
  void OnCreditsToggle();
  void OnCreditsStep();

  // 0 the system page, 1 the credit page.
  int GetCurrentPage() const { return m_currentPage; }
  BOOL InCreditsMode() const { return m_creditsMode; }
  int GetScrollPosition() const { return m_scrollPos; }
  int GetLineHeight() const { return m_lineHeight; }
  // The system page's two lines: free GDI resources and free disk space.
  void FormatSystemPage(CString& resources, CString& disk);
  // Where the cast list scrolls.
  RECT CreditsPanel() const;

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  void DrawPage(CDC& dc, int x, int y);

  WORD m_creditsMode = 0;
  int16_t m_scrollPos = 0;
  std::unique_ptr<CFont> m_creditsFont;
  WORD m_pageCount = 2;
  WORD m_currentPage = 0;
  int16_t m_lineHeight = 0;
  CEImage m_productImage;
  CEImage m_creditImage;
};

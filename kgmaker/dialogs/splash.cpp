/*
 * Shows the title picture with two notices drawn over it or, in the hidden variant, runs the same
 * kind of timed dialog as a one-pixel window that paints nothing.
 */
#include "splash.h"

#include "dialogs/look.h"
#include "foundation/stringutil.h"
#include "resources/resource.h"

// ---- CKGSplashDlg -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKGSplashDlg, CETimedBitmapDialog)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CKGSplashDlg::CKGSplashDlg(CWnd* parent) : CETimedBitmapDialog(IDD_TITLE_SCREEN, parent) {}

CKGSplashDlg::~CKGSplashDlg() = default;

BOOL CKGSplashDlg::OnInitDialog() {
  LoadBitmapResource(IDB_TITLE);
  m_usageNotice.LoadString(IDS_USAGE_NOTICE);
  m_legalNotice.LoadString(IDS_LEGAL_NOTICE);
  CETimedBitmapDialog::OnInitDialog();
  return TRUE;
}

void CKGSplashDlg::OnPaint() {
  CPaintDC dc(this);
  m_image.Draw(dc.m_hDC, 0, 0);
  RECT area{};
  GetClientRect(&area);
  // The margins keep the text in the lower part of the picture: a client area of 400 by 300 leaves
  // x from 50 to 355 and y from 230 to 300.
  area.left += 50;
  area.top += 230;
  area.right -= 45;
  std::unique_ptr<CFont> font =
      kgdialogs::MakeDialogFont(kgdialogs::kTitleFont, m_placement.fontThreshold);
  CFont* old = font ? dc.SelectObject(font.get()) : nullptr;
  int oldMode = dc.SetBkMode(TRANSPARENT);
  COLORREF oldColor = dc.SetTextColor(RGB(0, 0, 0));
  int h = HIWORD(GetTextExtent(dc.m_hDC, m_usageNotice, m_usageNotice.GetLength()));
  int lineHeight = h + h / 7;
  // Both calls get the same rectangle by address, so a change the first makes to it carries over
  // to the second.
  CEStringUtil::DrawMultilineText(m_legalNotice, dc.m_hDC, &area, lineHeight);
  CEStringUtil::DrawMultilineText(m_usageNotice, dc.m_hDC, &area, lineHeight);
  dc.SetTextColor(oldColor);
  dc.SetBkMode(oldMode);
  // The font has to leave the device context before it is deleted.
  if (old) dc.SelectObject(old);
  if (font) font->DeleteObject();
}

// ---- CKGHiddenSplashDlg -------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKGHiddenSplashDlg, CETimedBitmapDialog)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CKGHiddenSplashDlg::CKGHiddenSplashDlg(CWnd* parent)
    : CETimedBitmapDialog(IDD_TITLE_SCREEN, parent) {}

CKGHiddenSplashDlg::~CKGHiddenSplashDlg() = default;

BOOL CKGHiddenSplashDlg::OnInitDialog() {
  SetSeconds(1);
  CETimedBitmapDialog::OnInitDialog();
  // Done after the base set-up, so that no size set there can undo it.
  SetWindowPos(nullptr, 0, 0, 1, 1, SWP_NOMOVE | SWP_NOREDRAW | SWP_NOZORDER);
  return TRUE;
}

// Creating the CPaintDC validates the window; without it Windows would keep sending WM_PAINT.
void CKGHiddenSplashDlg::OnPaint() { CPaintDC dc(this); }

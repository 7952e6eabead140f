/*
 * The About box draws its texts itself over the title picture and is driven by one-shot timers.
 * OnInitDialog starts the page timer; each tick flips m_currentPage and invalidates the lower
 * area, and OnPaint then draws the new page. The cast list is a second loop: OnRButtonDblClk arms
 * a timer that posts OnCreditsToggle, which prepares the panel, and OnCreditsStep re-arms the
 * scroll timer until m_scrollPos is 0. The toggle then runs again, restores the picture and
 * restarts the page timer. OnPaint sets m_lineHeight, which OnTimer needs to find the page area.
 */
#include "about_dlg.h"

#include <array>

#include <framework/cstring.h>

#include "dialogs/look.h"
#include "foundation/diskutil.h"
#include "foundation/draw3d.h"
#include "foundation/numberformat.h"
#include "foundation/stringutil.h"
#include "resources/resource.h"
#include "win16/toolhelp.h"

namespace {

// The result is empty when the dialog has no such control, so the drawing code needs no check of
// its own.
CString ItemText(CWnd* dlg, int id) {
  CString text;
  if (CWnd* item = dlg->GetDlgItem(id)) item->GetWindowText(text);
  return text;
}

CString Load(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

// The cast list, centred: headings, names padded with ten blanks on both
// sides, and blank lines wide enough to wipe any of them.
std::array<CString, 16> CastLines() {
  static const char* const kCast[] = {"Ingrid Malmsten", "Torbj\xF6rn Ekl\xF6v", "Maja Lindqvist",
                                      "Ragnar Holmberg", "Elsa Wiklander",  "Nils Fagerstr\xF6m",
                                      "Karin Sandell",   "Olof Berglind"};
  static const char* const kAdditional[] = {"Greta Rosenlund", "Henrik Dahlgren"};
  const CString blank(' ', 62);
  const CString pad(' ', 10);
  // The 16 entries are 2 for the heading, 8 names, 3 around the second heading, 2 names and a
  // closing blank. OnCreditsStep counts on this total and on lines[1] being blank.
  std::array<CString, 16> lines;
  int i = 0;
  lines[i++] = "Cast";
  lines[i++] = blank;
  for (const char* name : kCast) lines[i++] = pad + name + pad;
  lines[i++] = blank;
  lines[i++] = "Additional Cast";
  lines[i++] = blank;
  for (const char* name : kAdditional) lines[i++] = pad + name + pad;
  lines[i++] = blank;
  return lines;
}

}  // namespace

BEGIN_MESSAGE_MAP(CKGAboutDlg, CEBitmapDialog)
  ON_WM_RBUTTONDBLCLK()
  ON_WM_TIMER()
  ON_COMMAND(CKGAboutDlg::kCreditsToggle, OnCreditsToggle)
  ON_COMMAND(CKGAboutDlg::kCreditsStep, OnCreditsStep)
  ON_WM_LBUTTONDOWN()
  ON_WM_PAINT()
END_MESSAGE_MAP()

CKGAboutDlg::CKGAboutDlg(CWnd* parent) : CEBitmapDialog(IDD_ABOUT, parent) {}

CKGAboutDlg::~CKGAboutDlg() = default;

BOOL CKGAboutDlg::OnInitDialog() {
  // The title picture must be loaded before the base OnInitDialog runs, because that sizes the
  // window to it.
  LoadBitmapResource(IDB_TITLE);
  m_productImage.LoadResource(IDB_PRODUCT);
  m_creditImage.LoadResource(IDB_CREDIT);
  m_pFont = kgdialogs::MakeDialogFont(kgdialogs::kTitleFont, m_placement.fontThreshold);
  m_creditsMode = 0;
  m_scrollPos = 0;
  CEBitmapDialog::OnInitDialog();
  SetTimer(kPageTimer, 2000);
  return TRUE;
}

void CKGAboutDlg::OnPaint() {
  CPaintDC dc(this);
  m_image.Draw(dc.m_hDC, 0, 0);

  if (CWnd* mark = GetDlgItem(IDC_ABOUT_PRODUCT_MARK))
    mark->SetWindowPos(nullptr, 60, 230, 0, 0, SWP_NOSIZE | SWP_NOREDRAW | SWP_NOZORDER);
  POINT mark = kgdialogs::PlaceOf(this, IDC_ABOUT_PRODUCT_MARK);
  m_productImage.SetTransparent(TRUE);
  m_productImage.SetTransparentColor(RGB(255, 0, 255));
  m_productImage.Draw(dc.m_hDC, mark.x, mark.y);

  CFont* oldFont = m_pFont ? dc.SelectObject(m_pFont.get()) : nullptr;
  int oldMode = dc.SetBkMode(TRANSPARENT);
  COLORREF oldColor = dc.SetTextColor(RGB(0, 0, 0));
  int h = HIWORD(GetTextExtent(dc.m_hDC, "AaBbYyZz", 8));
  m_lineHeight = static_cast<int16_t>(h + h / 7);

  int x = 120, y = 230;
  CString product = ItemText(this, IDC_ABOUT_PRODUCT) + Load(IDS_VERSION);
  dc.TextOut(x, y, product);
  y += m_lineHeight;
  dc.TextOut(x, y, ItemText(this, IDC_ABOUT_LEGAL));
  y += 2 * m_lineHeight;
  DrawPage(dc, x, y);

  dc.SetTextColor(oldColor);
  dc.SetBkMode(oldMode);
  if (oldFont) dc.SelectObject(oldFont);
}

void CKGAboutDlg::DrawPage(CDC& dc, int x, int y) {
  if (m_currentPage == 0) {
    y += m_lineHeight;
    x += 20;
    CString resources, disk;
    FormatSystemPage(resources, disk);
    dc.TextOut(x, y, resources);
    y += m_lineHeight;
    dc.TextOut(x, y, disk);
  } else {
    // OnTimer invalidates from the y passed in, so whatever a page draws must stay at or below it.
    y += m_lineHeight;
    m_creditImage.SetTransparent(TRUE);
    m_creditImage.Draw(dc.m_hDC, 60, y);
    RECT client{};
    GetClientRect(&client);
    RECT band{120, int16_t(y), 380, client.bottom};
    CEStringUtil::DrawMultilineText(ItemText(this, IDC_ABOUT_CREDIT), dc.m_hDC, &band, m_lineHeight);
  }
}

void CKGAboutDlg::FormatSystemPage(CString& resources, CString& disk) {
  // Only GDI's share is shown as the system resources.
  SYSHEAPINFO heap{};
  // SystemHeapInfo requires the structure's size to be filled in before the call.
  heap.dwSize = sizeof heap;
  SystemHeapInfo(&heap);
  CENumberFormat numbers;
  resources = ItemText(this, IDC_ABOUT_RESOURCES);
  numbers.AppendUnsignedInt(resources, heap.wGDIFreePercent);
  resources += Load(IDS_PERCENT_FREE);
  disk = ItemText(this, IDC_ABOUT_DISK);
  numbers.AppendGroupedUnsignedLong(disk, CEDiskUtil::GetFreeBytes(0) / 1024);
  disk += Load(IDS_KILOBYTES);
}

void CKGAboutDlg::OnTimer(UINT id) {
  switch (id) {
    case kPageTimer: {
      // Windows timers repeat until killed, so each case kills its own first. Here the timer is
      // set again at the end, with 4 seconds instead of the first page's 2.
      KillTimer(kPageTimer);
      m_currentPage = static_cast<WORD>((m_currentPage + 1) % m_pageCount);
      RECT client{};
      GetClientRect(&client);
      // The top equals the y that OnPaint hands to DrawPage: 230 plus one line for the product and
      // two for the legal notice. With lines of 16 that is 278. No erase is needed, since OnPaint
      // draws the title picture over the old page first.
      RECT page{60, int16_t(3 * m_lineHeight + 230), 380, client.bottom};
      InvalidateRect(&page, FALSE);
      SetTimer(kPageTimer, 4000);
      break;
    }
    case kCreditsTimer:
      KillTimer(kCreditsTimer);
      PostMessage(WM_COMMAND, kCreditsToggle);
      break;
    case kScrollTimer:
      KillTimer(kScrollTimer);
      PostMessage(WM_COMMAND, kCreditsStep);
      break;
    default:
      Default();
  }
}

void CKGAboutDlg::OnLButtonDown(UINT, CPoint) {
  // The timers stop before the dialog closes, and IDOK is posted so that closing starts after this
  // handler has returned.
  KillTimer(kPageTimer);
  KillTimer(kScrollTimer);
  KillTimer(kCreditsTimer);
  Default();
  PostMessage(WM_COMMAND, IDOK);
}

void CKGAboutDlg::OnRButtonDblClk(UINT, CPoint) {
  KillTimer(kPageTimer);
  // A negative result means the key is down at this moment. The mode check keeps a second
  // double-click from replacing the font while the list is scrolling.
  if (!m_creditsMode && GetAsyncKeyState(VK_SHIFT) < 0 && GetAsyncKeyState(VK_CONTROL) < 0) {
    auto font = std::make_unique<CFont>();
    LOGFONT lf{};
    lf.lfHeight = -14;
    lf.lfWeight = 400;
    lf.lfItalic = 1;
    lf.lfCharSet = 1;
    lstrcpyn(lf.lfFaceName, "Times New Roman", LF_FACESIZE);
    // If the font cannot be made, the list still runs, in the font the device context already has.
    if (font->CreateFontIndirect(&lf)) m_creditsFont = std::move(font);
    SetTimer(kCreditsTimer, 100);
  }
  Default();
}

RECT CKGAboutDlg::CreditsPanel() const {
  RECT r{};
  ::GetClientRect(m_hWnd, &r);
  InflateRect(&r, -15, -15);
  r.top = 230;
  return r;
}

void CKGAboutDlg::OnCreditsToggle() {
  CClientDC dc(this);
  if (m_creditsMode) {
    m_creditsMode = 0;
    // The repaint draws the title picture and the current page over the panel.
    Invalidate(FALSE);
    if (m_creditsFont) m_creditsFont->DeleteObject();
    m_creditsFont.reset();
    SetTimer(kPageTimer, 4000);
    return;
  }
  RECT panel = CreditsPanel();
  dc.FillRect(&panel, CBrush::FromHandle(HBRUSH(GetStockObject(LTGRAY_BRUSH))));
  // The frame starts from the panel's last pixels and grows outwards twice, giving a border two
  // lines thick around the area that OnCreditsStep clips to.
  RECT frame = panel;
  frame.right -= 1;
  frame.bottom -= 1;
  for (int i = 0; i < 2; ++i) {
    InflateRect(&frame, 1, 1);
    CEDraw3D::DrawFrame(dc.m_hDC, frame, RGB(127, 127, 127), RGB(255, 255, 255));
  }
  // The value -1 marks a run that has not started; the first OnCreditsStep turns it into the real
  // start position. Zero would end the run at once.
  m_scrollPos = -1;
  m_creditsMode = 1;
  SetTimer(kScrollTimer, 50);
}

void CKGAboutDlg::OnCreditsStep() {
  CClientDC dc(this);
  RECT panel = CreditsPanel();
  dc.IntersectClipRect(panel.left, panel.top, panel.right, panel.bottom);
  CBrush* grey = CBrush::FromHandle(HBRUSH(GetStockObject(LTGRAY_BRUSH)));
  // Zero means the list has left the panel. The panel is wiped, and the credits timer brings
  // OnCreditsToggle back to end the mode.
  if (m_scrollPos == 0) {
    dc.FillRect(&panel, grey);
    SetTimer(kCreditsTimer, 100);
    return;
  }
  std::array<CString, 16> lines = CastLines();
  CFont* oldFont = m_creditsFont ? dc.SelectObject(m_creditsFont.get()) : nullptr;
  int k = HIWORD(GetTextExtent(dc.m_hDC, "Cast", 4));
  // The list moves up one pixel a step. With a panel 100 high and lines of 16, it starts at 100 +
  // 256 = 356: the first line's bottom is then at 356 - 240 + 230 = 346 and its top at 330, just
  // at the panel's lower edge. At 0 the last line's bottom is at 230, the panel's top.
  if (m_scrollPos > 0)
    --m_scrollPos;
  else
    m_scrollPos = static_cast<int16_t>(panel.bottom - panel.top + 16 * k);
  LOGBRUSH lb{};
  GetObject(GetStockObject(LTGRAY_BRUSH), sizeof lb, &lb);
  UINT oldAlign = dc.SetTextAlign(TA_CENTER | TA_BOTTOM);
  COLORREF oldBk = dc.SetBkColor(lb.lbColor);
  // Nothing is erased between steps: the opaque text background, in the panel's own grey, covers
  // what the previous step left.
  int oldMode = dc.SetBkMode(OPAQUE);
  int middle = (panel.left + panel.right) / 2;
  for (int i = 0; i < 16; ++i) dc.TextOut(middle, m_scrollPos - k * (15 - i) + 230, lines[i]);
  dc.TextOut(middle, m_scrollPos + k + 230, lines[1]);
  dc.SetBkMode(oldMode);
  dc.SetBkColor(oldBk);
  dc.SetTextAlign(oldAlign);
  if (oldFont) dc.SelectObject(oldFont);
  SetTimer(kScrollTimer, 50);
}

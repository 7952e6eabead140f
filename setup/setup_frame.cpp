/*
 * Runs the installer's main window and the changeover from one step dialog to the next. OnCreate
 * posts the first STEP_NEXT; from then on OnNextStep deletes the application's current step, asks
 * CreateStepDialog for the id the application names and stores the result back. When that gives
 * null, the window closes. The current step pointer lives in the application object, so OnNextStep
 * and OnClose clear it after deleting, and OnMove tests it before use.
 */
#include "setup_frame.h"

#include <framework/gdiobjects.h>
#include <framework/menu.h>

#include "resources/setup_ids.h"
#include "setup_app.h"
#include "setup_steps.h"

IMPLEMENT_DYNCREATE(CKGSetupFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CKGSetupFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_SYSCOMMAND()
  ON_WM_PAINT()
  ON_WM_MOVE()
  ON_COMMAND(STEP_NEXT, OnNextStep)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

CKGSetupFrame::CKGSetupFrame() {
  m_tile.LoadResource(IDB_SETUP_TILE);
  m_tile.SetRasterOp(m_rasterOp);
}

CKGSetupFrame::~CKGSetupFrame() = default;

BOOL CKGSetupFrame::LoadFrame(UINT, DWORD style, CWnd*, CCreateContext*) {
  CKGSetupApp* app = GetSetupApp();
  CString title;
  title.LoadString(IDS_SETUP_TITLE);
  m_strTitle = title;
  RECT all{0, 0, static_cast<int16_t>(GetSystemMetrics(SM_CXSCREEN)),
           static_cast<int16_t>(GetSystemMetrics(SM_CYSCREEN))};
  return CFrameWnd::Create(app ? app->GetFrameClassName() : nullptr, title, style, all, nullptr,
                           nullptr, 0, nullptr);
}

int CKGSetupFrame::OnCreate(CREATESTRUCT* cs) {
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  CMenu* system = GetSystemMenu(FALSE);
  CMenu about;
  if (system) {
    system->DeleteMenu(SC_CLOSE, MF_BYCOMMAND);
    // Position 5 is counted with SC_MOVE still in the menu; deleting Move first would shift the
    // later items and make this remove a different one.
    system->DeleteMenu(5, MF_BYPOSITION);
    system->DeleteMenu(SC_MOVE, MF_BYCOMMAND);
    if (about.LoadMenu(IDR_SETUP)) {
      CString text;
      about.GetMenuString(0, text, MF_BYPOSITION);
      UINT id = about.GetMenuItemID(0);
      system->AppendMenu(MF_SEPARATOR);
      system->AppendMenu(MF_STRING, id, text);
    }
  }
  // Posted, not called, so that the window is fully created before the first step dialog is made.
  PostMessage(WM_COMMAND, STEP_NEXT, 0);
  return 0;
}

void CKGSetupFrame::OnSysCommand(UINT id, LPARAM lParam) {
  if ((id & 0xFFF0) == ID_SETUP_ABOUT) {
    if (CKGSetupApp* app = GetSetupApp()) app->OnAppAbout();
    return;
  }
  CFrameWnd::OnSysCommand(id, lParam);
}

std::vector<CKGSetupFrame::Tile> CKGSetupFrame::TilePositions(int cw, int ch, int w, int h,
                                                               int gx, int gy) {
  std::vector<Tile> tiles;
  if (w <= 0 || h <= 0) return tiles;
  // Every second row starts half a tile further left: with w = 100 and gx = 8 the rows begin at x
  // = 8 and x = -42 in turn, with a tile every 116 pixels.
  int r = 0;
  for (int y = gy; y < ch; y += h + 2 * gy) {
    for (int x = r + gx; x < cw; x += w + 2 * gx) tiles.push_back({x, y});
    r = r == 0 ? -(w / 2) : 0;
  }
  return tiles;
}

void CKGSetupFrame::OnPaint() {
  CPaintDC dc(this);
  // CPaintDC has to come first: its BeginPaint validates the update region, and without that
  // WM_PAINT would keep coming.
  if (IsIconic()) return;
  RECT client;
  GetClientRect(&client);
  HBRUSH grey = ::CreateSolidBrush(RGB(128, 128, 128));
  HGDIOBJ old = ::SelectObject(dc.m_hDC, grey);
  for (const Tile& t : TilePositions(client.right, client.bottom, m_tile.GetWidth(),
                                     m_tile.GetHeight(), m_gapX, m_gapY))
    m_tile.Draw(dc.m_hDC, t.x, t.y);
  ::SelectObject(dc.m_hDC, old);
  ::DeleteObject(grey);
}

void CKGSetupFrame::OnMove(int x, int y) {
  CFrameWnd::OnMove(x, y);
  CKGSetupApp* app = GetSetupApp();
  CEDialog* step = app ? app->GetCurrentStep() : nullptr;
  if (step && step->m_hWnd && !IsIconic()) step->m_placement.CenterOnParent(step->m_hWnd);
}

void CKGSetupFrame::OnNextStep() {
  CKGSetupApp* app = GetSetupApp();
  if (!app) return;
  if (CEDialog* step = app->GetCurrentStep()) {
    // FinishStep may have destroyed the window already, leaving just the object to delete.
    if (step->m_hWnd) step->DestroyWindow();
    delete step;
    app->SetCurrentStep(nullptr);
  }
  CEDialog* next = CreateStepDialog(app->GetNextStep());
  if (!next) {
    PostMessage(WM_CLOSE);
    return;
  }
  app->SetCurrentStep(next);
}

void CKGSetupFrame::OnClose() {
  CKGSetupApp* app = GetSetupApp();
  if (CEDialog* step = app ? app->GetCurrentStep() : nullptr) {
    if (step->m_hWnd) step->DestroyWindow();
    delete step;
    app->SetCurrentStep(nullptr);
  }
  CFrameWnd::OnClose();
}

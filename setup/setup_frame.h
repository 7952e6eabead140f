// CKGSetupFrame: the installer's window over the whole screen. It paints
// the tiled logo on the teal class background, carries the About command
// in its system menu (which has no Close and no Move), and runs the step
// sequence: every STEP_NEXT replaces the current step dialog with the one
// the application names next.
#pragma once

#include <framework/document.h>

#include "foundation/image.h"

class CKGSetupFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CKGSetupFrame)
 public:
  CKGSetupFrame();
  ~CKGSetupFrame() override;

  BOOL LoadFrame(UINT resourceId, DWORD style = 0x00CF0000L, CWnd* parent = nullptr,
                 CCreateContext* context = nullptr) override;

  int OnCreate(CREATESTRUCT* cs);
  void OnSysCommand(UINT id, LPARAM lParam);
  void OnPaint();
  void OnMove(int x, int y);
  void OnNextStep();
  void OnClose();

  // Where the tiles of a client area go, in drawing order.
  struct Tile {
    int x, y;
  };
  static std::vector<Tile> TilePositions(int clientWidth, int clientHeight, int tileWidth,
                                         int tileHeight, int gapX = 8, int gapY = 8);

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  int16_t m_gapY = 8;
  int16_t m_gapX = 8;
  DWORD m_rasterOp = 0x00B8074A;
  CEImage m_tile;
};

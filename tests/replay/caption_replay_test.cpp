// A caption shown over the screen while KGCAPTR1 records replays through
// KGRENDR1 to the same pixels: its bitmap, its text, its transparency and
// its move with the refresh of what lies beneath.
#include <fstream>

#include <framework/app.h>

#include "captions/caption.h"
#include "captions/caption_window.h"
#include "replay_fixture.h"
#include "win16/bytes.h"

namespace {

using replaytest::ReplayTest;

class CaptionScenes : public ReplayTest {
 protected:
  // White, with a black square and a red band, 24 bits per pixel.
  void WriteBackground(const std::string& dosPath, int width, int height) {
    int stride = (width * 3 + 3) & ~3;
    std::string bmp(54 + static_cast<size_t>(stride) * height, '\0');
    auto* p = reinterpret_cast<uint8_t*>(bmp.data());
    p[0] = 'B';
    p[1] = 'M';
    win16::bytes::PutU32(p + 2, static_cast<uint32_t>(bmp.size()));
    win16::bytes::PutU32(p + 10, 54);
    win16::bytes::PutU32(p + 14, 40);
    win16::bytes::PutU32(p + 18, static_cast<uint32_t>(width));
    win16::bytes::PutU32(p + 22, static_cast<uint32_t>(height));
    win16::bytes::PutU16(p + 26, 1);
    win16::bytes::PutU16(p + 28, 24);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        uint8_t* px = p + 54 + static_cast<size_t>(y) * stride + x * 3;
        bool square = x >= 8 && x < 24 && y >= 8 && y < 24;
        bool band = y < 4;
        px[0] = square || band ? 0 : 255;
        px[1] = square || band ? 0 : 255;
        px[2] = square ? 0 : 255;
      }
    std::ofstream(session.Host(dosPath), std::ios::binary) << bmp;
  }
};

TEST_P(CaptionScenes, ACaptionShownAndMovedWhileRecording) {
  if (!drawingCaptured_) GTEST_SKIP() << "KGCAPTR1 records no drawing calls yet";
  Window("CAPSCENE", WS_POPUP, 20, 20, 260, 180, &replaytest::PlainProc,
         static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  WriteBackground("C:\\CAPTION.BMP", 120, 60);
  CKGCaption caption;
  caption.SetBackgroundFile("C:\\CAPTION.BMP");
  caption.SetPosition(60, 50);
  caption.SetWidth(120);
  caption.SetHeight(60);
  caption.SetTextBoxLeft(30);
  caption.SetTextBoxTop(10);
  caption.SetTextBoxWidth(80);
  caption.SetTextBoxHeight(40);
  caption.SetText("Bildtext \xF6ver scenen");
  caption.SetJustification(CKGCaption::kCentered);
  caption.SetTextColor(RGB(0, 0, 128));
  caption.SetTransparent(TRUE);
  CKGCaptionWindow window;
  ASSERT_TRUE(window.Create(nullptr));
  window.ShowCaption(&caption);
  window.ShowWindow(SW_SHOWNA);
  window.UpdateWindow();
  Settle();
  window.SetWindowPos(nullptr, 100, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Settle();
  // The caption is where it went: its square, and the scene through white.
  // (The file's rows go bottom up: the band is the caption's last rows.)
  EXPECT_EQ(win16::display::ReadPixel(100 + 12, 90 + 44), RGB(0, 0, 0));
  EXPECT_EQ(win16::display::ReadPixel(100 + 50, 90 + 58), RGB(255, 0, 0));
  EXPECT_EQ(win16::display::ReadPixel(100 + 2, 90 + 2), win16::display::ReadPixel(30, 170));
  EXPECT_EQ(win16::display::ReadPixel(60 + 2, 50 + 2), win16::display::ReadPixel(30, 170)) << "the place it left";
  Finish();
  window.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Modes, CaptionScenes,
                         ::testing::Values(replaytest::Param{win16::display::Mode::Palette8, 0},
                                           replaytest::Param{win16::display::Mode::Rgb24, 2}),
                         replaytest::ParamName);

}  // namespace

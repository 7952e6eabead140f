// State records before drawing records: pens, brushes, fonts, clips and
// the palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "drawing_state.h"
#include "recording_fixture.h"
#include "win16/faults.h"

namespace {

using namespace streamtest;

class DrawingStateTest : public RecordingTest {
 protected:
  void SetUp() override {
    RecordingTest::SetUp();
    Boot(win16::display::Mode::Palette8);
  }
  // Draws one small rectangle before the drain, so that the starting pen, brush and other state
  // are already sent. What a test records afterwards is then only what it changed itself.
  void Begin(int16_t mode = 1) {
    hwnd = Window(20, 20, 200, 150);
    ASSERT_TRUE(Start(mode));
    hdc = GetDC(hwnd);
    Rectangle(hdc, 0, 0, 5, 5);
    Drain();
  }
  void TearDown() override {
    if (hdc) ReleaseDC(hwnd, hdc);
    RecordingTest::TearDown();
  }
  static bool Has(const std::vector<Rec>& recs, int op) { return Last(recs, op) != nullptr; }
  HWND hwnd = 0;
  HDC hdc = 0;
};

// State is sent when a drawing needs it, not when it is selected, and just once while it stays the
// same. Solid pens use record 37 with the width first; the dashed one uses record 36, which puts
// the style before it.
TEST_F(DrawingStateTest, NewPenGoesOutBeforeTheRectangleOnce) {
  Begin();
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(hdc, pen);
  std::vector<Rec> recs = During([&] { Rectangle(hdc, 10, 10, 40, 40); });
  ASSERT_EQ(Ops(recs), (std::vector<int>{37, 20}));
  EXPECT_EQ(recs[0].v, (std::vector<long>{3, 0, long(RGB(255, 0, 0))}));
  EXPECT_EQ(Ops(During([&] { Rectangle(hdc, 50, 10, 80, 40); })), (std::vector<int>{20}));
  // The stock pens and the null pen have records of their own.
  SelectObject(hdc, GetStockObject(WHITE_PEN));
  EXPECT_EQ(Last(During([&] { Rectangle(hdc, 1, 1, 4, 4); }), 39)->v, (std::vector<long>{0x81}));
  SelectObject(hdc, GetStockObject(NULL_PEN));
  EXPECT_EQ(Ops(During([&] { Rectangle(hdc, 1, 1, 4, 4); })), (std::vector<int>{38, 20}));
  HPEN dash = CreatePen(PS_DASH, 1, RGB(0, 0, 255));
  SelectObject(hdc, dash);
  EXPECT_EQ(Last(During([&] { Rectangle(hdc, 1, 1, 4, 4); }), 36)->v,
            (std::vector<long>{PS_DASH, 1, 0, long(RGB(0, 0, 255))}));
  SelectObject(hdc, old);
  DeleteObject(pen);
  DeleteObject(dash);
}

TEST_F(DrawingStateTest, SolidBrushesUseTwelveSlotsLeastRecentlyUsedFirst) {
  Begin();
  // Makes a new brush for each call and deletes it afterwards. A colour that is found in its slot
  // again must therefore have been recognised by its colour, not by its handle.
  auto fill = [&](COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    HGDIOBJ old = SelectObject(hdc, b);
    std::vector<Rec> recs = During([&] { PatBlt(hdc, 0, 0, 10, 10, PATCOPY); });
    SelectObject(hdc, old);
    DeleteObject(b);
    return recs;
  };
  // Black and white take no slot.
  std::vector<Rec> black = fill(RGB(0, 0, 0));
  EXPECT_EQ(Ops(black), (std::vector<int>{46, 4}));
  EXPECT_EQ(black[0].v, (std::vector<long>{0x80}));
  std::vector<Rec> white = fill(RGB(255, 255, 255));
  EXPECT_EQ(Ops(white), (std::vector<int>{46, 4}));
  EXPECT_EQ(white[0].v, (std::vector<long>{0x81}));
  std::vector<long> slots;
  // Thirteen colours, one more than there are slots. They differ only in red, from 5 to 125 in
  // steps of 10.
  for (int i = 0; i < 13; ++i) {
    std::vector<Rec> recs = fill(RGB(10 * i + 5, 100, 50));
    // The brush's 8 x 8 image, then the slot it went to.
    const Rec* made = Last(recs, 42);
    ASSERT_NE(made, nullptr) << i;
    EXPECT_NE(Last(recs, 69), nullptr);
    slots.push_back(made->v[0]);
  }
  // Sorted because the order in which the slots are handed out does not matter here; what counts
  // is that twelve colours fill slots 0 to 11 without sharing one.
  std::vector<long> first12(slots.begin(), slots.begin() + 12);
  std::sort(first12.begin(), first12.end());
  EXPECT_EQ(first12, (std::vector<long>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  // The thirteenth colour takes the slot used longest ago: the first one's.
  EXPECT_EQ(slots[12], slots[0]);
  // A colour still in its slot is sent as the slot alone.
  std::vector<Rec> again = fill(RGB(10 * 5 + 5, 100, 50));
  EXPECT_EQ(Ops(again), (std::vector<int>{46, 4}));
  EXPECT_EQ(again[0].v[0], slots[5]);
}

// The face decides: the spacing, alignment and justification set here would be of no use without a
// text record, so they are left out with it and the text is sent as pixels.
TEST_F(DrawingStateTest, UnlistedFaceNeverRecordsTextOrItsTextState) {
  Begin();
  HFONT font = CreateFont(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Comic Relief");
  HGDIOBJ old = SelectObject(hdc, font);
  SetTextCharacterExtra(hdc, 2);
  SetTextAlign(hdc, TA_BOTTOM);
  SetTextJustification(hdc, 10, 2);
  std::vector<Rec> recs = During([&] { TextOut(hdc, 10, 40, "Hej", 3); });
  for (int op : {9, 47, 48, 49, 50}) EXPECT_FALSE(Has(recs, op)) << op;
  EXPECT_TRUE(Has(recs, 1));  // the text's pixels
  SelectObject(hdc, old);
  DeleteObject(font);
}

TEST_F(DrawingStateTest, TextAlignmentIsSentWithoutUpdateCp) {
  Begin();
  HFONT font = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Times New Roman");
  HGDIOBJ old = SelectObject(hdc, font);
  // With TA_UPDATECP, TextOut ignores the coordinates it is given and draws from the current
  // position, (30, 60) here. The record names that position outright, so the flag is dropped and
  // only TA_BOTTOM is sent.
  SetTextAlign(hdc, TA_UPDATECP | TA_BOTTOM);
  SetTextCharacterExtra(hdc, 3);
  MoveTo(hdc, 30, 60);
  std::vector<Rec> recs = During([&] { TextOut(hdc, 0, 0, "ab", 2); });
  EXPECT_EQ(Last(recs, 50)->v, (std::vector<long>{TA_BOTTOM}));
  EXPECT_EQ(Last(recs, 48)->v, (std::vector<long>{3}));
  // The text is recorded at the current position it was drawn from.
  EXPECT_EQ(Last(recs, 9)->v, (std::vector<long>{2, 30, 60}));
  SelectObject(hdc, old);
  DeleteObject(font);
}

TEST_F(DrawingStateTest, AnEqualClipIsNotSentAgain) {
  Begin();
  HRGN rgn = CreateRectRgn(10, 10, 100, 80);
  SelectClipRgn(hdc, rgn);
  std::vector<Rec> recs = During([&] { Rectangle(hdc, 20, 20, 30, 30); });
  ASSERT_TRUE(Has(recs, 52));
  // The clip is recorded in screen coordinates as origin and size: 10 + 20 = 30 for both origins,
  // then 100 - 10 = 90 and 80 - 10 = 70.
  EXPECT_EQ(Last(recs, 52)->v, (std::vector<long>{30, 30, 90, 70}));
  // Selects an equal region again. Neither the form for one rectangle, record 52, nor the one for
  // several, record 72, may follow.
  SelectClipRgn(hdc, rgn);
  recs = During([&] { Rectangle(hdc, 20, 20, 30, 30); });
  EXPECT_FALSE(Has(recs, 52));
  EXPECT_FALSE(Has(recs, 72));
  DeleteObject(rgn);
}

TEST_F(DrawingStateTest, ComplexClipsThatDifferLateAreBothSent) {
  Begin();
  // Twenty bands of two spans each: far more than 128 bytes.
  auto striped = [](int lastRight) {
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    for (int i = 0; i < 20; ++i) {
      HRGN a = CreateRectRgn(0, i * 6, 10, i * 6 + 3);
      // Only the right edge of the very last rectangle depends on the argument. Two such regions
      // agree in everything before it, so a comparison that stopped early would take them for
      // equal and the second clip would be missing from the stream.
      HRGN b = CreateRectRgn(20, i * 6, i == 19 ? lastRight : 30, i * 6 + 3);
      CombineRgn(r, r, a, RGN_OR);
      CombineRgn(r, r, b, RGN_OR);
      DeleteObject(a);
      DeleteObject(b);
    }
    return r;
  };
  HRGN one = striped(30), two = striped(40);
  SelectClipRgn(hdc, one);
  std::vector<Rec> recs = During([&] { Rectangle(hdc, 0, 0, 50, 50); });
  ASSERT_TRUE(Has(recs, 72));
  EXPECT_EQ(recs.front().op, 72);
  // Twenty bands of two rectangles. The clip must also come first, ahead of the drawing it limits.
  EXPECT_EQ(recs.front().v[0], 40);
  SelectClipRgn(hdc, two);
  recs = During([&] { Rectangle(hdc, 0, 0, 50, 50); });
  ASSERT_TRUE(Has(recs, 72));
  DeleteObject(one);
  DeleteObject(two);
}

TEST_F(DrawingStateTest, PaletteChangesReachTheStreamAsRecord51) {
  Begin();
  ASSERT_EQ(dec.palette.size(), 256u);
  // LOGPALETTE declares one entry, so the room for two is laid out by hand: 4 bytes of header and
  // 4 for each entry.
  BYTE block[4 + 4 * 2];
  auto* lp = reinterpret_cast<LOGPALETTE*>(block);
  lp->palVersion = 0x300;
  lp->palNumEntries = 2;
  // PC_NOCOLLAPSE asks for places of their own in the system palette. Without it a colour may be
  // matched to one already there, and there would be no change to record.
  lp->palPalEntry[0] = {12, 34, 56, PC_NOCOLLAPSE};
  lp->palPalEntry[1] = {200, 100, 50, PC_NOCOLLAPSE};
  HPALETTE pal = CreatePalette(lp);
  HPALETTE old = SelectPalette(hdc, pal, FALSE);
  // The WM_PALETTECHANGED the realisation sends passes the message hook,
  // which may write the record before the periodic call does.
  std::vector<Rec> recs = During([&] {
    RealizePalette(hdc);
    Periodic();
  });
  const Rec* r = Last(recs, 51);
  ASSERT_NE(r, nullptr);
  // First and last changed index, both included. Where in this range the two colours land is up to
  // the system, so they are searched for and not expected at fixed places.
  int first = int(r->v[0]), last = int(r->v[1]);
  std::vector<COLORREF> got;
  for (int i = first; i <= last; ++i) got.push_back(dec.palette[i]);
  EXPECT_NE(std::find(got.begin(), got.end(), RGB(12, 34, 56)), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), RGB(200, 100, 50)), got.end());
  // A palette colour of the DC becomes the recorded palette's index.
  HBRUSH b = CreateSolidBrush(PALETTEINDEX(1));
  HGDIOBJ oldBrush = SelectObject(hdc, b);
  SetBkColor(hdc, PALETTEINDEX(0));
  recs = During([&] { PatBlt(hdc, 0, 0, 10, 10, PATCOPY); });
  COLORREF bk = COLORREF(Last(recs, 24)->v[0]);
  // A top byte of 1 marks the colour as a palette index, held in the low byte. It refers to the
  // recorded palette: index 0 of the DC's palette has to lead to (12, 34, 56) there, whatever its
  // number.
  EXPECT_EQ(bk >> 24, 1u);
  EXPECT_EQ(dec.palette[int(bk & 0xFF)], RGB(12, 34, 56));
  SelectObject(hdc, oldBrush);
  DeleteObject(b);
  // The old palette goes back in first, so that the one about to be deleted is no longer selected
  // in the DC.
  SelectPalette(hdc, old, FALSE);
  DeleteObject(pal);
}

// On the 16-colour display a palette-relative colour is a plain colour,
// shown as the nearest fixed colour; the recorded index names that one,
// also when another entry of the DC's default palette lies nearer.
TEST_F(DrawingStateTest, PaletteRelativeColourOnTheSixteenColourDisplayIsTheOneShown) {
  // Starts the display a second time, in place of the 256-colour one from SetUp, and has to come
  // before Begin opens the window and the recording.
  Boot(win16::display::Mode::Planar16);
  Begin();
  SetTextColor(hdc, PALETTERGB(150, 150, 150));
  SetBkColor(hdc, PALETTEINDEX(9));
  std::vector<Rec> recs = During([&] { Rectangle(hdc, 10, 10, 40, 40); });
  COLORREF text = COLORREF(Last(recs, 25)->v[0]), bk = COLORREF(Last(recs, 24)->v[0]);
  EXPECT_EQ(text >> 24, 1u);
  // Of the fixed greys, 128 is 22 away from 150 and 192 is 42 away, so 128 is the one shown.
  EXPECT_EQ(dec.palette[int(text & 0xFF)], RGB(128, 128, 128));
  EXPECT_EQ(dec.palette[int(text & 0xFF)], GetNearestColor(hdc, PALETTERGB(150, 150, 150)));
  EXPECT_EQ(dec.palette[int(bk & 0xFF)], GetNearestColor(hdc, PALETTEINDEX(9)));
}

TEST_F(DrawingStateTest, PatternBrushesAreSentOncePerPattern) {
  Begin();
  // Eight rows of one byte each, padded to two as CreateBitmap expects rows on word boundaries, so
  // 16 bytes in all.
  const BYTE bits[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
  HBITMAP bm = CreateBitmap(8, 8, 1, 1, bits);
  HBRUSH a = CreatePatternBrush(bm), b = CreatePatternBrush(bm);
  HGDIOBJ old = SelectObject(hdc, a);
  std::vector<Rec> recs = During([&] { PatBlt(hdc, 0, 0, 10, 10, PATCOPY); });
  ASSERT_EQ(Ops(recs), (std::vector<int>{66, 69, 41, 4}));
  // A monochrome pattern goes without colour table: the replay's colours.
  EXPECT_EQ(Last(recs, 69)->v[2], 0);
  // A different handle with the same pattern. The drawing record alone shows that brushes are
  // compared by content.
  SelectObject(hdc, b);
  EXPECT_EQ(Ops(During([&] { PatBlt(hdc, 0, 0, 10, 10, PATCOPY); })), (std::vector<int>{4}));
  HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(0, 0, 255));
  SelectObject(hdc, hatch);
  EXPECT_EQ(Last(During([&] { PatBlt(hdc, 0, 0, 10, 10, PATCOPY); }), 43)->v,
            (std::vector<long>{long(RGB(0, 0, 255)), HS_CROSS}));
  // The null brush has a record without an image or a slot, as there is nothing to fill with.
  SelectObject(hdc, GetStockObject(NULL_BRUSH));
  EXPECT_EQ(Ops(During([&] { Rectangle(hdc, 0, 0, 10, 10); })), (std::vector<int>{45, 20}));
  SelectObject(hdc, old);
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(hatch);
  DeleteObject(bm);
}

TEST_F(DrawingStateTest, ABrushThatCouldNotBeSentIsTriedAgain) {
  Begin();
  HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
  HGDIOBJ old = SelectObject(hdc, b);
  // With no memory to be had, the brush image cannot be made. The client is told through its
  // notify procedure, and the brush must not be noted as sent, or it would be missing from the
  // stream from then on.
  win16::faults::SetGlobalAllocFailure([](DWORD) { return true; });
  std::vector<Rec> recs = During([&] { PatBlt(hdc, 0, 0, 10, 10, PATCOPY); });
  win16::faults::SetGlobalAllocFailure(nullptr);
  EXPECT_FALSE(Has(recs, 42));
  EXPECT_FALSE(Has(recs, 69));
  // A fatal assertion, as back() on an empty list is undefined.
  ASSERT_FALSE(Notices().empty());
  EXPECT_EQ(Notices().back(), kNotifyOutOfMemory);
  // Neither the slot nor the recorded brush was claimed: the next call sends it.
  recs = During([&] { PatBlt(hdc, 0, 0, 10, 10, PATCOPY); });
  EXPECT_TRUE(Has(recs, 69));
  EXPECT_TRUE(Has(recs, 42));
  SelectObject(hdc, old);
  DeleteObject(b);
}

TEST(Crc16, PublishedCheckValue) {
  const char* s = "123456789";
  EXPECT_EQ(Crc16(reinterpret_cast<const BYTE*>(s), 9), 0xBB3D);
  // With length 0 the result is the starting value 0, and the null pointer is not read.
  EXPECT_EQ(Crc16(nullptr, 0), 0);
}

}  // namespace

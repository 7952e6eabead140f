// The drawing state the stream last sent, and the state records that bring
// the playback DC to the state of the DC that draws.
#pragma once

#include <win16.h>

#include <vector>

constexpr int kSolidSlots = 12;
// Dirty flags of the last synchronised DC.
constexpr BYTE kDirtyBrush = 1;
constexpr BYTE kDirtyPen = 2;
constexpr BYTE kDirtyClip = 8;
constexpr BYTE kDirtyAll = kDirtyBrush | kDirtyPen | kDirtyClip;
// What a drawing call needs synchronised besides the common state.
constexpr BYTE kNeedBrush = 1;
constexpr BYTE kNeedPen = 2;

struct DrawingState {
  COLORREF bkColor;
  COLORREF textColor;
  int16_t bkMode;
  int16_t rop2;
  int16_t mapMode;
  int16_t polyFillMode;
  int16_t stretchMode;
  POINT windowOrg;
  POINT windowExt;
  POINT viewportOrg;  // with the DC's screen origin
  POINT viewportExt;
  BYTE brushOrg;
  int16_t charExtra;
  WORD textAlign;
  int16_t breakCount;
  int16_t breakExtra;
  LOGPEN pen;
  LOGBRUSH brush;  // lbColor holds the CRC for pattern and DIB-pattern brushes
  LOGFONT font;
  bool fontRecordable;
  HRGN clip;
  bool clipIsRect;
  RECT clipRect;
  std::vector<BYTE> clipData;  // the region's data after its header
  HDC lastDC;
  BYTE dirty;
};

struct SolidSlot {
  COLORREF colour;  // 0xFFFFFFFF when empty
  int8_t prev;
  int8_t next;
};

struct SolidSlots {
  SolidSlot slots[kSolidSlots];
  int8_t front;
  int8_t back;
};

struct PaletteCopy {
  std::vector<PALETTEENTRY> entries;
  HPALETTE palette;  // made from the entries, selected into the work DC
  bool deviceHasPalette;
  bool pending;
  WORD first;
  WORD last;
};

void SetDefaultDrawingState(DrawingState* state);
void EmptySolidSlots(SolidSlots* slots);

// Writes the state records for hdc; needs: kNeedBrush, kNeedPen.
void SyncDrawingState(HDC hdc, BYTE needs);
// Font records; TRUE when text may be recorded as text.
BOOL SyncFont(HDC hdc);
// The region's rectangles as record 71 or 72 (with follow-ons).
void PutRegionRects(BYTE opcode, HRGN rgn);
// The colour operand for a COLORREF of hdc.
COLORREF PrepareColour(HDC hdc, COLORREF colour);
void PutPreparedColour(HDC hdc, COLORREF colour);
// DC-palette indices to recorded-palette indices, in place.
void MapPaletteIndices(HDC hdc, int count, WORD* indices);
// The palette copy of the display, all of it pending for record 51.
BOOL TakePaletteSnapshot();
void DeletePaletteCopy();
// Record 51 for the pending range.
void PutPendingPalette();
// Logical rectangle of hdc to screen coordinates, ordered.
void ToScreenRect(HDC hdc, RECT* rect);
// Dirty marks for a DC's state changed behind the library's back.
void MarkDirty(HDC hdc, BYTE flags);
void ForgetDC(HDC hdc);
// The palette's entries changed on the device.
void PaletteChanged(WORD start, WORD count, const PALETTEENTRY* entries);
// CRC-16/ARC.
WORD Crc16(const BYTE* bytes, size_t n, WORD crc = 0);

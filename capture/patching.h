// Entry-point patching: the first bytes of selected routines of GDI, USER
// and the display driver become a far jump to the library's replacements.
#pragma once

#include <win16.h>

constexpr int kPatchSlots = 99;
constexpr int kJumpBytes = 5;

struct PatchSlot {
  BYTE* patchAt;  // the patched bytes, through the alias selector
  FARPROC entry;  // the routine as found by name
  BYTE savedBytes[kJumpBytes];
  BYTE jumpBytes[kJumpBytes];
  HGLOBAL codeHandle;  // 0: not patched
  UINT alias;
};

// Slot of each patched routine.
enum PatchSlotNumber : int {
  kSlotBitBlt = 0,
  kSlotPatBlt = 3,
  kSlotStretchBlt = 5,
  kSlotStretchDIBits = 7,
  kSlotSetDIBitsToDevice = 8,
  kSlotTextOut = 9,
  kSlotExtTextOut = 10,
  kSlotArc = 11,
  kSlotChord = 12,
  kSlotEllipse = 13,
  kSlotPie = 14,
  kSlotLineTo = 15,
  kSlotSetPixel = 17,
  kSlotPolygon = 18,
  kSlotPolyline = 19,
  kSlotRectangle = 20,
  kSlotRoundRect = 21,
  kSlotFloodFill = 22,
  kSlotExtFloodFill = 23,
  kSlotFrameRgn = 53,
  kSlotInvertRgn = 54,
  kSlotPaintRgn = 55,
  kSlotSetCursor = 56,
  kSlotSaveScreenBitmap = 61,
  kSlotMessageBeep = 65,
  kSlotPolyPolygon = 73,
  kSlotReleaseDC = 74,
  kSlotRestoreDC = 75,
  kSlotDeleteDC = 76,
  kSlotEndPaint = 77,
  kSlotSelectObject = 78,
  kSlotSetPalette = 79,
  kSlotSelectClipRgn = 80,
  kSlotExcludeClipRect = 81,
  kSlotExcludeUpdateRgn = 82,
  kSlotIntersectClipRect = 83,
  kSlotOffsetClipRgn = 84,
  kSlotKeyboardEnable = 85,
  kSlotMouseEnable = 86,
  kSlotResurrection = 87,
  kSlotInvalidateRect = 88,
  kSlotFillRgn = 89,
  kSlotOffsetVisRgn = 90,
  kSlotSelectVisRgn = 91,
  kSlotRestoreVisRgn = 92,
  kSlotPlayMetaFileRecord = 93,
  kSlotPlayMetaFile = 94,
  kSlotDisplayBitBlt = 95,
  kSlotFastWindowFrame = 96,
  kSlotRawTextOut = 97,
  kSlotRawExtTextOut = 98,
};

// Patches one routine; a failure sets the patch-failure flag.
void PatchEntry(int slot, int skip, bool takeSelector, FARPROC replacement, FARPROC entry);
void UnpatchEntry(int slot);
// Patches every routine the recording needs; FALSE when one that matters
// could not be patched or a module is missing.
BOOL PatchAll();
void UnpatchAll();
// Around a replacement routine's call of the routine itself.
void RestoreOriginal(int slot);
void WriteJump(int slot);
// The temporary patches around EnableOEMLayer that catch the drivers'
// event procedures.
void CatchEventProcs();

// Device contexts: creation, SaveDC/RestoreDC, device capabilities and the
// drawing state (colours, modes, alignment, justification, brush origin).
#include <cstring>

#include "gdi_internal.h"
#include "metafile.h"
#include "win16/charset.h"
#include "win16/display.h"
#include "win16/faults.h"
#include "win16/task.h"

namespace win16::gdi {
namespace {

// Assigning a fresh DcState first clears whatever the struct held; only then do the stock handles
// go in. No bitmap is set here, since only memory DCs get one, in NewDc.
void InitState(DcState& s) {
  s = DcState{};
  s.pen = Stock(BLACK_PEN);
  s.brush = Stock(WHITE_BRUSH);
  s.font = Stock(SYSTEM_FONT);
  s.palette = Stock(DEFAULT_PALETTE);
}

// The raw pointer is taken before the unique_ptr is moved into AddObject, because the rest of the
// set-up needs the object after ownership has passed on. A zero handle ends the creation with 0.
HDC NewDc(DcKind kind) {
  auto dc = std::make_unique<DcObj>();
  dc->type = kind == DcKind::Metafile ? ObjectType::MetaDC : ObjectType::DC;
  dc->kind = kind;
  dc->device = kind == DcKind::Memory ? kMemoryDevice
               : kind == DcKind::Metafile ? kMetafileDevice
                                          : ScreenDeviceWord();
  InitState(dc->s);
  DcObj* raw = dc.get();
  HDC h = AddObject(std::move(dc));
  if (!h) return 0;
  if (kind == DcKind::Memory) {
    raw->s.bitmap = Stock(9);
    // Stock bitmap 9 is shared by all memory DCs, so its mark names the latest one created.
    // DeleteDCImpl therefore compares the mark with its own handle before clearing it.
    if (auto* bm = Find<BitmapObj>(raw->s.bitmap, ObjectType::Bitmap)) bm->selectedIn = h;
  }
  // Has to follow the bitmap selection: SurfaceOf finds a memory DC's surface through s.bitmap.
  ResetVisToSurface(*raw);
  return h;
}

// A null name is no match. The name is upper-cased first, so "display" and "Display" both pass.
bool IsDisplayName(LPCSTR s) {
  return s && charset::AnsiUpperString(s) == "DISPLAY";
}

// Selects the bitmap of a state back into a memory DC after RestoreDC.
void ReselectBitmap(DcObj& dc, HDC hdc, HBITMAP before) {
  // An unchanged handle needs no work, as its bitmap is already marked for this DC.
  if (dc.kind != DcKind::Memory || before == dc.s.bitmap) return;
  if (auto* old = Find<BitmapObj>(before, ObjectType::Bitmap)) old->selectedIn = 0;
  auto* now = Find<BitmapObj>(dc.s.bitmap, ObjectType::Bitmap);
  // Between SaveDC and RestoreDC the saved bitmap may have been deleted or selected into another
  // DC. A bitmap belongs to one DC at a time, so the DC then falls back to stock bitmap 9.
  if (!now || (now->selectedIn && now->selectedIn != hdc)) {
    dc.s.bitmap = Stock(9);
    now = Find<BitmapObj>(dc.s.bitmap, ObjectType::Bitmap);
  }
  now->selectedIn = hdc;
  ResetVisToSurface(dc);
}

}  // namespace

// Looked up afresh on each call, so a newly selected bitmap takes effect at once. Metafile DCs,
// and memory DCs whose bitmap handle no longer resolves, give null, which callers must handle.
Surface* SurfaceOf(DcObj& dc) {
  switch (dc.kind) {
    case DcKind::Display:
    case DcKind::Info: return &ScreenSurface();
    case DcKind::Memory: {
      auto* bm = Find<BitmapObj>(dc.s.bitmap, ObjectType::Bitmap);
      return bm ? &bm->surf : nullptr;
    }
    case DcKind::Metafile: return nullptr;
  }
  return nullptr;
}

// DCs without a surface, such as metafile DCs, take the screen's format.
PixelFormat DcFormat(DcObj& dc) {
  Surface* s = SurfaceOf(dc);
  return s ? s->format : ScreenSurface().format;
}

// While set, CreateDCImpl returns 0 even for a valid display name. CreateICImpl and
// CreateCompatibleDCImpl do not look at it.
bool g_createDCFails = false;

// The constant exists so that its initialiser runs at start-up and registers the hook. The hook
// clears the flag at a session reset, so a forced failure does not carry over into the next
// session.
[[maybe_unused]] const bool kCreateDCFaultReset = [] {
  kernel::AddSessionResetHook([] { g_createDCFails = false; });
  return true;
}();

HDC CreateDCImpl(LPCSTR driver, LPCSTR, LPCSTR, const void*) {
  if (!IsDisplayName(driver) || g_createDCFails) return 0;
  return NewDc(DcKind::Display);
}

HDC CreateICImpl(LPCSTR driver, LPCSTR, LPCSTR, const void*) {
  if (!IsDisplayName(driver)) return 0;
  return NewDc(DcKind::Info);
}

// A zero handle is accepted, while a non-zero one must name an existing DC. Nothing is copied from
// it: the new DC starts with the stock objects and stock bitmap 9.
HDC CreateCompatibleDCImpl(HDC hdc) {
  if (hdc && !FindDc(hdc)) return 0;
  return NewDc(DcKind::Memory);
}

HDC NewMetafileDc() { return NewDc(DcKind::Metafile); }

BOOL DeleteDCImpl(HDC hdc) {
  DcObj* dc = FindDc(hdc);
  if (!dc) return FALSE;
  // The mark is cleared before the DC goes, or the bitmap would keep naming a dead handle and
  // ReselectBitmap would treat it as in use elsewhere. The bitmap itself is not deleted.
  if (auto* bm = Find<BitmapObj>(dc->s.bitmap, ObjectType::Bitmap)) {
    if (bm->selectedIn == hdc) bm->selectedIn = 0;
  }
  RemoveObject(hdc);
  return TRUE;
}

int SaveDCImpl(HDC hdc) {
  // When MetaRecord returns true the call ends with a fixed result and the DC's own state stays as
  // it was. The setters below follow the same pattern.
  if (MetaRecord(hdc, META_SAVEDC, {})) return 1;
  DcObj* dc = FindDc(hdc);
  if (!dc) return 0;
  // The whole DcState is copied, and the new depth is the level to pass to RestoreDCImpl: the
  // first save returns 1, the second 2.
  dc->saved.push_back(dc->s);
  return int(dc->saved.size());
}

BOOL RestoreDCImpl(HDC hdc, int level) {
  if (MetaRecord(hdc, META_RESTOREDC, {level})) return TRUE;
  DcObj* dc = FindDc(hdc);
  if (!dc || dc->saved.empty()) return FALSE;
  int n = int(dc->saved.size());
  // Negative levels count back from the newest save. With three saved states, -1 becomes 3 and -3
  // becomes 1, while -4 becomes 0 and is refused by the next check.
  if (level < 0) level = n + 1 + level;
  if (level < 1 || level > n) return FALSE;
  // Read before the state is overwritten, because ReselectBitmap needs the outgoing handle to
  // release its mark.
  HBITMAP before = dc->s.bitmap;
  dc->s = dc->saved[size_t(level - 1)];
  // The restored level and all newer ones are dropped: restoring level 2 of 3 leaves one saved
  // state.
  dc->saved.resize(size_t(level - 1));
  ReselectBitmap(*dc, hdc, before);
  InvalidateComposite(*dc);
  return TRUE;
}

// Handle 0 asks about the screen; a non-zero handle without a DC gives 0. Memory DCs also get the
// screen's values, not those of their selected bitmap.
int GetDeviceCapsImpl(HDC hdc, int index) {
  DcObj* dc = hdc ? FindDc(hdc) : nullptr;
  if (hdc && !dc) return 0;
  if (dc && dc->kind == DcKind::Metafile) return index == TECHNOLOGY ? DT_METAFILE : 0;
  const Surface& s = ScreenSurface();
  PixelFormat f = s.format;
  switch (index) {
    case DRIVERVERSION: return 0x0300;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // Millimetres at 96 pixels per inch (25.4 / 96 = 254 / 960), with 480 added to round to
    // nearest. A width of 1024 gives 260576 / 960 = 271.
    case HORZSIZE: return (s.width * 254 + 480) / 960;
    case VERTSIZE: return (s.height * 254 + 480) / 960;
    case HORZRES: return s.width;
    case VERTRES: return s.height;
    // Depth is BITSPIXEL times PLANES, so Planar4 reports 1 here and 4 planes below.
    case BITSPIXEL: return f == PixelFormat::Index8 ? 8 : f == PixelFormat::Rgb24 ? 24 : 1;
    case PLANES: return f == PixelFormat::Planar4 ? 4 : 1;
    case NUMBRUSHES: return -1;
    case NUMPENS: return f == PixelFormat::Mono ? 10 : 80;
    case NUMMARKERS: return 0;
    case NUMFONTS: return 0;
    case NUMCOLORS:
      // Index8 reports its 20 reserved colours, not the 256 palette entries, which SIZEPALETTE
      // gives. Rgb24 reports -1.
      return f == PixelFormat::Mono ? 2 : f == PixelFormat::Planar4 ? 16 : f == PixelFormat::Index8 ? 20 : -1;
    case PDEVICESIZE: return int(sizeof(PDEVICE));
    case CURVECAPS: return 0;
    case LINECAPS: return 0;
    case POLYGONALCAPS: return 0;
    case TEXTCAPS: return 0x0004;
    case CLIPCAPS: return 1;
    case RASTERCAPS:
      // RC_PALETTE goes with Index8, the same format for which SIZEPALETTE, NUMRESERVED and
      // COLORRES are non-zero.
      return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT |
             RC_STRETCHBLT | RC_FLOODFILL | RC_STRETCHDIB | (f == PixelFormat::Index8 ? RC_PALETTE : 0);
    case ASPECTX: return 36;
    case ASPECTY: return 36;
    // The diagonal of a 36 by 36 pixel: the square root of 2592 is about 50.9, rounded to 51.
    case ASPECTXY: return 51;
    case LOGPIXELSX: return 96;
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return f == PixelFormat::Index8 ? 256 : 0;
    case NUMRESERVED: return f == PixelFormat::Index8 ? 20 : 0;
    case COLORRES: return f == PixelFormat::Index8 ? 18 : 0;
    default: return 0;
  }
}

// Both supported escapes answer from the screen's format, even for a memory DC. Other codes,
// unknown handles and metafile DCs give 0.
int EscapeImpl(HDC hdc, int escape, int countIn, LPCSTR in, void* out) {
  DcObj* dc = FindDc(hdc);
  if (!dc || dc->kind == DcKind::Metafile) return 0;
  PixelFormat f = ScreenSurface().format;
  switch (escape) {
    case QUERYESCSUPPORT: {
      if (!in || countIn < 2) return 0;
      WORD which;
      // The input is an untyped byte pointer that may be unaligned, so the 16-bit value is copied
      // out.
      std::memcpy(&which, in, 2);
      return which == QUERYESCSUPPORT || (which == GETCOLORTABLE && f != PixelFormat::Rgb24) ? 1 : 0;
    }
    case GETCOLORTABLE: {
      if (!in || !out || countIn < 2 || f == PixelFormat::Rgb24) return 0;
      int16_t index;
      std::memcpy(&index, in, 2);
      int n = f == PixelFormat::Mono ? 2 : f == PixelFormat::Planar4 ? 16 : 256;
      // The index is read as signed, so negative values are refused here before the conversion to
      // uint32_t could turn them into huge ones.
      if (index < 0 || index >= n) return 0;
      COLORREF c = RgbOfPhysical(f, uint32_t(index));
      std::memcpy(out, &c, sizeof c);
      return 1;
    }
    default:
      return 0;
  }
}

// ---- Drawing state -------------------------------------------------------

COLORREF SetBkColorImpl(HDC hdc, COLORREF c) {
  if (IsMetaDc(hdc)) {
    // Metafile parameters are 16-bit words, so the colour is split, low word first. White is
    // returned whatever the DC's state holds.
    MetaRecordWords(hdc, META_SETBKCOLOR, {LOWORD(c), HIWORD(c)});
    return 0x00FFFFFF;
  }
  DcObj* dc = FindDc(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->s.bkColor;
  dc->s.bkColor = c;
  return old;
}

COLORREF GetBkColorImpl(HDC hdc) {
  DcObj* dc = FindDc(hdc);
  return dc ? dc->s.bkColor : 0;
}

int SetBkModeImpl(HDC hdc, int mode) {
  if (MetaRecord(hdc, META_SETBKMODE, {mode})) return OPAQUE;
  DcObj* dc = FindDc(hdc);
  // Validation comes after the MetaRecord call, so it applies to DCs that keep their own state. A
  // refused mode returns 0 and leaves the old one in place.
  if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
  int old = dc->s.bkMode;
  dc->s.bkMode = int16_t(mode);
  return old;
}

int GetBkModeImpl(HDC hdc) {
  DcObj* dc = FindDc(hdc);
  return dc ? dc->s.bkMode : 0;
}

COLORREF SetTextColorImpl(HDC hdc, COLORREF c) {
  if (IsMetaDc(hdc)) {
    MetaRecordWords(hdc, META_SETTEXTCOLOR, {LOWORD(c), HIWORD(c)});
    return 0;
  }
  DcObj* dc = FindDc(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->s.textColor;
  dc->s.textColor = c;
  return old;
}

COLORREF GetTextColorImpl(HDC hdc) {
  DcObj* dc = FindDc(hdc);
  return dc ? dc->s.textColor : 0;
}

int SetROP2Impl(HDC hdc, int rop2) {
  if (MetaRecord(hdc, META_SETROP2, {rop2})) return R2_COPYPEN;
  DcObj* dc = FindDc(hdc);
  if (!dc || rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
  int old = dc->s.rop2;
  dc->s.rop2 = int16_t(rop2);
  return old;
}

int GetROP2Impl(HDC hdc) {
  DcObj* dc = FindDc(hdc);
  return dc ? dc->s.rop2 : 0;
}

int SetPolyFillModeImpl(HDC hdc, int mode) {
  if (MetaRecord(hdc, META_SETPOLYFILLMODE, {mode})) return ALTERNATE;
  DcObj* dc = FindDc(hdc);
  if (!dc || (mode != ALTERNATE && mode != WINDING)) return 0;
  int old = dc->s.polyFill;
  dc->s.polyFill = int16_t(mode);
  return old;
}

int GetPolyFillModeImpl(HDC hdc) {
  DcObj* dc = FindDc(hdc);
  return dc ? dc->s.polyFill : 0;
}

int SetStretchBltModeImpl(HDC hdc, int mode) {
  if (MetaRecord(hdc, META_SETSTRETCHBLTMODE, {mode})) return BLACKONWHITE;
  DcObj* dc = FindDc(hdc);
  // The valid modes form one contiguous range, both ends included.
  if (!dc || mode < BLACKONWHITE || mode > COLORONCOLOR) return 0;
  int old = dc->s.stretch;
  dc->s.stretch = int16_t(mode);
  return old;
}

int GetStretchBltModeImpl(HDC hdc) {
  DcObj* dc = FindDc(hdc);
  return dc ? dc->s.stretch : 0;
}

UINT SetTextAlignImpl(HDC hdc, UINT align) {
  if (MetaRecord(hdc, META_SETTEXTALIGN, {int32_t(align)})) return 0;
  DcObj* dc = FindDc(hdc);
  if (!dc) return 0;
  UINT old = dc->s.align;
  // Stored unchecked. An old alignment of 0 and an unknown handle both return 0.
  dc->s.align = align;
  return old;
}

UINT GetTextAlignImpl(HDC hdc) {
  DcObj* dc = FindDc(hdc);
  return dc ? dc->s.align : 0;
}

int SetTextCharacterExtraImpl(HDC hdc, int extra) {
  if (MetaRecord(hdc, META_SETTEXTCHAREXTRA, {extra})) return 0;
  DcObj* dc = FindDc(hdc);
  // The stored spacing is narrowed to 16 signed bits, so 0x8000 (32768) cannot be a real value and
  // marks failure.
  if (!dc) return 0x8000;
  int old = dc->s.charExtra;
  dc->s.charExtra = int16_t(extra);
  return old;
}

int GetTextCharacterExtraImpl(HDC hdc) {
  DcObj* dc = FindDc(hdc);
  return dc ? dc->s.charExtra : 0x8000;
}

int SetTextJustificationImpl(HDC hdc, int breakExtra, int breakCount) {
  if (MetaRecord(hdc, META_SETTEXTJUSTIFICATION, {breakExtra, breakCount})) return 1;
  DcObj* dc = FindDc(hdc);
  if (!dc) return 0;
  // A count of 0 turns justification off and drops the extra as well: (7, 0) stores 0 and 0.
  dc->s.breakExtra = breakCount ? int16_t(breakExtra) : 0;
  dc->s.breakCount = breakCount ? int16_t(breakCount) : 0;
  return 1;
}

DWORD SetBrushOrgImpl(HDC hdc, int x, int y) {
  DcObj* dc = FindDc(hdc);
  if (!dc) return 0;
  // The old origin is packed with x in the low word and y in the high word: (3, 5) returns
  // 0x00050003.
  DWORD old = MAKELONG(dc->s.brushOrgX, dc->s.brushOrgY);
  dc->s.brushOrgX = int16_t(x);
  dc->s.brushOrgY = int16_t(y);
  return old;
}

DWORD GetBrushOrgImpl(HDC hdc) {
  DcObj* dc = FindDc(hdc);
  return dc ? MAKELONG(dc->s.brushOrgX, dc->s.brushOrgY) : 0;
}

// Brushes are realised at each use, relative to the DC's brush origin, so
// there is nothing to undo.
BOOL UnrealizeObjectImpl(HGDIOBJ h) { return FindObject(h) ? TRUE : FALSE; }

DWORD MoveToImpl(HDC hdc, int x, int y) {
  if (MetaRecord(hdc, META_MOVETO, {x, y})) return 0;
  DcObj* dc = FindDc(hdc);
  if (!dc) return 0;
  // The return value keeps only 16 bits of each coordinate, while the position is assigned without
  // narrowing. An old position of (10, 20) returns 0x0014000A.
  DWORD old = MAKELONG(dc->s.curX, dc->s.curY);
  dc->s.curX = x;
  dc->s.curY = y;
  return old;
}

DWORD GetCurrentPositionImpl(HDC hdc) {
  DcObj* dc = FindDc(hdc);
  return dc ? MAKELONG(dc->s.curX, dc->s.curY) : 0;
}

int SetRelAbsImpl(HDC hdc, int mode) {
  if (MetaRecord(hdc, META_SETRELABS, {mode})) return 1;
  DcObj* dc = FindDc(hdc);
  if (!dc || (mode != 1 && mode != 2)) return 0;
  int old = dc->s.relAbs;
  dc->s.relAbs = int16_t(mode);
  return old;
}

int GetRelAbsImpl(HDC hdc) {
  DcObj* dc = FindDc(hdc);
  return dc ? dc->s.relAbs : 0;
}

DWORD SetMapperFlagsImpl(HDC hdc, DWORD flags) {
  if (IsMetaDc(hdc)) {
    // Flags are 32 bits wide and are recorded as two words, low word first, like the colours.
    MetaRecordWords(hdc, META_SETMAPPERFLAGS, {LOWORD(flags), HIWORD(flags)});
    return 0;
  }
  DcObj* dc = FindDc(hdc);
  if (!dc) return 0;
  DWORD old = dc->s.mapperFlags;
  dc->s.mapperFlags = flags;
  return old;
}

}  // namespace win16::gdi

// Lets code outside the gdi namespace make CreateDCImpl fail. The setting lasts until it is called
// with false or the session reset hook runs.
void win16::faults::SetCreateDCFailure(bool fail) { win16::gdi::g_createDCFails = fail; }

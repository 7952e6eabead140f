// Colours: physical values of colour references, logical palettes and the
// system palette of the 256-colour display.
#include <algorithm>
#include <cstring>

#include "gdi_internal.h"
#include "win16/display.h"

namespace win16::gdi {
namespace {

// Turns colour references into the values a surface stores and back, and shares the slots of a
// 256-colour display among logical palettes. A PaletteObj carries two parallel arrays: the colours
// asked for and the system index each one maps to. Creation fills the indexes with the nearest
// static colours, selection may make the palette the foreground one, and realisation then claims
// slots and rewrites the indexes, which drawing reads through PhysicalColorFor. Slot owners and
// the foreground palette are shared state that lasts until ResetPalettes.
const PALETTEENTRY kVga[16] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},   {0, 128, 0, 0},   {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0}, {0, 128, 128, 0}, {192, 192, 192, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0},   {0, 255, 0, 0},   {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0}, {0, 255, 255, 0}, {255, 255, 255, 0},
};

struct PaletteState {
  HPALETTE foreground = 0;
  std::array<HPALETTE, 256> owner{};  // palette that placed a non-static entry
  UINT use = SYSPAL_STATIC;
};

PaletteState& P() {
  static PaletteState* p = new PaletteState;
  return *p;
}

// Static slots have no owner recorded, so code asking whether a slot is taken tests this as well
// as owner.
bool IsStaticIndex(int i) { return i < 10 || i >= 246; }

// The 20 static colours as (index, entry) pairs for nearest-colour search.
int NearestStatic(BYTE r, BYTE g, BYTE b) {
  const auto& sys = SystemPalette();
  PALETTEENTRY st[20];
  for (int i = 0; i < 20; ++i) st[i] = sys[size_t(i < 10 ? i : 236 + i)];
  int k = NearestIndex(st, 20, r, g, b);
  return k < 10 ? k : 236 + k;
}

PaletteHooks& Hooks() {
  static PaletteHooks h;
  return h;
}

// Red goes to the high byte, the reverse of a COLORREF: RGB(255, 0, 0) is 0x0000FF there and
// 0xFF0000 here.
uint32_t RgbValue(BYTE r, BYTE g, BYTE b) { return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b; }

}  // namespace

const PALETTEENTRY* VgaColors() { return kVga; }

int NearestIndex(const PALETTEENTRY* e, int n, BYTE r, BYTE g, BYTE b) {
  int best = 0;
  // -1 means nothing has been compared yet. The test below is strict, so the first of equal
  // distances wins, and an empty list returns 0. For (100, 100, 100) in the VGA table, entry 8 at
  // (128, 128, 128) wins with 3 * 28 * 28 = 2352.
  long bestD = -1;
  for (int i = 0; i < n; ++i) {
    long dr = long(e[i].peRed) - r, dg = long(e[i].peGreen) - g, db = long(e[i].peBlue) - b;
    long d = dr * dr + dg * dg + db * db;
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = i;
      if (d == 0) break;
    }
  }
  return best;
}

uint32_t RgbToPhysical(PixelFormat f, PaletteObj*, uint32_t rgb) {
  BYTE r = BYTE(rgb >> 16), g = BYTE(rgb >> 8), b = BYTE(rgb);
  switch (f) {
    // The weights add up to 100, so the limit is a grey of 128: 128 gives 12800 and white, 127
    // gives 12700 and black. Pure red, at 7650, turns black.
    case PixelFormat::Mono: return (r * 30 + g * 59 + b * 11) >= 12800 ? 1u : 0u;
    case PixelFormat::Planar4: return uint32_t(NearestIndex(kVga, 16, r, g, b));
    case PixelFormat::Index8: return uint32_t(NearestStatic(r, g, b));
    case PixelFormat::Rgb24: return rgb & 0xFFFFFF;
  }
  return 0;
}

uint32_t PhysicalColorFor(PixelFormat f, PaletteObj* pal, COLORREF c) {
  BYTE flag = BYTE(c >> 24);
  BYTE r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  if (flag & 1) {  // PALETTEINDEX
    if (!pal) pal = Find<PaletteObj>(Stock(DEFAULT_PALETTE), ObjectType::Palette);
    size_t i = LOWORD(c);
    // An index past the end falls back to entry 0, which exists because creating and resizing both
    // refuse an empty palette.
    if (i >= pal->entries.size()) i = 0;
    if (f == PixelFormat::Index8) return pal->physical[i];
    const PALETTEENTRY& e = pal->entries[i];
    return RgbToPhysical(f, pal, RgbValue(e.peRed, e.peGreen, e.peBlue));
  }
  // The answer is limited to slots this palette maps to. On other formats, or with no palette, the
  // colour is matched as a plain RGB value.
  if ((flag & 2) && f == PixelFormat::Index8 && pal) {  // PALETTERGB
    int i = NearestIndex(pal->entries.data(), int(pal->entries.size()), r, g, b);
    return pal->physical[size_t(i)];
  }
  return RgbToPhysical(f, pal, RgbValue(r, g, b));
}

PaletteObj* DcPalette(DcObj& dc) {
  PaletteObj* p = Find<PaletteObj>(dc.s.palette, ObjectType::Palette);
  return p ? p : Find<PaletteObj>(Stock(DEFAULT_PALETTE), ObjectType::Palette);
}

uint32_t PhysicalColor(DcObj& dc, COLORREF c) { return PhysicalColorFor(DcFormat(dc), DcPalette(dc), c); }

COLORREF RgbOfPhysical(PixelFormat f, uint32_t v) {
  switch (f) {
    case PixelFormat::Mono: return v & 1 ? RGB(255, 255, 255) : RGB(0, 0, 0);
    case PixelFormat::Planar4: {
      const PALETTEENTRY& e = kVga[v & 15];
      return RGB(e.peRed, e.peGreen, e.peBlue);
    }
    case PixelFormat::Index8: {
      const PALETTEENTRY& e = SystemPalette()[v & 255];
      return RGB(e.peRed, e.peGreen, e.peBlue);
    }
    case PixelFormat::Rgb24: return RGB(BYTE(v >> 16), BYTE(v >> 8), BYTE(v));
  }
  return 0;
}

// Puts the foreground palette, slot owners and use setting back to their start values; the hooks
// are kept.
void ResetPalettes() { P() = PaletteState{}; }

void SetPaletteHooks(const PaletteHooks& hooks) { Hooks() = hooks; }

// ---- Exported implementations ----------------------------------------------

HPALETTE CreatePaletteImpl(const LOGPALETTE* lp) {
  if (!lp || lp->palVersion != 0x300 || lp->palNumEntries == 0) return 0;
  auto pal = std::make_unique<PaletteObj>();
  pal->type = ObjectType::Palette;
  pal->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
  // The palette owns no slots yet, so until it is realised it draws with static colours.
  for (const PALETTEENTRY& e : pal->entries)
    pal->physical.push_back(BYTE(NearestStatic(e.peRed, e.peGreen, e.peBlue)));
  return AddObject(std::move(pal));
}

HPALETTE SelectPaletteImpl(HDC hdc, HPALETTE h, BOOL background) {
  DcObj* dc = FindDc(hdc);
  if (!dc || !Find<PaletteObj>(h, ObjectType::Palette)) return 0;
  if (dc->kind == DcKind::Metafile) return MetaSelectObject(hdc, h);
  // A DC with no palette of its own counts as holding the default one, so the caller gets a handle
  // it can select back.
  HPALETTE old = dc->s.palette ? dc->s.palette : Stock(DEFAULT_PALETTE);
  dc->s.palette = h;
  // An inactive window's palette stays in the background, so that windows
  // answering each other's palette changes do not take the colours in turn.
  if (!background && Hooks().mayTakeForeground && !Hooks().mayTakeForeground(hdc))
    background = TRUE;
  if (!background) P().foreground = h;
  return old;
}

UINT RealizePaletteImpl(HDC hdc) {
  DcObj* dc = FindDc(hdc);
  if (!dc) return 0;
  if (dc->kind == DcKind::Metafile) {
    MetaRecord(hdc, META_REALIZEPALETTE, {});
    return 0;
  }
  HPALETTE h = dc->s.palette ? dc->s.palette : Stock(DEFAULT_PALETTE);
  PaletteObj* pal = Find<PaletteObj>(h, ObjectType::Palette);
  if (!pal || pal->stock) return 0;
  if (ScreenSurface().format != PixelFormat::Index8) {
    pal->realized = true;
    return 0;
  }
  PaletteState& ps = P();
  bool foreground = ps.foreground == h;
  if (foreground) {
    // The foreground palette frees every slot held by others. A background one leaves them alone
    // and can claim just the slots still free.
    for (size_t i = 0; i < 256; ++i)
      if (ps.owner[i] != h) ps.owner[i] = 0;
  }
  // Changes are gathered in a copy and sent to the display in one call at the end.
  std::array<PALETTEENTRY, 256> sys = SystemPalette();
  UINT changed = 0;
  int lo = 256, hi = -1;
  for (size_t k = 0; k < pal->entries.size(); ++k) {
    const PALETTEENTRY& e = pal->entries[k];
    int phys = -1;
    if (e.peFlags & PC_EXPLICIT) {
      phys = (e.peRed | (e.peGreen << 8)) & 0xFF;
    } else {
      // An identical colour is shared instead of spending a slot. Free slots are passed over
      // because their old colours may be replaced, and reserved ones because their owner may
      // animate them.
      if (!(e.peFlags & (PC_RESERVED | PC_NOCOLLAPSE))) {
        for (int i = 0; i < 256 && phys < 0; ++i)
          if ((IsStaticIndex(i) || ps.owner[size_t(i)]) && sys[size_t(i)].peRed == e.peRed &&
              sys[size_t(i)].peGreen == e.peGreen && sys[size_t(i)].peBlue == e.peBlue &&
              !(sys[size_t(i)].peFlags & PC_RESERVED))
            phys = i;
      }
      if (phys < 0 && ps.use == SYSPAL_STATIC) {
        // Realised again, an entry keeps the slot it already holds; else a
        // palette realised over and over would move and change the system
        // palette each time.
        int mine = pal->physical[k];
        if (pal->realized && !IsStaticIndex(mine) && ps.owner[size_t(mine)] == h) phys = mine;
        for (int i = 10; i < 246 && phys < 0; ++i)
          if (!ps.owner[size_t(i)]) phys = i;
        if (phys >= 0) {
          ps.owner[size_t(phys)] = h;
          // Only the reserved bit is kept, as the search above needs it to leave the slot
          // unshared.
          PALETTEENTRY ne{e.peRed, e.peGreen, e.peBlue, BYTE(e.peFlags & PC_RESERVED)};
          if (std::memcmp(&sys[size_t(phys)], &ne, sizeof ne) != 0) {
            sys[size_t(phys)] = ne;
            lo = std::min(lo, phys);
            hi = std::max(hi, phys);
          }
        }
      }
      if (phys < 0) {
        // With no slot claimed, the nearest colour among static and owned slots stands in. idx
        // turns a position in the shortened list back into a system index.
        PALETTEENTRY used[256];
        int idx[256], n = 0;
        for (int i = 0; i < 256; ++i)
          if (IsStaticIndex(i) || ps.owner[size_t(i)]) {
            used[n] = sys[size_t(i)];
            idx[n++] = i;
          }
        phys = idx[NearestIndex(used, n, e.peRed, e.peGreen, e.peBlue)];
      }
    }
    // The first realisation counts each entry, later ones just those whose slot moved.
    if (pal->physical[k] != BYTE(phys) || !pal->realized) ++changed;
    pal->physical[k] = BYTE(phys);
  }
  pal->realized = true;
  // One call covers the span from the lowest to the highest change: slots 12 and 40 send 29
  // entries, unchanged ones between them included.
  if (hi >= lo) {
    ::DisplaySetPalette(WORD(lo), WORD(hi - lo + 1), &sys[size_t(lo)]);
    if (Hooks().systemPaletteChanged) Hooks().systemPaletteChanged(hdc);
  }
  return changed;
}

UINT RealizeDefaultPaletteImpl(HDC) { return 0; }

UINT GetPaletteEntriesImpl(HPALETTE h, UINT start, UINT count, PALETTEENTRY* out) {
  PaletteObj* pal = Find<PaletteObj>(h, ObjectType::Palette);
  if (!pal) return 0;
  if (!out) return UINT(pal->entries.size());
  UINT n = 0;
  for (; n < count && start + n < pal->entries.size(); ++n) out[n] = pal->entries[start + n];
  return n;
}

UINT SetPaletteEntriesImpl(HPALETTE h, UINT start, UINT count, const PALETTEENTRY* in) {
  PaletteObj* pal = Find<PaletteObj>(h, ObjectType::Palette);
  if (!pal || !in || pal->stock) return 0;
  UINT n = 0;
  // Just the wanted colours change here. The mapping in physical stays as it was until the palette
  // is realised again.
  for (; n < count && start + n < pal->entries.size(); ++n) pal->entries[start + n] = in[n];
  return n;
}

void AnimatePaletteImpl(HPALETTE h, UINT start, UINT count, const PALETTEENTRY* in) {
  PaletteObj* pal = Find<PaletteObj>(h, ObjectType::Palette);
  if (!pal || !in) return;
  std::array<PALETTEENTRY, 256> sys = SystemPalette();
  bool screen8 = ScreenSurface().format == PixelFormat::Index8;
  int lo = 256, hi = -1;
  for (UINT n = 0; n < count && start + n < pal->entries.size(); ++n) {
    PALETTEENTRY& e = pal->entries[start + n];
    if (!(e.peFlags & PC_RESERVED)) continue;
    e.peRed = in[n].peRed;
    e.peGreen = in[n].peGreen;
    e.peBlue = in[n].peBlue;
    int phys = pal->physical[start + n];
    // The display slot changes only if this palette owns it; an entry mapped to a static or
    // another palette's slot gets its new colour in the logical palette alone.
    if (screen8 && pal->realized && P().owner[size_t(phys)] == h) {
      sys[size_t(phys)] = PALETTEENTRY{e.peRed, e.peGreen, e.peBlue, PC_RESERVED};
      lo = std::min(lo, phys);
      hi = std::max(hi, phys);
    }
  }
  if (hi >= lo) ::DisplaySetPalette(WORD(lo), WORD(hi - lo + 1), &sys[size_t(lo)]);
}

BOOL ResizePaletteImpl(HPALETTE h, UINT count) {
  PaletteObj* pal = Find<PaletteObj>(h, ObjectType::Palette);
  if (!pal || pal->stock || count == 0) return FALSE;
  // Both arrays are resized together to stay parallel. Added entries are black and map to index 0
  // until the palette is realised.
  pal->entries.resize(count, PALETTEENTRY{0, 0, 0, 0});
  pal->physical.resize(count, 0);
  return TRUE;
}

UINT GetNearestPaletteIndexImpl(HPALETTE h, COLORREF c) {
  PaletteObj* pal = Find<PaletteObj>(h, ObjectType::Palette);
  if (!pal) return 0;
  return UINT(NearestIndex(pal->entries.data(), int(pal->entries.size()), GetRValue(c), GetGValue(c),
                           GetBValue(c)));
}

COLORREF GetNearestColorImpl(HDC hdc, COLORREF c) {
  DcObj* dc = FindDc(hdc);
  if (!dc) return CLR_INVALID;
  // Goes to the stored value and back, so on a 16-colour surface RGB(100, 100, 100) comes out as
  // RGB(128, 128, 128).
  return RgbOfPhysical(DcFormat(*dc), PhysicalColor(*dc, c));
}

UINT GetSystemPaletteEntriesImpl(HDC hdc, UINT start, UINT count, PALETTEENTRY* out) {
  if (ScreenSurface().format != PixelFormat::Index8) return 0;
  if (!out) return 256;
  const auto& sys = SystemPalette();
  UINT n = 0;
  for (; n < count && start + n < 256; ++n) out[n] = sys[start + n];
  return n;
}

UINT GetSystemPaletteUseImpl(HDC) { return P().use; }

UINT SetSystemPaletteUseImpl(HDC, UINT use) {
  // An unknown value returns 0 and leaves the setting as it was.
  if (use != SYSPAL_STATIC && use != SYSPAL_NOSTATIC) return 0;
  UINT old = P().use;
  P().use = use;
  return old;
}

int UpdateColorsImpl(HDC hdc) { return FindDc(hdc) ? 1 : 0; }

}  // namespace win16::gdi

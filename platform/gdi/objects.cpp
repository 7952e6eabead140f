// The handle table, stock objects, SelectObject, DeleteObject, GetObject.
#include <cstring>
#include <deque>

#include "gdi_internal.h"
#include "metafile.h"
#include "win16/kernel.h"
#include "win16/task.h"
#include "win16/toolhelp.h"

namespace win16::gdi {
namespace {

// Keeps the session's GDI objects in one vector of owning pointers and gives callers 16-bit
// handles computed from the slot number. AddObject stores an object and returns its handle,
// FindObject turns a handle back into a pointer, and RemoveObject empties the slot and queues it
// for reuse. The select, delete and get calls are built on these lookups, with flags on the object
// deciding what may be deleted. Stock objects are made on first request and outlive the session
// reset, which destroys the rest, DCs first.
constexpr WORD kFirstHandle = 0x0100;
constexpr WORD kHandleStep = 2;
// Comes to (65520 - 256) / 2 = 32632 slots, so the highest handle is 0x0100 + 32631 * 2 = 0xFFEE
// and still fits 16 bits.
constexpr size_t kMaxObjects = (0xFFF0 - kFirstHandle) / kHandleStep;

struct Table {
  std::vector<std::unique_ptr<Object>> slots;
  // Freed slots are reused oldest first, so a handle just freed is not
  // handed out again at once.
  std::deque<size_t> freeSlots;
  std::array<HGDIOBJ, 17> stock{};
};

// Allocated once and not deleted, so object destructors, which come back here through
// RemoveObject, do not run against a dead table at exit.
Table& T() {
  static Table* t = new Table;
  return *t;
}

// 0x0104 gives slot 2. A handle below the first or an odd one gives SIZE_MAX, which lies past the
// end of the table and so fails the callers' bounds check.
size_t SlotOf(HGDIOBJ h) {
  if (h < kFirstHandle || (h - kFirstHandle) % kHandleStep != 0) return SIZE_MAX;
  return (h - kFirstHandle) / kHandleStep;
}

// The stock flag is what keeps an object from DeleteObjectImpl, ResetObjects and the heap count.
HGDIOBJ MakeStock(std::unique_ptr<Object> o) {
  o->stock = true;
  return AddObject(std::move(o));
}

HGDIOBJ StockPen(int style, COLORREF c) {
  auto p = std::make_unique<PenObj>();
  p->type = ObjectType::Pen;
  p->lp = LOGPEN{UINT(style), POINT{0, 0}, c};
  return MakeStock(std::move(p));
}

HGDIOBJ StockBrush(int style, COLORREF c) {
  auto b = std::make_unique<BrushObj>();
  b->type = ObjectType::Brush;
  b->lb = LOGBRUSH{UINT(style), c, 0};
  return MakeStock(std::move(b));
}

HGDIOBJ StockFont(const char* face, int height, int width, int weight, BYTE pitch, BYTE charset) {
  auto f = std::make_unique<FontObj>();
  f->type = ObjectType::Font;
  if (std::strcmp(face, "System") == 0) {
    f->lf = SystemLogFont();
  } else {
    f->lf.lfHeight = int16_t(height);
    f->lf.lfWidth = int16_t(width);
    f->lf.lfWeight = int16_t(weight);
    f->lf.lfCharSet = charset;
    f->lf.lfOutPrecision = OUT_STRING_PRECIS;
    f->lf.lfClipPrecision = CLIP_STROKE_PRECIS;
    f->lf.lfQuality = DRAFT_QUALITY;
    f->lf.lfPitchAndFamily = pitch;
    std::strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
  }
  return MakeStock(std::move(f));
}

void MakeStockObjects() {
  Table& t = T();
  // The white brush doubles as the done marker. Stock objects survive a reset, so these handles
  // are made once and stay valid.
  if (t.stock[WHITE_BRUSH]) return;
  t.stock[WHITE_BRUSH] = StockBrush(BS_SOLID, RGB(255, 255, 255));
  t.stock[LTGRAY_BRUSH] = StockBrush(BS_SOLID, RGB(192, 192, 192));
  t.stock[GRAY_BRUSH] = StockBrush(BS_SOLID, RGB(128, 128, 128));
  t.stock[DKGRAY_BRUSH] = StockBrush(BS_SOLID, RGB(64, 64, 64));
  t.stock[BLACK_BRUSH] = StockBrush(BS_SOLID, RGB(0, 0, 0));
  t.stock[NULL_BRUSH] = StockBrush(BS_NULL, 0);
  t.stock[WHITE_PEN] = StockPen(PS_SOLID, RGB(255, 255, 255));
  t.stock[BLACK_PEN] = StockPen(PS_SOLID, RGB(0, 0, 0));
  t.stock[NULL_PEN] = StockPen(PS_NULL, 0);
  t.stock[OEM_FIXED_FONT] = StockFont("Terminal", 12, 8, FW_NORMAL, FIXED_PITCH | FF_MODERN, OEM_CHARSET);
  t.stock[ANSI_FIXED_FONT] = StockFont("Courier", 12, 9, FW_NORMAL, FIXED_PITCH | FF_MODERN, ANSI_CHARSET);
  t.stock[ANSI_VAR_FONT] = StockFont("Helv", 12, 0, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET);
  t.stock[SYSTEM_FONT] = StockFont("System", 0, 0, 0, 0, 0);
  t.stock[DEVICE_DEFAULT_FONT] = StockFont("System", 0, 0, 0, 0, 0);
  t.stock[SYSTEM_FIXED_FONT] = StockFont("Fixedsys", 15, 8, FW_NORMAL, FIXED_PITCH | FF_MODERN, ANSI_CHARSET);
  auto pal = std::make_unique<PaletteObj>();
  pal->type = ObjectType::Palette;
  const auto& sys = SystemPalette();
  for (int i = 0; i < 20; ++i) {
    int phys = i < 10 ? i : 236 + i;
    PALETTEENTRY e = sys[size_t(phys)];
    e.peFlags = 0;
    pal->entries.push_back(e);
    pal->physical.push_back(BYTE(phys));
  }
  pal->realized = true;
  t.stock[DEFAULT_PALETTE] = MakeStock(std::move(pal));
  // The 1 x 1 monochrome bitmap every memory DC starts with.
  auto bm = std::make_unique<BitmapObj>();
  bm->type = ObjectType::Bitmap;
  bm->surf = Surface(1, 1, PixelFormat::Mono, 0);
  t.stock[9] = MakeStock(std::move(bm));
}

// Frees every object the session made; stock objects stay.
void ResetObjects() {
  Table& t = T();
  // DCs first: their destructors free their composite clip regions.
  for (size_t i = 0; i < t.slots.size(); ++i) {
    Object* o = t.slots[i].get();
    if (o && !o->stock && (o->type == ObjectType::DC || o->type == ObjectType::MetaDC)) {
      t.slots[i].reset();
    }
  }
  // The DC destructors have just queued slots through RemoveObject. Without this clear, the loop
  // below would queue them a second time and two new objects could be given one slot.
  t.freeSlots.clear();
  for (size_t i = 0; i < t.slots.size(); ++i) {
    if (t.slots[i] && !t.slots[i]->stock) t.slots[i].reset();
    if (!t.slots[i]) t.freeSlots.push_back(i);
  }
  // The stock bitmap outlives the DC it was selected in; a leftover owner would make
  // SelectObjectImpl refuse it to the next session's DCs.
  if (auto* bm = Find<BitmapObj>(t.stock[9], ObjectType::Bitmap)) bm->selectedIn = 0;
  ResetFonts();
  ResetPalettes();
}

[[maybe_unused]] const bool kRegistered = [] {
  kernel::AddSessionResetHook(&ResetObjects);
  return true;
}();

}  // namespace

// The composite region and the saved visible regions sit in the table under handles of their own,
// so they have to be removed along with the DC.
DcObj::~DcObj() {
  if (compositeHandle) RemoveObject(compositeHandle);
  for (HRGN h : savedVis) RemoveObject(h);
}

HGDIOBJ AddObject(std::unique_ptr<Object> obj) {
  Table& t = T();
  size_t slot;
  if (!t.freeSlots.empty()) {
    slot = t.freeSlots.front();
    t.freeSlots.pop_front();
  } else {
    // With the table full the caller gets 0, and the object is destroyed along with the parameter.
    if (t.slots.size() >= kMaxObjects) return 0;
    slot = t.slots.size();
    t.slots.emplace_back();
  }
  t.slots[slot] = std::move(obj);
  return HGDIOBJ(kFirstHandle + slot * kHandleStep);
}

}  // namespace win16::gdi

namespace win16 {

// What each object takes of GDI's local heap; bitmap bits and metafile
// records live in global memory.
DWORD GdiHeapInUse() {
  // A fixed 10240 bytes plus a charge per object: one pen, one font and one DC make 10240 + 16 +
  // 64 + 128 = 10448.
  DWORD bytes = 10 * 1024;
  for (const auto& o : gdi::T().slots) {
    if (!o || o->stock) continue;
    switch (o->type) {
      case gdi::ObjectType::Pen:
      case gdi::ObjectType::Brush: bytes += 16; break;
      case gdi::ObjectType::Font: bytes += 64; break;
      case gdi::ObjectType::Palette:
      case gdi::ObjectType::Bitmap:
      case gdi::ObjectType::Region:
      case gdi::ObjectType::MetaFile: bytes += 32; break;
      case gdi::ObjectType::DC:
      case gdi::ObjectType::MetaDC: bytes += 128; break;
      default: break;
    }
  }
  return bytes;
}

}  // namespace win16

namespace win16::gdi {

// Gives null for a malformed or freed handle. Once a slot is reused, an old handle finds the new
// object, so a caller must check the type before casting.
Object* FindObject(HGDIOBJ h) {
  Table& t = T();
  size_t slot = SlotOf(h);
  return slot < t.slots.size() ? t.slots[slot].get() : nullptr;
}

void RemoveObject(HGDIOBJ h) {
  Table& t = T();
  size_t slot = SlotOf(h);
  if (slot >= t.slots.size() || !t.slots[slot]) return;
  // The object is taken out first and dies at the end of the function. By then the slot is empty
  // and queued, so a DC's destructor can call RemoveObject again for its regions.
  std::unique_ptr<Object> gone = std::move(t.slots[slot]);
  t.freeSlots.push_back(slot);
}

HGDIOBJ Stock(int index) {
  MakeStockObjects();
  if (index < 0 || index >= int(T().stock.size())) return 0;
  return T().stock[size_t(index)];
}

DcObj* DrawingDc(HDC h) {
  DcObj* dc = FindDc(h);
  if (!dc || dc->kind == DcKind::Info || dc->kind == DcKind::Metafile) return nullptr;
  return dc;
}

// The callback must not create objects: AddObject may grow the vector and invalidate this loop.
void ForEachDc(void (*f)(DcObj&, void*), void* ctx) {
  for (auto& o : T().slots)
    if (o && (o->type == ObjectType::DC || o->type == ObjectType::MetaDC))
      f(static_cast<DcObj&>(*o), ctx);
}

bool ObjectInUse(HGDIOBJ h) {
  struct Ctx {
    HGDIOBJ h;
    bool used;
  } ctx{h, false};
  ForEachDc(
      [](DcObj& dc, void* p) {
        auto* c = static_cast<Ctx*>(p);
        auto uses = [&](const DcState& s) {
          return s.pen == c->h || s.brush == c->h || s.font == c->h || s.bitmap == c->h ||
                 s.palette == c->h;
        };
        if (uses(dc.s)) c->used = true;
        // Saved states count too, since restoring one would bring its handles back into use.
        for (const DcState& s : dc.saved)
          if (uses(s)) c->used = true;
      },
      &ctx);
  return ctx.used;
}

// ---- Exported implementations ----------------------------------------------

HGDIOBJ GetStockObjectImpl(int index) {
  if (index == 9) return 0;  // not a public stock object
  return Stock(index);
}

BOOL DeleteObjectImpl(HGDIOBJ h) {
  Object* o = FindObject(h);
  if (!o || o->stock || o->internal) return FALSE;
  if (o->type == ObjectType::DC || o->type == ObjectType::MetaDC || o->type == ObjectType::MetaFile)
    return FALSE;
  // A selected object stays: deleting it would leave the DC drawing with a
  // dangling handle.
  if (ObjectInUse(h)) return FALSE;
  RemoveObject(h);
  return TRUE;
}

BOOL IsGDIObjectImpl(HGDIOBJ h) { return FindObject(h) != nullptr; }

// Returns the handle selected before, or 0 on failure; a region instead gives SelectClipRgn's
// result. For a metafile DC the call is passed on to MetaSelectObject before any state is touched
// here.
HGDIOBJ SelectObjectImpl(HDC hdc, HGDIOBJ h) {
  DcObj* dc = FindDc(hdc);
  Object* o = FindObject(h);
  if (!dc || !o) return 0;
  if (dc->kind == DcKind::Metafile) return MetaSelectObject(hdc, h);
  HGDIOBJ old = 0;
  switch (o->type) {
    case ObjectType::Pen:
      old = dc->s.pen;
      dc->s.pen = h;
      return old;
    case ObjectType::Brush:
      old = dc->s.brush;
      dc->s.brush = h;
      return old;
    case ObjectType::Font:
      old = dc->s.font;
      dc->s.font = h;
      return old;
    case ObjectType::Region:
      return HGDIOBJ(::SelectClipRgn(hdc, h));
    case ObjectType::Palette:
      return ::SelectPalette(hdc, h, FALSE);
    case ObjectType::Bitmap: {
      if (dc->kind != DcKind::Memory) return 0;
      auto* bm = static_cast<BitmapObj*>(o);
      if (bm->selectedIn && bm->selectedIn != hdc) return 0;
      // A bitmap must suit the DC: monochrome, or the display's format.
      if (bm->surf.format != PixelFormat::Mono && bm->surf.format != ScreenSurface().format)
        return 0;
      old = dc->s.bitmap;
      // The old bitmap is released before the new one is claimed. When both are the same bitmap,
      // the other order would leave it marked free while still selected.
      if (auto* prev = Find<BitmapObj>(old, ObjectType::Bitmap)) prev->selectedIn = 0;
      bm->selectedIn = hdc;
      dc->s.bitmap = h;
      ResetVisToSurface(*dc);
      return old;
    }
    default:
      return 0;
  }
}

int GetObjectImpl(HGDIOBJ h, int size, void* buffer) {
  Object* o = FindObject(h);
  if (!o || size < 0) return 0;
  // With a null buffer the result is the full size needed; otherwise at most size bytes are copied
  // and counted. A palette yields just its entry count, so a size of 10 copies and returns 2
  // bytes.
  auto put = [&](const void* p, int n) {
    int k = buffer ? (size < n ? size : n) : n;
    if (buffer) std::memcpy(buffer, p, size_t(k));
    return k;
  };
  switch (o->type) {
    case ObjectType::Pen: return put(&static_cast<PenObj*>(o)->lp, sizeof(LOGPEN));
    case ObjectType::Brush: return put(&static_cast<BrushObj*>(o)->lb, sizeof(LOGBRUSH));
    case ObjectType::Font: return put(&static_cast<FontObj*>(o)->lf, sizeof(LOGFONT));
    case ObjectType::Bitmap: {
      BITMAP bm = HeaderOf(*static_cast<BitmapObj*>(o));
      return put(&bm, sizeof bm);
    }
    case ObjectType::Palette: {
      WORD n = WORD(static_cast<PaletteObj*>(o)->entries.size());
      return put(&n, sizeof n);
    }
    default:
      return 0;
  }
}

}  // namespace win16::gdi

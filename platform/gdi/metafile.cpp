// Metafiles in the Windows metafile format: a METAHEADER, then records of
// (size in words, function, parameters), the parameters of a call in
// reverse order; objects live in a handle table by index.
#include <cstring>
#include <fstream>
#include <iterator>

#include "gdi_internal.h"
#include "metafile.h"
#include "win16/drives.h"
#include "win16/kernel.h"
#include "win16/module.h"

namespace win16::gdi {

// Records GDI calls made on a metafile DC as bytes, and turns such bytes back into GDI calls.
// CreateMetaFileImpl attaches a MetaRecorder to a DC, MetaRecord and MetaSelectObject append to
// it, and CloseMetaFileImpl puts a header in front and keeps the result in a MetaFileObj. Playback
// runs from PlayMetaFileImpl through EnumMetaFileImpl and PlayOne to PlayMetaFileRecordImpl, one
// record at a time. Both directions must number objects alike: the recorder's slot list and the
// playback handle table are matched by index alone.
HDC NewMetafileDc();

namespace {

constexpr size_t kHeaderBytes = sizeof(METAHEADER);

// Null for a DC of another kind, which is how the recording functions tell that a call should be
// carried out instead of recorded.
MetaRecorder* RecorderOf(HDC hdc) {
  DcObj* dc = FindDc(hdc);
  return dc && dc->kind == DcKind::Metafile ? dc->meta.get() : nullptr;
}

void Put16(std::vector<BYTE>& v, WORD w) {
  v.push_back(LOBYTE(w));
  v.push_back(HIBYTE(w));
}

void AppendRecord(MetaRecorder& m, WORD function, const std::vector<WORD>& words) {
  // The size counts the record's own first three words, two for the size and one for the function.
  // A LineTo with two parameters has size 5 and takes 10 bytes.
  DWORD size = DWORD(3 + words.size());
  Put16(m.records, LOWORD(size));
  Put16(m.records, HIWORD(size));
  Put16(m.records, function);
  for (WORD w : words) Put16(m.records, w);
  m.maxRecord = std::max(m.maxRecord, size);
}

std::vector<WORD> BytesAsWords(const void* p, size_t n) {
  // An odd byte count is rounded up and the last high byte stays zero: 5 bytes give 3 words.
  std::vector<WORD> w((n + 1) / 2, 0);
  std::memcpy(w.data(), p, n);
  return w;
}

// The words that create an object in a metafile, or false.
bool CreateRecord(HGDIOBJ h, WORD* function, std::vector<WORD>* words) {
  Object* o = FindObject(h);
  if (!o) return false;
  switch (o->type) {
    case ObjectType::Pen:
      *function = META_CREATEPENINDIRECT;
      *words = BytesAsWords(&static_cast<PenObj*>(o)->lp, sizeof(LOGPEN));
      return true;
    case ObjectType::Font:
      *function = META_CREATEFONTINDIRECT;
      *words = BytesAsWords(&static_cast<FontObj*>(o)->lf, sizeof(LOGFONT));
      return true;
    case ObjectType::Brush: {
      auto* b = static_cast<BrushObj*>(o);
      if (b->lb.lbStyle == BS_DIBPATTERN) {
        *function = META_DIBCREATEPATTERNBRUSH;
        *words = {WORD(BS_DIBPATTERN), WORD(b->lb.lbColor)};
        std::vector<WORD> dib = BytesAsWords(b->dib.data(), b->dib.size());
        words->insert(words->end(), dib.begin(), dib.end());
        return true;
      }
      LOGBRUSH lb = b->lb;
      // The pattern bitmap is not written: the record holds a solid brush of colour 0 in its
      // place.
      if (lb.lbStyle == BS_PATTERN) lb = LOGBRUSH{BS_SOLID, 0, 0};
      *function = META_CREATEBRUSHINDIRECT;
      *words = BytesAsWords(&lb, sizeof lb);
      return true;
    }
    case ObjectType::Palette: {
      auto* p = static_cast<PaletteObj*>(o);
      *function = META_CREATEPALETTE;
      *words = {0x300, WORD(p->entries.size())};
      std::vector<WORD> e = BytesAsWords(p->entries.data(), p->entries.size() * sizeof(PALETTEENTRY));
      words->insert(words->end(), e.begin(), e.end());
      return true;
    }
    case ObjectType::Region: {
      *function = META_CREATEREGION;
      std::vector<BYTE> bytes = view::RegionBytes(h);
      *words = BytesAsWords(bytes.data(), bytes.size());
      return true;
    }
    default:
      // Other types, such as bitmaps, have no create record; MetaSelectObject then returns 0 and
      // records nothing.
      return false;
  }
}

// Rebuilds a region from its scans, which start at byte 0x18. A scan is count, top, bottom, then
// pairs of left and right, then one closing word. Count 2, top 0, bottom 10 and the pair 5, 20
// take 12 bytes and add the box (5, 0) to (20, 10). Data that ends early gives the region read so
// far.
Region RegionFromBytes(const BYTE* p, size_t n) {
  if (n < 0x18) return Region();
  WORD scans;
  std::memcpy(&scans, p + 0x0C, 2);
  std::vector<Span> spans;
  size_t at = 0x18;
  Region r;
  for (WORD s = 0; s < scans && at + 6 <= n; ++s) {
    int16_t count, top, bottom;
    std::memcpy(&count, p + at, 2);
    std::memcpy(&top, p + at + 2, 2);
    std::memcpy(&bottom, p + at + 4, 2);
    at += 6;
    for (int16_t i = 0; i + 1 < count && at + 4 <= n; i += 2, at += 4) {
      int16_t l, rr;
      std::memcpy(&l, p + at, 2);
      std::memcpy(&rr, p + at + 2, 2);
      r = Region::Combine(r, Region(Box{l, top, rr, bottom}), Region::Op::Or);
    }
    at += 2;
  }
  return r;
}

std::vector<BYTE> Finish(MetaRecorder& m, WORD type) {
  // The closing record has function 0, where EnumMetaFileImpl stops. It must be appended before
  // mtSize is worked out: one 10-byte LineTo, these 6 bytes and the 18-byte header make 17 words.
  AppendRecord(m, 0, {});
  std::vector<BYTE> out(kHeaderBytes);
  METAHEADER h{};
  h.mtType = type;
  h.mtHeaderSize = kHeaderBytes / 2;
  h.mtVersion = 0x300;
  h.mtSize = DWORD((kHeaderBytes + m.records.size()) / 2);
  h.mtNoObjects = WORD(m.slots.size());
  h.mtMaxRecord = m.maxRecord;
  std::memcpy(out.data(), &h, kHeaderBytes);
  out.insert(out.end(), m.records.begin(), m.records.end());
  return out;
}

HMETAFILE NewMetaFile(std::vector<BYTE> bytes) {
  auto mf = std::make_unique<MetaFileObj>();
  mf->type = ObjectType::MetaFile;
  mf->bytes = std::move(bytes);
  return AddObject(std::move(mf));
}

bool WriteDosFile(const std::string& dosPath, const std::vector<BYTE>& bytes) {
  std::string host;
  if (!dos::HostPath(dosPath, &host)) return false;
  std::ofstream f(host, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // A failed open leaves the stream in a failed state, so this one test covers the open as well as
  // the write.
  return bool(f);
}

// Looks at the header only. The sizes of the records are checked later, as EnumMetaFileImpl walks
// them.
bool ValidMetafile(const std::vector<BYTE>& b) {
  if (b.size() < kHeaderBytes) return false;
  METAHEADER h;
  std::memcpy(&h, b.data(), kHeaderBytes);
  return (h.mtType == 1 || h.mtType == 2) && h.mtHeaderSize == 9;
}

// The signed type matters: a recorded word 0xFFFB has to come back as -5.
int16_t P(const METARECORD* r, int i) { return int16_t(r->rdParm[i]); }

// The first free slot of a handle table gets a new object.
void Store(LPHANDLETABLE t, UINT n, HGDIOBJ h) {
  for (UINT i = 0; i < n; ++i)
    if (!t->objectHandle[i]) {
      t->objectHandle[i] = h;
      return;
    }
  // With the table full nothing would own the object, so it is deleted here.
  DeleteObject(h);
}

}  // namespace

bool IsMetaDc(HDC hdc) { return RecorderOf(hdc) != nullptr; }

void MetaRecordWords(HDC hdc, WORD function, const std::vector<WORD>& words) {
  if (MetaRecorder* m = RecorderOf(hdc)) AppendRecord(*m, function, words);
}

bool MetaRecord(HDC hdc, WORD function, std::initializer_list<int32_t> params) {
  MetaRecorder* m = RecorderOf(hdc);
  if (!m) return false;
  std::vector<WORD> words;
  // Reversed, so SetWindowOrg(10, 20) is stored as 20, 10 and playback reads x from P(r, 1). Each
  // value is cut to one word; a 32-bit value has to be passed as two, high word first, to end up
  // low word first.
  for (auto it = std::rbegin(params); it != std::rend(params); ++it) words.push_back(WORD(*it));
  AppendRecord(*m, function, words);
  return true;
}

HGDIOBJ MetaSelectObject(HDC hdc, HGDIOBJ obj) {
  MetaRecorder* m = RecorderOf(hdc);
  Object* o = FindObject(obj);
  if (!m || !o) return 0;
  size_t slot = 0;
  for (; slot < m->slots.size(); ++slot)
    if (m->slots[slot] == obj) break;
  // An object selected for the first time gets its create record before the select record. Store
  // fills the first free entry on playback, so objects land at the same index as here as long as
  // no slot is freed in between.
  if (slot == m->slots.size()) {
    WORD fn;
    std::vector<WORD> words;
    if (!CreateRecord(obj, &fn, &words)) return 0;
    AppendRecord(*m, fn, words);
    m->slots.push_back(obj);
  }
  WORD sel = o->type == ObjectType::Region    ? META_SELECTCLIPREGION
             : o->type == ObjectType::Palette ? META_SELECTPALETTE
                                              : META_SELECTOBJECT;
  AppendRecord(*m, sel, {WORD(slot)});
  // No earlier selection is tracked, so the stock object of the same type stands in for it. A
  // caller that later selects the returned handle again simply records one more selection.
  switch (o->type) {
    case ObjectType::Pen: return Stock(BLACK_PEN);
    case ObjectType::Brush: return Stock(WHITE_BRUSH);
    case ObjectType::Font: return Stock(SYSTEM_FONT);
    case ObjectType::Palette: return Stock(DEFAULT_PALETTE);
    default: return HGDIOBJ(SIMPLEREGION);
  }
}

// ---- Exported implementations ----------------------------------------------

HDC CreateMetaFileImpl(LPCSTR file) {
  HDC hdc = NewMetafileDc();
  DcObj* dc = FindDc(hdc);
  if (!dc) return 0;
  dc->meta = std::make_unique<MetaRecorder>();
  if (file) {
    std::string full;
    // The path is made full now, so that a change of the current directory before closing does not
    // move the file.
    if (!dos::FullPath(file, &full)) {
      RemoveObject(hdc);
      return 0;
    }
    dc->meta->file = full;
  }
  return hdc;
}

HMETAFILE CloseMetaFileImpl(HDC hdc) {
  MetaRecorder* m = RecorderOf(hdc);
  if (!m) return 0;
  bool disk = !m->file.empty();
  // Type 2 marks a metafile on disk and 1 one in memory. This and the write come before
  // RemoveObject because m belongs to the DC.
  std::vector<BYTE> bytes = Finish(*m, disk ? 2 : 1);
  if (disk && !WriteDosFile(m->file, bytes)) {
    // The DC goes away even when writing fails, and the recording with it.
    RemoveObject(hdc);
    return 0;
  }
  RemoveObject(hdc);
  return NewMetaFile(std::move(bytes));
}

BOOL DeleteMetaFileImpl(HMETAFILE h) {
  if (!Find<MetaFileObj>(h, ObjectType::MetaFile)) return FALSE;
  RemoveObject(h);
  return TRUE;
}

HMETAFILE CopyMetaFileImpl(HMETAFILE h, LPCSTR file) {
  auto* mf = Find<MetaFileObj>(h, ObjectType::MetaFile);
  if (!mf) return 0;
  std::vector<BYTE> bytes = mf->bytes;
  if (file) {
    std::string full;
    // The first byte is the low byte of mtType, so the copy carries the type of the place it goes
    // to. The source object stays unchanged.
    bytes[0] = 2;
    if (!dos::FullPath(file, &full) || !WriteDosFile(full, bytes)) return 0;
  } else {
    bytes[0] = 1;
  }
  return NewMetaFile(std::move(bytes));
}

HMETAFILE GetMetaFileImpl(LPCSTR file) {
  std::string host;
  if (!file || !dos::HostPath(file, &host)) return 0;
  std::ifstream f(host, std::ios::binary);
  if (!f) return 0;
  std::vector<BYTE> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (!ValidMetafile(bytes)) return 0;
  return NewMetaFile(std::move(bytes));
}

HGLOBAL GetMetaFileBitsImpl(HMETAFILE h) {
  auto* mf = Find<MetaFileObj>(h, ObjectType::MetaFile);
  if (!mf) return 0;
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, DWORD(mf->bytes.size()));
  if (!mem) return 0;
  void* p = GlobalLock(mem);
  std::memcpy(p, mf->bytes.data(), mf->bytes.size());
  GlobalUnlock(mem);
  // The bits now belong to the caller's memory block and the metafile handle is no longer valid.
  // The failures above leave the handle as it was.
  RemoveObject(h);
  return mem;
}

HMETAFILE SetMetaFileBitsImpl(HGLOBAL mem) {
  const BYTE* p = static_cast<const BYTE*>(GlobalLock(mem));
  if (!p) return 0;
  std::vector<BYTE> bytes(p, p + GlobalSize(mem));
  GlobalUnlock(mem);
  if (!ValidMetafile(bytes)) return 0;
  METAHEADER h;
  std::memcpy(&h, bytes.data(), kHeaderBytes);
  // A global block can be larger than the size asked for, so bytes past mtSize are dropped.
  if (size_t(h.mtSize) * 2 <= bytes.size()) bytes.resize(size_t(h.mtSize) * 2);
  // Freed on success only; after a failure the caller still owns the block.
  GlobalFree(mem);
  return NewMetaFile(std::move(bytes));
}

BOOL EnumMetaFileImpl(HDC hdc, HMETAFILE h, MFENUMPROC proc, LPARAM data) {
  auto* mf = Find<MetaFileObj>(h, ObjectType::MetaFile);
  if (!mf || !proc) return FALSE;
  std::vector<BYTE> bytes = mf->bytes;  // the callback may delete the metafile
  METAHEADER head;
  std::memcpy(&head, bytes.data(), kHeaderBytes);
  UINT n = head.mtNoObjects;
  // At least one entry, because an empty vector may give a null pointer, and
  // PlayMetaFileRecordImpl ignores a record when its table is null.
  std::vector<HGDIOBJ> table(n ? n : 1, 0);
  auto* handles = reinterpret_cast<LPHANDLETABLE>(table.data());
  BOOL result = TRUE;
  size_t at = size_t(head.mtHeaderSize) * 2;
  while (at + 6 <= bytes.size()) {
    auto* rec = reinterpret_cast<LPMETARECORD>(bytes.data() + at);
    DWORD size = rec->rdSize;
    // A size below 3 could not move the walk past its own record head. A bad size or one beyond
    // the data ends the walk just as the closing record does, and the result stays TRUE.
    if (size < 3 || at + size_t(size) * 2 > bytes.size() || rec->rdFunction == 0) break;
    if (!proc(hdc, handles, rec, int(n), data)) {
      result = FALSE;
      break;
    }
    at += size_t(size) * 2;
  }
  // Deletes what the records created and did not delete themselves. META_DELETEOBJECT clears its
  // entry, so nothing is deleted twice.
  for (HGDIOBJ o : table)
    if (o) DeleteObject(o);
  return result;
}

namespace {
int PlayOne(HDC hdc, LPHANDLETABLE t, LPMETARECORD r, int n, LPARAM) {
  ::PlayMetaFileRecord(hdc, t, r, UINT(n));
  // Playback goes on to the next record whatever this one did.
  return 1;
}
}  // namespace

BOOL PlayMetaFileImpl(HDC hdc, HMETAFILE h) {
  if (!FindDc(hdc) || !Find<MetaFileObj>(h, ObjectType::MetaFile)) return FALSE;
  // Keeps the mapping mode, colours and selections set by the records from staying behind in the
  // caller's DC.
  int saved = ::SaveDC(hdc);
  BOOL ok = ::EnumMetaFile(hdc, h, MFENUMPROC(&PlayOne), 0);
  ::RestoreDC(hdc, saved);
  return ok;
}

// Undoes the recording of one call: parameters are read from the end, since the last argument lies
// in w[0], and the public GDI function is called. Played into another metafile DC, the call is
// therefore recorded again.
void PlayMetaFileRecordImpl(HDC hdc, LPHANDLETABLE t, LPMETARECORD r, UINT n) {
  if (!r || !t) return;
  const WORD* w = r->rdParm;
  auto color = [&](int i) { return COLORREF(MAKELONG(w[i], w[i + 1])); };
  // An index outside the table gives 0, as an empty entry does.
  auto handle = [&](int i) -> HGDIOBJ { return UINT(w[i]) < n ? t->objectHandle[w[i]] : HGDIOBJ(0); };
  size_t paramBytes = r->rdSize >= 3 ? (size_t(r->rdSize) - 3) * 2 : 0;
  switch (r->rdFunction) {
    case META_SETBKCOLOR: ::SetBkColor(hdc, color(0)); break;
    case META_SETTEXTCOLOR: ::SetTextColor(hdc, color(0)); break;
    case META_SETBKMODE: ::SetBkMode(hdc, P(r, 0)); break;
    case META_SETMAPMODE: ::SetMapMode(hdc, P(r, 0)); break;
    case META_SETROP2: ::SetROP2(hdc, P(r, 0)); break;
    case META_SETRELABS: ::SetRelAbs(hdc, P(r, 0)); break;
    case META_SETPOLYFILLMODE: ::SetPolyFillMode(hdc, P(r, 0)); break;
    case META_SETSTRETCHBLTMODE: ::SetStretchBltMode(hdc, P(r, 0)); break;
    case META_SETTEXTCHAREXTRA: ::SetTextCharacterExtra(hdc, P(r, 0)); break;
    case META_SETTEXTALIGN: ::SetTextAlign(hdc, w[0]); break;
    case META_SETTEXTJUSTIFICATION: ::SetTextJustification(hdc, P(r, 1), P(r, 0)); break;
    case META_SETMAPPERFLAGS: ::SetMapperFlags(hdc, color(0)); break;
    case META_SETWINDOWORG: ::SetWindowOrg(hdc, P(r, 1), P(r, 0)); break;
    case META_SETWINDOWEXT: ::SetWindowExt(hdc, P(r, 1), P(r, 0)); break;
    case META_SETVIEWPORTORG: ::SetViewportOrg(hdc, P(r, 1), P(r, 0)); break;
    case META_SETVIEWPORTEXT: ::SetViewportExt(hdc, P(r, 1), P(r, 0)); break;
    case META_OFFSETWINDOWORG: ::OffsetWindowOrg(hdc, P(r, 1), P(r, 0)); break;
    case META_OFFSETVIEWPORTORG: ::OffsetViewportOrg(hdc, P(r, 1), P(r, 0)); break;
    case META_SCALEWINDOWEXT: ::ScaleWindowExt(hdc, P(r, 3), P(r, 2), P(r, 1), P(r, 0)); break;
    case META_SCALEVIEWPORTEXT: ::ScaleViewportExt(hdc, P(r, 3), P(r, 2), P(r, 1), P(r, 0)); break;
    case META_LINETO: ::LineTo(hdc, P(r, 1), P(r, 0)); break;
    case META_MOVETO: ::MoveTo(hdc, P(r, 1), P(r, 0)); break;
    case META_EXCLUDECLIPRECT: ::ExcludeClipRect(hdc, P(r, 3), P(r, 2), P(r, 1), P(r, 0)); break;
    case META_INTERSECTCLIPRECT: ::IntersectClipRect(hdc, P(r, 3), P(r, 2), P(r, 1), P(r, 0)); break;
    case META_OFFSETCLIPRGN: ::OffsetClipRgn(hdc, P(r, 1), P(r, 0)); break;
    case META_ARC: ::Arc(hdc, P(r, 7), P(r, 6), P(r, 5), P(r, 4), P(r, 3), P(r, 2), P(r, 1), P(r, 0)); break;
    case META_CHORD: ::Chord(hdc, P(r, 7), P(r, 6), P(r, 5), P(r, 4), P(r, 3), P(r, 2), P(r, 1), P(r, 0)); break;
    case META_PIE: ::Pie(hdc, P(r, 7), P(r, 6), P(r, 5), P(r, 4), P(r, 3), P(r, 2), P(r, 1), P(r, 0)); break;
    case META_ELLIPSE: ::Ellipse(hdc, P(r, 3), P(r, 2), P(r, 1), P(r, 0)); break;
    case META_RECTANGLE: ::Rectangle(hdc, P(r, 3), P(r, 2), P(r, 1), P(r, 0)); break;
    case META_ROUNDRECT: ::RoundRect(hdc, P(r, 5), P(r, 4), P(r, 3), P(r, 2), P(r, 1), P(r, 0)); break;
    // The raster operation fills w[0] and w[1]; height, width, y and x follow in that order.
    case META_PATBLT: ::PatBlt(hdc, P(r, 5), P(r, 4), P(r, 3), P(r, 2), color(0)); break;
    case META_SAVEDC: ::SaveDC(hdc); break;
    case META_RESTOREDC: ::RestoreDC(hdc, P(r, 0)); break;
    case META_SETPIXEL: ::SetPixel(hdc, P(r, 3), P(r, 2), color(0)); break;
    case META_FLOODFILL: ::FloodFill(hdc, P(r, 3), P(r, 2), color(0)); break;
    case META_EXTFLOODFILL: ::ExtFloodFill(hdc, P(r, 4), P(r, 3), color(1), w[0]); break;
    case META_TEXTOUT: {
      int count = P(r, 0);
      // The 6 bytes are the count, y and x. An odd count needs no extra term, because paramBytes
      // is even: 5 characters ask for 11 bytes and so get 12.
      if (count < 0 || size_t(count) + 6 > paramBytes) break;
      const char* text = reinterpret_cast<const char*>(&w[1]);
      // The text is padded to whole words. With 5 characters it fills w[1] to w[3], which puts y
      // in w[4] and x in w[5].
      int at = 1 + (count + 1) / 2;
      ::TextOut(hdc, P(r, at + 1), P(r, at), text, count);
      break;
    }
    case META_EXTTEXTOUT: {
      int16_t y = P(r, 0), x = P(r, 1), count = P(r, 2);
      UINT opts = w[3];
      int at = 4;
      RECT rc{};
      const RECT* prc = nullptr;
      // The rectangle is present only when one of these options is set; otherwise the text starts
      // right at w[4].
      if (opts & (ETO_OPAQUE | ETO_CLIPPED)) {
        std::memcpy(&rc, &w[at], sizeof rc);
        prc = &rc;
        at += 4;
      }
      if (count < 0 || size_t(at) * 2 + size_t(count) > paramBytes) break;
      const char* text = reinterpret_cast<const char*>(&w[at]);
      at += (count + 1) / 2;
      std::vector<int> dx;
      // The widths are optional. Three characters without a rectangle put them in w[6] to w[8], so
      // they are read if there are at least 18 bytes; otherwise ExtTextOut gets null and uses the
      // font's own spacing.
      if (size_t(at + count) * 2 <= paramBytes)
        for (int i = 0; i < count; ++i) dx.push_back(P(r, at + i));
      ::ExtTextOut(hdc, x, y, opts, prc, text, UINT(count), dx.empty() ? nullptr : dx.data());
      break;
    }
    case META_POLYGON:
    case META_POLYLINE: {
      int count = P(r, 0);
      if (count < 0 || size_t(count) * 4 + 2 > paramBytes) break;
      const auto* pts = reinterpret_cast<const POINT*>(&w[1]);
      if (r->rdFunction == META_POLYGON)
        ::Polygon(hdc, pts, count);
      else
        ::Polyline(hdc, pts, count);
      break;
    }
    case META_POLYPOLYGON: {
      int polys = P(r, 0);
      if (polys <= 0 || size_t(polys) * 2 + 2 > paramBytes) break;
      std::vector<int> counts;
      size_t total = 0;
      for (int i = 0; i < polys; ++i) {
        counts.push_back(P(r, 1 + i));
        total += size_t(std::max(0, counts.back()));
      }
      // Two polygons of 3 and 4 points need 2 + 4 + 28 = 34 bytes, and their points start at w[3].
      if (2 + size_t(polys) * 2 + total * 4 > paramBytes) break;
      ::PolyPolygon(hdc, reinterpret_cast<const POINT*>(&w[1 + polys]), counts.data(), polys);
      break;
    }
    case META_SELECTOBJECT: {
      HGDIOBJ o = handle(0);
      // An empty entry leaves the current selection alone.
      if (o) ::SelectObject(hdc, o);
      break;
    }
    // Here 0 is passed on, since SelectClipRgn takes it as a request to remove the clip region.
    case META_SELECTCLIPREGION: ::SelectClipRgn(hdc, handle(0)); break;
    case META_SELECTPALETTE:
      if (HGDIOBJ o = handle(0)) ::SelectPalette(hdc, o, FALSE);
      break;
    case META_REALIZEPALETTE: ::RealizePalette(hdc); break;
    case META_DELETEOBJECT:
      if (UINT(w[0]) < n && t->objectHandle[w[0]]) {
        ::DeleteObject(t->objectHandle[w[0]]);
        // Clearing the entry lets the next create record reuse it.
        t->objectHandle[w[0]] = 0;
      }
      break;
    case META_CREATEPENINDIRECT: {
      LOGPEN lp;
      if (paramBytes < sizeof lp) break;
      std::memcpy(&lp, w, sizeof lp);
      Store(t, n, ::CreatePenIndirect(&lp));
      break;
    }
    case META_CREATEBRUSHINDIRECT: {
      LOGBRUSH lb;
      if (paramBytes < sizeof lb) break;
      std::memcpy(&lb, w, sizeof lb);
      Store(t, n, ::CreateBrushIndirect(&lb));
      break;
    }
    case META_CREATEFONTINDIRECT: {
      LOGFONT lf{};
      // A shorter record is accepted; the fields it lacks stay zero.
      std::memcpy(&lf, w, std::min(paramBytes, sizeof lf));
      // The name comes from the record and may fill the whole field, so its end is set here.
      lf.lfFaceName[LF_FACESIZE - 1] = 0;
      Store(t, n, ::CreateFontIndirect(&lf));
      break;
    }
    case META_DIBCREATEPATTERNBRUSH: {
      if (paramBytes < 4 + sizeof(BITMAPINFOHEADER)) break;
      HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, DWORD(paramBytes - 4));
      if (!mem) break;
      std::memcpy(GlobalLock(mem), &w[2], paramBytes - 4);
      GlobalUnlock(mem);
      Store(t, n, ::CreateDIBPatternBrush(mem, w[1]));
      // The block only carries the DIB into the call; the brush keeps its packed DIB in
      // BrushObj::dib.
      GlobalFree(mem);
      break;
    }
    case META_CREATEPALETTE: {
      WORD count = w[1];
      // Version and count take 4 bytes and each entry 4 more, so 16 entries need 68.
      if (paramBytes < 4 + size_t(count) * 4 || count == 0) break;
      std::vector<BYTE> lp(4 + size_t(count) * 4);
      std::memcpy(lp.data(), w, lp.size());
      Store(t, n, ::CreatePalette(reinterpret_cast<const LOGPALETTE*>(lp.data())));
      break;
    }
    case META_CREATEREGION: {
      // Made empty first, to get a handle whose region can then be replaced by the recorded one.
      HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
      if (RgnObj* o = Find<RgnObj>(rgn, ObjectType::Region))
        o->rgn = RegionFromBytes(reinterpret_cast<const BYTE*>(w), paramBytes);
      Store(t, n, rgn);
      break;
    }
    // Reversed like other parameters: the region is the first argument and lies in w[1], the brush
    // in w[0].
    case META_FILLREGION: ::FillRgn(hdc, handle(1), handle(0)); break;
    case META_FRAMEREGION: ::FrameRgn(hdc, handle(3), handle(2), P(r, 1), P(r, 0)); break;
    case META_INVERTREGION: ::InvertRgn(hdc, handle(0)); break;
    case META_PAINTREGION: ::PaintRgn(hdc, handle(0)); break;
    default: break;
  }
}

}  // namespace win16::gdi

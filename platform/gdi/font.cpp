// Fonts: the font mapper from LOGFONT to a FreeType face, rendered without
// anti-aliasing, and the fixed System font.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sys/stat.h>

#include "gdi_internal.h"
#include "win16/charset.h"

namespace win16::gdi {
namespace {

// Turns a requested LOGFONT into a sized FreeType face with Windows-style text metrics, and hands
// out one-bit glyphs from it. CreateFontImpl and CreateFontIndirectImpl only store the request;
// the work starts when FontOfDc scales it for a device context and calls Realize. Results are kept
// at three levels: a list in each font object, a process-wide map keyed by the request, and a
// glyph map in each realized font. If no font file can be opened, the metrics still come out
// usable from built-in numbers.
enum class Family { Sans, Serif, Mono };

struct FaceName {
  const char* name;  // upper case
  Family family;
};

// The standard faces of Windows 3.0 and 3.1 and where they go.
const FaceName kFaces[] = {
    {"ARIAL", Family::Sans},          {"HELV", Family::Sans},         {"MS SANS SERIF", Family::Sans},
    {"SMALL FONTS", Family::Sans},    {"SYSTEM", Family::Sans},       {"SYMBOL", Family::Serif},
    {"WINGDINGS", Family::Sans},      {"FENCES", Family::Sans},       {"MT EXTRA", Family::Serif},
    {"TIMES NEW ROMAN", Family::Serif}, {"TMS RMN", Family::Serif},   {"MS SERIF", Family::Serif},
    {"ROMAN", Family::Serif},         {"SCRIPT", Family::Serif},      {"COURIER NEW", Family::Mono},
    {"COURIER", Family::Mono},        {"MODERN", Family::Mono},       {"TERMINAL", Family::Mono},
    {"MS LINEDRAW", Family::Mono},    {"FIXEDSYS", Family::Mono},
};

// Searched in this order; the first directory that has the file wins.
const char* const kFontDirs[] = {"/usr/share/fonts/truetype/liberation/", "/usr/share/fonts/truetype/liberation2/"};

std::string FontFile(Family f, bool bold, bool italic) {
  const char* base = f == Family::Sans ? "LiberationSans" : f == Family::Serif ? "LiberationSerif" : "LiberationMono";
  const char* style = bold && italic ? "BoldItalic" : bold ? "Bold" : italic ? "Italic" : "Regular";
  for (const char* dir : kFontDirs) {
    std::string p = std::string(dir) + base + "-" + style + ".ttf";
    struct stat st;
    if (stat(p.c_str(), &st) == 0) return p;
  }
  // An empty path makes Realize skip FT_New_Face and go on without a face.
  return {};
}

FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

// Windows-1252 code points.
const std::array<uint32_t, 256>& Unicode() {
  // Each byte is converted to UTF-8 and decoded back into a code point. Byte 0x80 becomes E2 82
  // AC, which gives 0x2000 | 0x80 | 0x2C = 0x20AC, the euro sign.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
      std::string u = charset::AnsiToUtf8(std::string(1, char(c)));
      const auto* b = reinterpret_cast<const unsigned char*>(u.data());
      uint32_t cp = c;
      if (u.size() == 2) cp = ((b[0] & 0x1Fu) << 6) | (b[1] & 0x3Fu);
      if (u.size() == 3) cp = ((b[0] & 0x0Fu) << 12) | ((b[1] & 0x3Fu) << 6) | (b[2] & 0x3Fu);
      t[size_t(c)] = cp;
    }
    return t;
  }();
  return table;
}

// One face at one pixel size. Glyphs are rendered on first use and kept per character and
// escapement.
struct FtFont : RealFont {
  FT_Face ft = nullptr;
  std::map<std::pair<int, int>, GlyphBits> cache;

  ~FtFont() override {
    if (ft) FT_Done_Face(ft);
  }

  const GlyphBits& Glyph(BYTE c, int escapement) override {
    auto key = std::make_pair(int(c), escapement);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    GlyphBits g;
    if (ft) {
      if (escapement) {
        // Escapement is in tenths of a degree, so 900 gives pi/2. The matrix is 16.16 fixed point,
        // where 65536 stands for 1, and turns counter-clockwise.
        double a = escapement * 3.14159265358979323846 / 1800.0;
        FT_Matrix m{FT_Fixed(std::lround(std::cos(a) * 65536)), FT_Fixed(std::lround(-std::sin(a) * 65536)),
                    FT_Fixed(std::lround(std::sin(a) * 65536)), FT_Fixed(std::lround(std::cos(a) * 65536))};
        FT_Set_Transform(ft, &m, nullptr);
      } else {
        // The transform stays set on the face, so upright text must clear what an earlier rotated
        // glyph left behind.
        FT_Set_Transform(ft, nullptr, nullptr);
      }
      if (FT_Load_Char(ft, Unicode()[c], FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) == 0) {
        FT_GlyphSlot s = ft->glyph;
        g.left = s->bitmap_left;
        g.top = s->bitmap_top;
        g.width = int32_t(s->bitmap.width);
        g.rows = int32_t(s->bitmap.rows);
        g.pitch = std::abs(s->bitmap.pitch);
        if (s->bitmap.buffer && s->bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
          g.bits.assign(s->bitmap.buffer, s->bitmap.buffer + size_t(g.pitch) * size_t(g.rows));
        else
          g.width = g.rows = 0;
      }
      g.advance = widths[c];
    }
    // Map nodes do not move on insertion, so references returned earlier remain valid.
    return cache.emplace(key, std::move(g)).first->second;
  }
};

struct FontCache {
  std::map<std::string, std::shared_ptr<RealFont>> byKey;
};

FontCache& Cache() {
  // Never deleted, so the cached fonts take no part in static destruction at exit.
  static FontCache* c = new FontCache;
  return *c;
}

// A listed face name decides the family by itself; otherwise the pitch and family bits do. Fixed
// pitch is tested first, so FIXED_PITCH with FF_ROMAN gives Mono.
Family FamilyOf(const LOGFONT& lf, bool* known) {
  std::string face = charset::AnsiUpperString(std::string(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE)));
  for (const FaceName& f : kFaces)
    if (face == f.name) {
      *known = true;
      return f.family;
    }
  *known = false;
  int fam = lf.lfPitchAndFamily & 0xF0;
  if ((lf.lfPitchAndFamily & 3) == FIXED_PITCH || fam == FF_MODERN) return Family::Mono;
  if (fam == FF_ROMAN) return Family::Serif;
  return Family::Sans;
}

const char* DefaultFace(Family f) {
  return f == Family::Sans ? "Arial" : f == Family::Serif ? "Times New Roman" : "Courier New";
}

std::shared_ptr<RealFont> Realize(const LOGFONT& lf, int32_t height, int32_t width) {
  bool known = false;
  Family fam = FamilyOf(lf, &known);
  bool system = charset::AnsiUpperString(lf.lfFaceName) == "SYSTEM";
  bool bold = lf.lfWeight >= FW_SEMIBOLD || system;
  bool italic = lf.lfItalic != 0;
  char key[160];
  // An unlisted face leaves its name out of the key, so unknown names of the same family and style
  // share one font. A listed name is kept because the font reports it back.
  std::snprintf(key, sizeof key, "%d|%d|%d|%d|%d|%d|%d|%d|%s", int(fam), bold, italic, height, width, lf.lfUnderline,
                lf.lfStrikeOut, system, known ? lf.lfFaceName : "");
  std::string k = charset::AnsiUpperString(key);
  auto it = Cache().byKey.find(k);
  if (it != Cache().byKey.end()) return it->second;

  auto f = std::make_shared<FtFont>();
  std::string file = FontFile(fam, bold, italic);
  if (Library() && !file.empty() && FT_New_Face(Library(), file.c_str(), 0, &f->ft) != 0) f->ft = nullptr;
  TEXTMETRIC& tm = f->tm;
  int upem = f->ft ? f->ft->units_per_EM : 2048;
  int winAsc = 1854, winDesc = 434, avg = 904;
  if (f->ft) {
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f->ft, FT_SFNT_OS2))) {
      winAsc = os2->usWinAscent;
      winDesc = os2->usWinDescent;
      avg = os2->xAvgCharWidth;
    }
  }
  int ppem;
  if (system) {
    ppem = 13;
  } else if (height > 0) {
    // A positive height is the whole cell, ascent plus descent. With the fallback numbers, 16
    // gives 16 * 2048 / 2288 = 14.3, so 14 pixels per em; ascent 13 and descent 3 then add up to
    // 16 again.
    ppem = int(std::lround(double(height) * upem / (winAsc + winDesc)));
  } else if (height < 0) {
    // A negative height is the em size itself, without internal leading.
    ppem = -height;
  } else {
    ppem = int(std::lround(16.0 * upem / (winAsc + winDesc)));
  }
  ppem = std::clamp(ppem, 1, 1000);
  int xppem = ppem;
  // The width asks for an average character width, so it is scaled through avg: 7 * 2048 / 904
  // rounds to 16 horizontally. Zero keeps the natural proportions.
  if (width > 0 && !system) xppem = std::clamp(int(std::lround(double(width) * upem / avg)), 1, 2000);
  if (f->ft) FT_Set_Pixel_Sizes(f->ft, FT_UInt(xppem), FT_UInt(ppem));
  if (system) {
    // Fixed metrics, so that dialog units and layouts never move.
    tm.tmHeight = 16;
    tm.tmAscent = 13;
    tm.tmDescent = 3;
    tm.tmInternalLeading = 3;
    tm.tmExternalLeading = 0;
    tm.tmAveCharWidth = 7;
  } else {
    tm.tmAscent = int16_t(std::lround(double(winAsc) * ppem / upem));
    tm.tmDescent = int16_t(std::lround(double(winDesc) * ppem / upem));
    tm.tmHeight = int16_t(tm.tmAscent + tm.tmDescent);
    tm.tmInternalLeading = int16_t(std::max(0, tm.tmHeight - ppem));
    tm.tmExternalLeading = 0;
    tm.tmAveCharWidth = int16_t(std::max(1L, std::lround(double(avg) * xppem / upem)));
  }
  int16_t maxw = 0;
  for (int c = 0; c < 256; ++c) {
    int32_t adv = 0;
    if (f->ft && FT_Load_Char(f->ft, Unicode()[size_t(c)], FT_LOAD_TARGET_MONO) == 0)
      adv = int32_t((f->ft->glyph->advance.x + 32) >> 6);
    if (c < 32) adv = 0;
    f->widths[size_t(c)] = adv;
    maxw = std::max(maxw, int16_t(adv));
  }
  if (!f->ft) {
    // Without a face, printable characters all take the average width, so text can still be
    // measured.
    for (int c = 32; c < 256; ++c) f->widths[size_t(c)] = tm.tmAveCharWidth;
    maxw = tm.tmAveCharWidth;
  }
  tm.tmMaxCharWidth = maxw;
  tm.tmWeight = int16_t(system ? FW_BOLD : lf.lfWeight ? lf.lfWeight : FW_NORMAL);
  tm.tmItalic = italic;
  tm.tmUnderlined = lf.lfUnderline;
  tm.tmStruckOut = lf.lfStrikeOut;
  tm.tmFirstChar = 32;
  tm.tmLastChar = 255;
  tm.tmDefaultChar = 0x80;
  tm.tmBreakChar = 32;
  bool fixed = fam == Family::Mono;
  int family = system ? FF_SWISS : fam == Family::Sans ? FF_SWISS : fam == Family::Serif ? FF_ROMAN : FF_MODERN;
  // The low bit is inverted from what its name in Windows suggests: set means variable pitch.
  tm.tmPitchAndFamily = BYTE((fixed ? 0 : 1) | family);
  tm.tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : lf.lfCharSet;
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  f->face = known ? std::string(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE)) : DefaultFace(fam);
  Cache().byKey.emplace(k, f);
  return f;
}

}  // namespace

LOGFONT SystemLogFont() {
  LOGFONT lf{};
  lf.lfHeight = 16;
  lf.lfWidth = 7;
  lf.lfWeight = FW_BOLD;
  lf.lfCharSet = ANSI_CHARSET;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  std::strcpy(lf.lfFaceName, "System");
  return lf;
}

// Falls back to the stock System font when the selected handle no longer finds a font. The
// returned reference is owned by the caches, not by the caller.
RealFont& FontOfDc(DcObj& dc) {
  FontObj* f = Find<FontObj>(dc.s.font, ObjectType::Font);
  if (!f) f = Find<FontObj>(Stock(SYSTEM_FONT), ObjectType::Font);
  int32_t h = ScaleY(dc.s, f->lf.lfHeight);
  // A mapping mode with a flipped y axis can turn -16 into 16; this restores the sign, since
  // Realize reads it as a choice of meaning.
  if ((f->lf.lfHeight < 0) != (h < 0)) h = -h;  // the sign says cell or character height
  int32_t w = std::abs(ScaleX(dc.s, f->lf.lfWidth));
  int key = int(h) * 65536 + int(w);
  for (auto& [k, r] : f->realized)
    if (k == key) return *r;
  auto r = Realize(f->lf, h, w);
  f->realized.emplace_back(key, r);
  return *r;
}

void ResetFonts() {}

HFONT CreateFontIndirectImpl(const LOGFONT* lf) {
  if (!lf) return 0;
  auto f = std::make_unique<FontObj>();
  f->type = ObjectType::Font;
  f->lf = *lf;
  // Realize reads the name as a C string, so a caller's name that fills the whole array is cut to
  // fit the terminator.
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return AddObject(std::move(f));
}

HFONT CreateFontImpl(int height, int width, int esc, int orient, int weight, BYTE italic, BYTE underline,
                     BYTE strike, BYTE charset, BYTE outp, BYTE clipp, BYTE quality, BYTE pitch, LPCSTR face) {
  LOGFONT lf{};
  // LOGFONT fields are 16 bits wide, so 65520 passed as an int arrives as -16.
  lf.lfHeight = int16_t(height);
  lf.lfWidth = int16_t(width);
  lf.lfEscapement = int16_t(esc);
  lf.lfOrientation = int16_t(orient);
  lf.lfWeight = int16_t(weight);
  lf.lfItalic = italic;
  lf.lfUnderline = underline;
  lf.lfStrikeOut = strike;
  lf.lfCharSet = charset;
  lf.lfOutPrecision = outp;
  lf.lfClipPrecision = clipp;
  lf.lfQuality = quality;
  lf.lfPitchAndFamily = pitch;
  // Copies one byte less than the array holds; the zeroed struct supplies the terminator. A null
  // face leaves the choice to the pitch and family bits.
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectImpl(&lf);
}

}  // namespace win16::gdi

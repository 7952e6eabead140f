// EnumFontFamilies: the faces the display offers. Scalable faces are
// listed once per style, raster faces once per size they come in.
#include <cstring>
#include <vector>

#include "gdi_internal.h"
#include "win16/charset.h"

namespace win16::gdi {
namespace {

// Answers a font enumeration request from a fixed table of faces, calling the caller's callback
// once for each entry it offers. EnumFontFamiliesImpl walks Faces() in table order, picks heights
// and styles by the kind of face, and passes them to Report. Report fills the structures for the
// callback, and measures the font by selecting it into the caller's DC for a moment. A zero from
// the callback travels back through Report and ends the walk.
struct DisplayFace {
  const char* name;
  int type;  // RASTER_FONTTYPE, TRUETYPE_FONTTYPE or 0 for a vector face
  BYTE charSet;
  BYTE pitchAndFamily;
  std::vector<int> points;  // the sizes of a raster face
};

// Built once, on the first call. Faces other than raster ones must keep points empty, because the
// enumeration without a family name takes an empty list to mean scalable.
const std::vector<DisplayFace>& Faces() {
  static const std::vector<DisplayFace> faces = {
      {"Arial", TRUETYPE_FONTTYPE, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, {}},
      {"Courier", RASTER_FONTTYPE, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, {10, 12, 15}},
      {"Courier New", TRUETYPE_FONTTYPE, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, {}},
      {"Modern", 0, OEM_CHARSET, VARIABLE_PITCH | FF_MODERN, {}},
      {"MS Sans Serif", RASTER_FONTTYPE, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, {8, 10, 12, 14, 18, 24}},
      {"MS Serif", RASTER_FONTTYPE, ANSI_CHARSET, VARIABLE_PITCH | FF_ROMAN, {6, 7, 8, 10, 12, 14, 18, 24}},
      {"Roman", 0, OEM_CHARSET, VARIABLE_PITCH | FF_ROMAN, {}},
      {"Script", 0, OEM_CHARSET, VARIABLE_PITCH | FF_SCRIPT, {}},
      {"Small Fonts", RASTER_FONTTYPE, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, {2, 3, 4, 5, 6, 7}},
      {"Symbol", TRUETYPE_FONTTYPE, SYMBOL_CHARSET, VARIABLE_PITCH | FF_DECORATIVE, {}},
      {"System", RASTER_FONTTYPE, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, {10}},
      {"Times New Roman", TRUETYPE_FONTTYPE, ANSI_CHARSET, VARIABLE_PITCH | FF_ROMAN, {}},
      {"Wingdings", TRUETYPE_FONTTYPE, SYMBOL_CHARSET, VARIABLE_PITCH | FF_DECORATIVE, {}},
  };
  return faces;
}

struct Style {
  const char* name;
  int weight;
  bool italic;
  DWORD flags;
};
// Regular has to stay first: raster and vector faces, and the listing without a family name, use
// kStyles[0].
const Style kStyles[] = {
    {"Regular", FW_NORMAL, false, NTM_REGULAR},
    {"Bold", FW_BOLD, false, NTM_BOLD},
    {"Italic", FW_NORMAL, true, NTM_ITALIC},
    {"Bold Italic", FW_BOLD, true, NTM_BOLD | NTM_ITALIC},
};

int Report(HDC hdc, const DisplayFace& face, int height, const Style& style, FONTENUMPROC proc,
           LPARAM data) {
  // Zeroed so that the strncpy calls below, which copy at most size - 1 characters, leave a
  // terminated string.
  ENUMLOGFONT elf{};
  LOGFONT& lf = elf.elfLogFont;
  lf.lfHeight = static_cast<int16_t>(height);
  lf.lfWeight = static_cast<int16_t>(style.weight);
  lf.lfItalic = style.italic ? 1 : 0;
  lf.lfCharSet = face.charSet;
  lf.lfPitchAndFamily = face.pitchAndFamily;
  std::strncpy(lf.lfFaceName, face.name, LF_FACESIZE - 1);
  std::string full = face.name;
  // Regular adds nothing to the full name: "Arial" stays "Arial", while its bold style becomes
  // "Arial Bold".
  if (style.weight != FW_NORMAL || style.italic) full += std::string(" ") + style.name;
  std::strncpy(elf.elfFullName, full.c_str(), LF_FULLFACESIZE - 1);
  std::strncpy(elf.elfStyle, style.name, LF_FACESIZE - 1);

  NEWTEXTMETRIC ntm{};
  HFONT font = CreateFontIndirect(&lf);
  HGDIOBJ old = SelectObject(hdc, font);
  GetTextMetrics(hdc, &ntm.tm);
  // The old font goes back first, so that the new one is no longer selected when it is deleted.
  SelectObject(hdc, old);
  DeleteObject(font);
  ntm.tm.tmCharSet = face.charSet;
  ntm.tm.tmPitchAndFamily = face.pitchAndFamily;
  ntm.ntmFlags = style.flags;
  ntm.ntmSizeEM = face.type == TRUETYPE_FONTTYPE ? 2048 : 0;
  ntm.ntmCellHeight = static_cast<UINT>(ntm.tm.tmHeight);
  ntm.ntmAvgWidth = static_cast<UINT>(ntm.tm.tmAveCharWidth);
  return proc(&elf, &ntm, face.type, data);
}

}  // namespace

int EnumFontFamiliesImpl(HDC hdc, LPCSTR family, FONTENUMPROC proc, LPARAM data) {
  if (!proc) return 0;
  int result = 1;
  const int dpi = GetDeviceCaps(hdc, LOGPIXELSY);
  std::string wanted = family ? charset::AnsiUpperString(family) : std::string();
  for (const DisplayFace& face : Faces()) {
    if (family && charset::AnsiUpperString(face.name) != wanted) continue;
    if (!family) {
      // A negative height asks for a character height, not a cell height. At 96 dpi MS Sans Serif
      // gives its first size, 8 points, as -11, and Arial gives 12 points as -16.
      int height = face.points.empty() ? -MulDiv(12, dpi, 72) : -MulDiv(face.points.front(), dpi, 72);
      result = Report(hdc, face, height, kStyles[0], proc, data);
    } else if (face.type == RASTER_FONTTYPE) {
      for (int p : face.points) {
        result = Report(hdc, face, -MulDiv(p, dpi, 72), kStyles[0], proc, data);
        if (!result) return 0;
      }
    } else if (face.type == TRUETYPE_FONTTYPE) {
      for (const Style& s : kStyles) {
        result = Report(hdc, face, -MulDiv(12, dpi, 72), s, proc, data);
        if (!result) return 0;
      }
    } else {
      result = Report(hdc, face, -MulDiv(12, dpi, 72), kStyles[0], proc, data);
    }
    if (!result) return 0;
  }
  // The last callback's value, or 1 when no face matched the name.
  return result;
}

}  // namespace win16::gdi

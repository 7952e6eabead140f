// GDI: device contexts, drawing objects, drawing, regions, palettes, DIBs
// and metafiles, with the Win16 names, constants and structure layouts.
#pragma once

#include "proc.h"
#include "types.h"

// ---- Structures ------------------------------------------------------------
#pragma pack(push, 2)

struct LOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;
  COLORREF lopnColor;
};
typedef LOGPEN* LPLOGPEN;

// The 2-byte packing in force here puts lbColor at offset 2 and makes the size 2 + 4 + 2 = 8. With
// natural alignment the colour would move to offset 4 and the structure would grow to 12 bytes.
struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  // The meaning depends on lbStyle: an HS_ value for BS_HATCHED, a bitmap handle for BS_PATTERN, a
  // memory handle for BS_DIBPATTERN. Code that copies a LOGBRUSH therefore copies a handle in the
  // last two cases, not the pattern itself.
  int16_t lbHatch;  // hatch style, pattern HBITMAP or packed-DIB HGLOBAL
};
typedef LOGBRUSH* LPLOGBRUSH;

// The count includes the terminating NUL, so a face name has at most 31 characters.
#define LF_FACESIZE 32
struct LOGFONT {
  // The sign matters: a positive height is matched against the whole character cell, a negative
  // one against the cell less its internal leading, and 0 asks for a default size.
  int16_t lfHeight;
  int16_t lfWidth;
  // Angles are in tenths of a degree, so 900 turns the text line by 90 degrees.
  int16_t lfEscapement;
  int16_t lfOrientation;
  int16_t lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  // Two fields share this byte: the pitch in the low two bits and the family in the high four.
  // VARIABLE_PITCH | FF_SWISS gives 2 + 0x20 = 0x22.
  BYTE lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];
};
typedef LOGFONT* LPLOGFONT;

struct BITMAP {
  int16_t bmType;
  int16_t bmWidth;
  int16_t bmHeight;
  // Rows are padded to a 16-bit boundary, unlike DIB rows, which are padded to 32 bits. A
  // monochrome row of 16 pixels takes 2 bytes here but 4 in a DIB; 17 pixels take 4 in both.
  int16_t bmWidthBytes;
  BYTE bmPlanes;
  BYTE bmBitsPixel;
  // It sits at offset 10, after four 16-bit fields and two bytes, which 4-byte alignment would not
  // allow. It holds a number, not a host pointer, so it cannot be dereferenced directly; a host
  // pointer here could also break the 14-byte size.
  DWORD bmBits;  // 32-bit far address (win16::kernel::FarAddressOf), or 0
};
typedef BITMAP* LPBITMAP;

// Blue comes first, while PALETTEENTRY starts with red. Copying colours between a DIB colour table
// and a logical palette must swap the fields one by one; a block copy would exchange red and blue.
struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct RGBTRIPLE {
  BYTE rgbtBlue;
  BYTE rgbtGreen;
  BYTE rgbtRed;
};

struct BITMAPINFOHEADER {
  // Readers use this first field to tell the header kinds apart: 40 means this structure, 12 means
  // BITMAPCOREHEADER. It has to be checked before later fields are read, because their offsets and
  // widths differ.
  DWORD biSize;
  LONG biWidth;
  // With a positive height the rows are stored bottom row first, the reverse of the order used by
  // GetBitmapBits.
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  // Zero means the full table for the bit count, not an empty one: an 8-bit image then has 256
  // entries. Code that computes the table size must handle this case before multiplying.
  DWORD biClrUsed;
  DWORD biClrImportant;
};
typedef BITMAPINFOHEADER* LPBITMAPINFOHEADER;

// The one-element array marks the start of a table of variable length. A 256-colour RGB table
// needs 40 + 256 * 4 = 1064 bytes; with DIB_PAL_COLORS the entries are 16-bit indices, giving 40 +
// 256 * 2 = 552.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
typedef BITMAPINFO* LPBITMAPINFO;

struct BITMAPCOREHEADER {
  DWORD bcSize;
  WORD bcWidth;
  WORD bcHeight;
  WORD bcPlanes;
  WORD bcBitCount;
};
typedef BITMAPCOREHEADER* LPBITMAPCOREHEADER;

// The table starts at offset 12 with 3 bytes an entry, but sizeof is 16, since 15 is rounded up to
// the 2-byte alignment. Size a table from the header, as in 12 + 16 * 3 = 60 for 16 colours, not
// from sizeof this structure.
struct BITMAPCOREINFO {
  BITMAPCOREHEADER bmciHeader;
  RGBTRIPLE bmciColors[1];
};

// Packing keeps bfSize at offset 2 and the total at 14 bytes, so the structure can overlay the
// start of a bitmap file. Natural alignment would make it 16 and shift the fields that follow
// bfType.
struct BITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  // Counted from the start of the file, not from the end of this header. A 16-colour image with a
  // 40-byte header and no gap has its bits at 14 + 40 + 64 = 118.
  DWORD bfOffBits;
};

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};
typedef PALETTEENTRY* LPPALETTEENTRY;

// The entries run on past the declared one, so the block needs 4 + 4 * palNumEntries bytes: 1028
// for 256 colours.
struct LOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};
typedef LOGPALETTE* LPLOGPALETTE;

struct METAFILEPICT {
  int16_t mm;
  int16_t xExt;
  int16_t yExt;
  HMETAFILE hMF;
};
typedef METAFILEPICT* LPMETAFILEPICT;

// The 18 bytes are the 9 words that mtHeaderSize reports. Sizes in this header and in the records
// count 16-bit words, so they must be doubled before being used as byte offsets.
struct METAHEADER {
  WORD mtType;
  WORD mtHeaderSize;  // in words: 9
  WORD mtVersion;
  DWORD mtSize;  // whole metafile, in words
  WORD mtNoObjects;
  DWORD mtMaxRecord;  // largest record, in words
  WORD mtNoParameters;
};

// Parameters begin 6 bytes in, and the next record begins rdSize * 2 bytes after this one. A
// record with two parameter words has rdSize 3 + 2 = 5, or 10 bytes; sizeof is no guide because it
// counts one parameter.
struct METARECORD {
  DWORD rdSize;  // in words, header included
  WORD rdFunction;
  WORD rdParm[1];
};
typedef METARECORD* LPMETARECORD;

// As with the other trailing arrays, the real length comes from elsewhere: the metafile header's
// mtNoObjects says how many slots playback needs.
struct HANDLETABLE {
  HGDIOBJ objectHandle[1];
};
typedef HANDLETABLE* LPHANDLETABLE;

#pragma pack(pop)

#pragma pack(push, 1)
// Byte packing is needed because nine single bytes follow eight 16-bit values, putting tmOverhang
// at the odd offset 25. The total is 16 + 9 + 6 = 31; 2-byte packing would add a gap and give 32.
struct TEXTMETRIC {
  int16_t tmHeight;
  int16_t tmAscent;
  int16_t tmDescent;
  int16_t tmInternalLeading;
  int16_t tmExternalLeading;
  int16_t tmAveCharWidth;
  int16_t tmMaxCharWidth;
  int16_t tmWeight;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  // The lowest bit has the opposite sense to LOGFONT's FIXED_PITCH although both have the value 1:
  // set here, it means a variable-pitch font. The byte must not be compared with the pitch
  // constants below.
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
  int16_t tmOverhang;
  int16_t tmDigitizedAspectX;
  int16_t tmDigitizedAspectY;
};
#pragma pack(pop)
typedef TEXTMETRIC* LPTEXTMETRIC;

// What EnumFontFamilies hands its callback: the font as a LOGFONT with its
// full and style names, and its metrics.
#define LF_FULLFACESIZE 64
// The LOGFONT comes first, so a pointer to this structure also serves as a pointer to its LOGFONT.
// The full name then starts at offset 50 and the style name at 114.
struct ENUMLOGFONT {
  LOGFONT elfLogFont;
  char elfFullName[LF_FULLFACESIZE];
  char elfStyle[LF_FACESIZE];
};
#pragma pack(push, 1)
// The embedded 31-byte metrics leave ntmFlags at an odd offset, so this structure needs byte
// packing too.
struct NEWTEXTMETRIC {
  TEXTMETRIC tm;
  DWORD ntmFlags;
  UINT ntmSizeEM;
  UINT ntmCellHeight;
  UINT ntmAvgWidth;
};
#pragma pack(pop)
#define NTM_REGULAR 0x00000040L
#define NTM_BOLD 0x00000020L
#define NTM_ITALIC 0x00000001L
// These are bits to be tested with &, not values to be compared: a font type may carry more than
// one, and a vector font carries neither the raster nor the TrueType bit.
#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004
// Returns 0 to stop the enumeration.
typedef win16::Proc<int(const ENUMLOGFONT*, const NEWTEXTMETRIC*, int, LPARAM)> FONTENUMPROC;

static_assert(sizeof(LOGPEN) == 10);
static_assert(sizeof(LOGBRUSH) == 8);
static_assert(sizeof(LOGFONT) == 50);
static_assert(sizeof(BITMAP) == 14);
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(BITMAPCOREHEADER) == 12);
static_assert(sizeof(BITMAPFILEHEADER) == 14);
static_assert(sizeof(METAHEADER) == 18);
static_assert(sizeof(TEXTMETRIC) == 31);

// ---- Constants -------------------------------------------------------------
// Stock objects
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
// The numbering skips 9, so code that walks the stock indices has to expect a gap between the pens
// and the fonts.
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16

// Pen styles
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6

// Brush styles and hatches
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_INDEXED 4
#define BS_DIBPATTERN 5
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// Background modes, ROP2, fill and stretch modes
#define TRANSPARENT 1
#define OPAQUE 2
// Each mode less one is a four-bit truth table whose bit number is pen * 2 + destination.
// R2_COPYPEN is 13, and 12 is binary 1100: bits 2 and 3 are set, so the result is 1 just where the
// pen is 1. R2_XORPEN gives 6, binary 0110.
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16
#define ALTERNATE 1
#define WINDING 2
// When shrinking, this mode combines the dropped rows and columns with AND, which preserves black,
// and the next one uses OR, which preserves white. COLORONCOLOR discards them, which suits colour
// images because combining palette indices would produce unrelated colours.
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3

// Ternary raster operations
#define SRCCOPY 0x00CC0020L
// Bits 16 to 23 hold the truth table, indexed by pattern * 4 + source * 2 + destination. Here 0xEE
// is binary 11101110, clear at bits 0 and 4, where source and destination are both 0: an OR. The
// low word is part of the code too, so pass the whole 32-bit value.
#define SRCPAINT 0x00EE0086L
#define SRCAND 0x008800C6L
#define SRCINVERT 0x00660046L
#define SRCERASE 0x00440328L
#define NOTSRCCOPY 0x00330008L
#define NOTSRCERASE 0x001100A6L
#define MERGECOPY 0x00C000CAL
#define MERGEPAINT 0x00BB0226L
// Its table byte 0xF0 does not depend on the source, so it can be used with PatBlt.
#define PATCOPY 0x00F00021L
// Despite the name this one reads a source: 0xFB is clear only at bit 2 (pattern 0, source 1,
// destination 0), which is pattern OR NOT source OR destination.
#define PATPAINT 0x00FB0A09L
#define PATINVERT 0x005A0049L
#define DSTINVERT 0x00550009L
#define BLACKNESS 0x00000042L
#define WHITENESS 0x00FF0062L

// Mapping modes
#define MM_TEXT 1
// From here to MM_TWIPS the units are physical and y grows upward, so visible points below the
// default origin have negative y. MM_TEXT uses pixels with y growing downward.
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
// In this mode and the next the application sets the extents; in the fixed modes the extent calls
// have no effect. Choose the mode before setting extents. This one also adjusts the viewport
// extents to keep both axes at the same scale.
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

// Text alignment and ExtTextOut options
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
// The value contains the TA_RIGHT bit, just as TA_BASELINE (24) contains TA_BOTTOM (8). Compare
// after masking, as in (align & 6) == 6; testing & TA_RIGHT alone would take centred text for
// right-aligned text.
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define ETO_GRAYED 1
#define ETO_OPAQUE 2
#define ETO_CLIPPED 4

// Fonts
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define OEM_CHARSET 255
#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define OUT_DEVICE_PRECIS 5
#define OUT_RASTER_PRECIS 6
#define OUT_TT_ONLY_PRECIS 7
#define CLIP_DEFAULT_PRECIS 0
#define CLIP_CHARACTER_PRECIS 1
#define CLIP_STROKE_PRECIS 2
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

// Region results and combine modes
#define ERROR 0
// An empty result is a success and is not zero, so a plain truth test detects an error but not
// emptiness.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
// The order of the operands matters here: the result is the first source less the second. RGN_COPY
// takes the first source and ignores the second.
#define RGN_DIFF 4
#define RGN_COPY 5

// The high byte keeps it apart from real RGB colours: white is 0x00FFFFFF. Test for it before
// splitting a GetPixel result into components, or a failed read looks like white.
#define CLR_INVALID 0xFFFFFFFFL

// Flood fill
#define FLOODFILLBORDER 0
#define FLOODFILLSURFACE 1

// Bitmaps and DIBs
#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
#define DIB_RGB_COLORS 0
// The colour table then holds 16-bit indices into the palette selected in the DC instead of
// RGBQUADs, so the same DIB gives other colours when another palette is selected.
#define DIB_PAL_COLORS 1
#define CBM_INIT 0x04L

// Palettes
#define PC_RESERVED 0x01
// The entry's low word is then a hardware palette index, so its red and green bytes are not colour
// values.
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04
#define SYSPAL_STATIC 1
#define SYSPAL_NOSTATIC 2

// GetDeviceCaps
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
// Depth is this value times PLANES. A display with 1 bit per pixel and 4 planes has 4 bits and 16
// colours, which reading either value alone would miss.
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMMARKERS 20
#define NUMFONTS 22
#define NUMCOLORS 24
#define PDEVICESIZE 26
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
// Converts point sizes into font heights: at 96 pixels an inch, 12 points are MulDiv(12, 96, 72) =
// 16, passed as -16 to request the character height.
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define DT_METAFILE 5
#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002
#define RC_SCALING 0x0004
#define RC_BITMAP64 0x0008
#define RC_GDI20_OUTPUT 0x0010
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_BIGFONT 0x0400
#define RC_STRETCHBLT 0x0800
#define RC_FLOODFILL 0x1000
#define RC_STRETCHDIB 0x2000

// Escapes
#define GETCOLORTABLE 5
// The input buffer holds the number of the escape being asked about, so a caller can probe before
// using it.
#define QUERYESCSUPPORT 8

// Metafile records
#define META_SETBKCOLOR 0x0201
// For many fixed-length records the high byte is the number of parameter words: one here, two for
// the 32-bit colour in META_SETBKCOLOR. It is no substitute for rdSize, as the object and bitmap
// records show.
#define META_SETBKMODE 0x0102
#define META_SETMAPMODE 0x0103
#define META_SETROP2 0x0104
#define META_SETRELABS 0x0105
#define META_SETPOLYFILLMODE 0x0106
#define META_SETSTRETCHBLTMODE 0x0107
#define META_SETTEXTCHAREXTRA 0x0108
#define META_SETTEXTCOLOR 0x0209
#define META_SETTEXTJUSTIFICATION 0x020A
#define META_SETWINDOWORG 0x020B
#define META_SETWINDOWEXT 0x020C
#define META_SETVIEWPORTORG 0x020D
#define META_SETVIEWPORTEXT 0x020E
#define META_OFFSETWINDOWORG 0x020F
#define META_SCALEWINDOWEXT 0x0410
#define META_OFFSETVIEWPORTORG 0x0211
#define META_SCALEVIEWPORTEXT 0x0412
#define META_LINETO 0x0213
// Coordinates are recorded in reverse argument order: rdParm[0] is y and rdParm[1] is x.
#define META_MOVETO 0x0214
#define META_EXCLUDECLIPRECT 0x0415
#define META_INTERSECTCLIPRECT 0x0416
#define META_ARC 0x0817
#define META_ELLIPSE 0x0418
#define META_FLOODFILL 0x0419
#define META_PIE 0x081A
#define META_RECTANGLE 0x041B
#define META_ROUNDRECT 0x061C
#define META_PATBLT 0x061D
#define META_SAVEDC 0x001E
#define META_SETPIXEL 0x041F
#define META_OFFSETCLIPRGN 0x0220
#define META_TEXTOUT 0x0521
#define META_BITBLT 0x0922
#define META_STRETCHBLT 0x0B23
#define META_POLYGON 0x0324
#define META_POLYLINE 0x0325
#define META_ESCAPE 0x0626
#define META_RESTOREDC 0x0127
#define META_FILLREGION 0x0228
#define META_FRAMEREGION 0x0429
#define META_INVERTREGION 0x012A
#define META_PAINTREGION 0x012B
#define META_SELECTCLIPREGION 0x012C
// The parameter is a slot number in the handle table, not a handle. Create records carry no slot
// number; each new object takes the lowest free slot, so skipping a create or delete record during
// playback makes later selections hit the wrong object.
#define META_SELECTOBJECT 0x012D
#define META_SETTEXTALIGN 0x012E
#define META_CHORD 0x0830
#define META_SETMAPPERFLAGS 0x0231
#define META_EXTTEXTOUT 0x0A32
#define META_SETDIBTODEV 0x0D33
#define META_SELECTPALETTE 0x0234
#define META_REALIZEPALETTE 0x0035
#define META_ANIMATEPALETTE 0x0436
#define META_SETPALENTRIES 0x0037
#define META_POLYPOLYGON 0x0538
#define META_RESIZEPALETTE 0x0139
#define META_DIBBITBLT 0x0940
#define META_DIBSTRETCHBLT 0x0B41
#define META_DIBCREATEPATTERNBRUSH 0x0142
#define META_STRETCHDIB 0x0F43
#define META_EXTFLOODFILL 0x0548
#define META_DELETEOBJECT 0x01F0
#define META_CREATEPALETTE 0x00F7
#define META_CREATEPATTERNBRUSH 0x01F9
// The high byte is 2 but the record carries a whole LOGPEN, 5 words, so its length must come from
// rdSize.
#define META_CREATEPENINDIRECT 0x02FA
#define META_CREATEFONTINDIRECT 0x02FB
#define META_CREATEBRUSHINDIRECT 0x02FC
#define META_CREATEREGION 0x06FF

// ---- Callbacks -------------------------------------------------------------
typedef win16::Proc<int(HDC, LPHANDLETABLE, LPMETARECORD, int, LPARAM)> MFENUMPROC;
// The callback returns nothing, so it cannot end the line early as a metafile callback can end its
// enumeration.
typedef win16::Proc<void(int16_t, int16_t, LPARAM)> LINEDDAPROC;

// ---- Device contexts -------------------------------------------------------
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);
HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);
// A new memory DC holds a 1 by 1 monochrome bitmap, so a bitmap of the wanted size has to be
// selected before drawing gives a useful result.
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
int SaveDC(HDC hdc);
// A positive number is a level returned by SaveDC and a negative one counts back from the newest,
// -1 being the last save. States saved after the restored one are discarded, so their numbers must
// not be used again.
BOOL RestoreDC(HDC hdc, int saved);
int GetDeviceCaps(HDC hdc, int index);
int Escape(HDC hdc, int escape, int countIn, LPCSTR in, void* out);

// Window DCs: USER sets the origin and the visible region (screen coordinates).
DWORD SetDCOrg(HDC hdc, int x, int y);
DWORD GetDCOrg(HDC hdc);
// This region is kept apart from the clip region an application selects. Drawing is limited to
// where both allow it, the composite that DcView::clip reports.
int SelectVisRgn(HDC hdc, HRGN rgn);
int OffsetVisRgn(HDC hdc, int x, int y);
HRGN SaveVisRgn(HDC hdc);
int RestoreVisRgn(HDC hdc);
int ExcludeVisRect(HDC hdc, int left, int top, int right, int bottom);
int IntersectVisRect(HDC hdc, int left, int top, int right, int bottom);

// ---- DC state --------------------------------------------------------------
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
int SetROP2(HDC hdc, int rop2);
int GetROP2(HDC hdc);
int SetPolyFillMode(HDC hdc, int mode);
int GetPolyFillMode(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);
int SetTextCharacterExtra(HDC hdc, int extra);
int GetTextCharacterExtra(HDC hdc);
int SetTextJustification(HDC hdc, int breakExtra, int breakCount);
DWORD SetBrushOrg(HDC hdc, int x, int y);
DWORD GetBrushOrg(HDC hdc);
// For a brush, call this while it is not selected, then set the new brush origin, then select it.
// Otherwise the pattern may stay aligned to the old origin.
BOOL UnrealizeObject(HGDIOBJ obj);
// The old position comes back packed, x in the low word and y in the high word. Each half must be
// read as signed 16-bit: (-1, 2) is 0x0002FFFF.
DWORD MoveTo(HDC hdc, int x, int y);
DWORD GetCurrentPosition(HDC hdc);
int SetRelAbs(HDC hdc, int mode);
int GetRelAbs(HDC hdc);
DWORD SetMapperFlags(HDC hdc, DWORD flags);

// ---- Mapping ---------------------------------------------------------------
int SetMapMode(HDC hdc, int mode);
int GetMapMode(HDC hdc);
// The window and viewport settings work together on each axis: device = (logical - window origin)
// * viewport extent / window extent + viewport origin. With origins 100 and 20 and extents 1000
// and 500, logical 300 becomes 200 * 500 / 1000 + 20 = 120.
DWORD SetWindowOrg(HDC hdc, int x, int y);
DWORD GetWindowOrg(HDC hdc);
DWORD SetWindowExt(HDC hdc, int x, int y);
DWORD GetWindowExt(HDC hdc);
DWORD SetViewportOrg(HDC hdc, int x, int y);
DWORD GetViewportOrg(HDC hdc);
DWORD SetViewportExt(HDC hdc, int x, int y);
DWORD GetViewportExt(HDC hdc);
DWORD OffsetWindowOrg(HDC hdc, int x, int y);
DWORD OffsetViewportOrg(HDC hdc, int x, int y);
DWORD ScaleWindowExt(HDC hdc, int xNum, int xDenom, int yNum, int yDenom);
DWORD ScaleViewportExt(HDC hdc, int xNum, int xDenom, int yNum, int yDenom);
BOOL LPtoDP(HDC hdc, LPPOINT points, int count);
BOOL DPtoLP(HDC hdc, LPPOINT points, int count);
// The product is formed at a wider size before dividing, and the quotient is rounded: 11 * 96 / 72
// gives 15, where plain integer division gives 14.
int MulDiv(int number, int numerator, int denominator);

// ---- Objects ---------------------------------------------------------------
HGDIOBJ GetStockObject(int index);
// Returns the object it replaces; keep that handle and select it back before deleting your own
// object. A bitmap can be selected in one memory DC at a time, and palettes go through
// SelectPalette instead.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
BOOL DeleteObject(HGDIOBJ obj);
int GetObject(HGDIOBJ obj, int size, void* buffer);
BOOL IsGDIObject(HGDIOBJ obj);
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* lp);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateDIBPatternBrush(HGLOBAL packedDib, UINT usage);
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                 BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR face);
HFONT CreateFontIndirect(const LOGFONT* lf);

// ---- Bitmaps and DIBs ------------------------------------------------------
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPixel, const void* bits);
HBITMAP CreateBitmapIndirect(const BITMAP* bm);
// Pass the display DC to get a colour bitmap. A fresh memory DC still holds its monochrome bitmap,
// so being compatible with it yields a monochrome one.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
HBITMAP CreateDiscardableBitmap(HDC hdc, int width, int height);
LONG GetBitmapBits(HBITMAP bitmap, LONG count, void* bits);
LONG SetBitmapBits(HBITMAP bitmap, DWORD count, const void* bits);
DWORD SetBitmapDimension(HBITMAP bitmap, int x, int y);
DWORD GetBitmapDimension(HBITMAP bitmap);
// Two descriptions are involved: header gives the size of the new bitmap, and info describes the
// format of bits. The bits are used just when init contains CBM_INIT; without it the contents
// start undefined.
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
// With null bits the call fills in the header, so callers can ask for the format first and then
// allocate. The bitmap must not be selected in a DC at the time.
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT startScan, UINT scanLines, void* bits,
              BITMAPINFO* info, UINT usage);
int SetDIBits(HDC hdc, HBITMAP bitmap, UINT startScan, UINT scanLines, const void* bits,
              const BITMAPINFO* info, UINT usage);
int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, int width, int height, int xSrc, int ySrc,
                      UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info,
                      UINT usage);
int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc,
                  int ySrc, int srcWidth, int srcHeight, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop);

// ---- Palettes --------------------------------------------------------------
HPALETTE CreatePalette(const LOGPALETTE* lp);
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL background);
// Works on the palette selected before it, so SelectPalette must come first. The result counts the
// entries whose system mapping changed; nonzero usually means the window needs repainting.
UINT RealizePalette(HDC hdc);
UINT RealizeDefaultPalette(HDC hdc);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
// Changes just the entries created with PC_RESERVED. Pixels already drawn with them change colour
// at once, with no redraw.
void AnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
BOOL ResizePalette(HPALETTE palette, UINT count);
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);
COLORREF GetNearestColor(HDC hdc, COLORREF color);
UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY* entries);
UINT GetSystemPaletteUse(HDC hdc);
UINT SetSystemPaletteUse(HDC hdc, UINT use);
int UpdateColors(HDC hdc);

// ---- Regions ---------------------------------------------------------------
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT* rect);
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
HRGN CreatePolyPolygonRgn(const POINT* points, const int* counts, int polygons, int fillMode);
void SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
// The destination must already be a valid region, since its contents are replaced and no handle is
// created. It may also be one of the sources.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
int OffsetRgn(HRGN rgn, int x, int y);
int GetRgnBox(HRGN rgn, RECT* rect);
BOOL EqualRgn(HRGN a, HRGN b);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const RECT* rect);
BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush);
BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int width, int height);
BOOL InvertRgn(HDC hdc, HRGN rgn);
BOOL PaintRgn(HDC hdc, HRGN rgn);

// ---- Clipping --------------------------------------------------------------
int SelectClipRgn(HDC hdc, HRGN rgn);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC hdc, int x, int y);
int GetClipBox(HDC hdc, RECT* rect);
HRGN GetClipRgn(HDC hdc);
BOOL PtVisible(HDC hdc, int x, int y);
BOOL RectVisible(HDC hdc, const RECT* rect);

// ---- Drawing ---------------------------------------------------------------
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
// A monochrome source is converted on the way to a colour destination: 0 bits take the
// destination's text colour and 1 bits its background colour, so set both before the call.
BOOL BitBlt(HDC hdc, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
BOOL StretchBlt(HDC hdc, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                int srcWidth, int srcHeight, DWORD rop);
BOOL ScrollDC(HDC hdc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
              RECT* updateRect);
BOOL FastWindowFrame(HDC hdc, const RECT* rect, UINT width, UINT height, DWORD rop);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);
// The end point itself is not drawn, but it becomes the current position, so chained calls do not
// draw a joint twice. That matters with R2_XORPEN, where a second pass would erase the pixel.
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polyline(HDC hdc, const POINT* points, int count);
BOOL Polygon(HDC hdc, const POINT* points, int count);
// The point array is cut into consecutive runs by counts: {3, 4} uses points 0 to 2 for the first
// polygon and 3 to 6 for the second.
BOOL PolyPolygon(HDC hdc, const POINT* points, const int* counts, int polygons);
// The right and bottom edges lie outside the figure: with a thin pen in MM_TEXT, 0, 0, 10, 10
// covers pixels 0 to 9.
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
         int yEnd);
BOOL Chord(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
           int yEnd);
BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
         int yEnd);
BOOL FloodFill(HDC hdc, int x, int y, COLORREF color);
BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT type);
void LineDDA(int x1, int y1, int x2, int y2, LINEDDAPROC proc, LPARAM data);
// USER's rectangle helpers; they live here and draw with PatBlt.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
// Inverting the same rectangle again restores the pixels, provided nothing was drawn there in
// between.
void InvertRect(HDC hdc, const RECT* rect);

// ---- Text ------------------------------------------------------------------
BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count);
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                const int* widths);
// Packs the width in the low word and the height in the high word.
DWORD GetTextExtent(HDC hdc, LPCSTR text, int count);
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm);
// Without a family: one call for each face of the display; with one: each
// style (scalable faces) or each size (raster faces) of that face. The
// last callback result, or 1 when there was none.
int EnumFontFamilies(HDC hdc, LPCSTR family, FONTENUMPROC proc, LPARAM data);
int GetTextFace(HDC hdc, int count, LPSTR face);
// Writes last - first + 1 values, both ends included, so 'A' to 'Z' needs room for 26.
BOOL GetCharWidth(HDC hdc, UINT first, UINT last, int* widths);

// ---- Metafiles -------------------------------------------------------------
HDC CreateMetaFile(LPCSTR file);
// Ends the recording and makes the metafile DC invalid; the returned handle is what gets played
// and later deleted.
HMETAFILE CloseMetaFile(HDC hdc);
HMETAFILE CopyMetaFile(HMETAFILE mf, LPCSTR file);
HMETAFILE GetMetaFile(LPCSTR file);
HGLOBAL GetMetaFileBits(HMETAFILE mf);
// The memory block becomes the metafile, so the caller must not go on using or free the block
// itself.
HMETAFILE SetMetaFileBits(HGLOBAL bits);
BOOL PlayMetaFile(HDC hdc, HMETAFILE mf);
void PlayMetaFileRecord(HDC hdc, LPHANDLETABLE handles, LPMETARECORD record, UINT objects);
BOOL EnumMetaFile(HDC hdc, HMETAFILE mf, MFENUMPROC proc, LPARAM data);
BOOL DeleteMetaFile(HMETAFILE mf);

// The capture library patches this export during its start; it does nothing.
void Resurrection(HDC hdc, WORD a, WORD b, WORD c, WORD d, WORD e, WORD f);

namespace win16::gdi {
// USER's say in palettes. A foreground selection takes the foreground
// only while mayTakeForeground(hdc) holds (USER: hdc is a DC of the active
// window); a realisation that changed the system palette is reported to
// systemPaletteChanged. Either may be null.
struct PaletteHooks {
  // A plain function pointer carries no context, so an implementation has to find its state from
  // the DC handle or from globals.
  bool (*mayTakeForeground)(HDC hdc) = nullptr;
  void (*systemPaletteChanged)(HDC hdc) = nullptr;
};
// A default-constructed PaletteHooks passes null for both callbacks.
void SetPaletteHooks(const PaletteHooks& hooks);
}  // namespace win16::gdi

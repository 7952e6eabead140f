// GDI.EXE: its export table, in ordinal order, and the public API.
//
// Every public function is a thin wrapper that calls its export through the
// export's entry, so that a patch of the entry diverts every caller, GDI's
// and USER's own calls included. See routing.md for how drawing reaches
// the screen.
#include "gdi_internal.h"
#include "win16/kernel.h"
#include "win16/module.h"
#include "win16/task.h"

// One macro list drives three expansions, so a function's prototype, its export row and its public
// definition all come from the same line and cannot drift apart. A call such as SelectObject
// enters the wrapper generated at the end, passes through CallExport and lands in SelectObjectImpl
// in win16::gdi. The rows are also collected into a module definition, which is handed to the
// kernel during static initialization. To add a function, insert its row at its ordinal and define
// the matching Impl; the expansions need no edit. The blank line after the last row ends the macro
// and has to stay, because that row ends in a backslash too.
#define GDI_EXPORTS(X) \
  X(1, SETBKCOLOR, COLORREF, SetBkColor, (HDC a, COLORREF b), (a, b)) \
  X(2, SETBKMODE, int, SetBkMode, (HDC a, int b), (a, b)) \
  X(3, SETMAPMODE, int, SetMapMode, (HDC a, int b), (a, b)) \
  X(4, SETROP2, int, SetROP2, (HDC a, int b), (a, b)) \
  X(5, SETRELABS, int, SetRelAbs, (HDC a, int b), (a, b)) \
  X(6, SETPOLYFILLMODE, int, SetPolyFillMode, (HDC a, int b), (a, b)) \
  X(7, SETSTRETCHBLTMODE, int, SetStretchBltMode, (HDC a, int b), (a, b)) \
  X(8, SETTEXTCHARACTEREXTRA, int, SetTextCharacterExtra, (HDC a, int b), (a, b)) \
  X(9, SETTEXTCOLOR, COLORREF, SetTextColor, (HDC a, COLORREF b), (a, b)) \
  X(10, SETTEXTJUSTIFICATION, int, SetTextJustification, (HDC a, int b, int c), (a, b, c)) \
  X(11, SETWINDOWORG, DWORD, SetWindowOrg, (HDC a, int b, int c), (a, b, c)) \
  X(12, SETWINDOWEXT, DWORD, SetWindowExt, (HDC a, int b, int c), (a, b, c)) \
  X(13, SETVIEWPORTORG, DWORD, SetViewportOrg, (HDC a, int b, int c), (a, b, c)) \
  X(14, SETVIEWPORTEXT, DWORD, SetViewportExt, (HDC a, int b, int c), (a, b, c)) \
  X(15, OFFSETWINDOWORG, DWORD, OffsetWindowOrg, (HDC a, int b, int c), (a, b, c)) \
  X(16, SCALEWINDOWEXT, DWORD, ScaleWindowExt, (HDC a, int b, int c, int d, int e), (a, b, c, d, e)) \
  X(17, OFFSETVIEWPORTORG, DWORD, OffsetViewportOrg, (HDC a, int b, int c), (a, b, c)) \
  X(18, SCALEVIEWPORTEXT, DWORD, ScaleViewportExt, (HDC a, int b, int c, int d, int e), (a, b, c, d, e)) \
  X(19, LINETO, BOOL, LineTo, (HDC a, int b, int c), (a, b, c)) \
  X(20, MOVETO, DWORD, MoveTo, (HDC a, int b, int c), (a, b, c)) \
  X(21, EXCLUDECLIPRECT, int, ExcludeClipRect, (HDC a, int b, int c, int d, int e), (a, b, c, d, e)) \
  X(22, INTERSECTCLIPRECT, int, IntersectClipRect, (HDC a, int b, int c, int d, int e), (a, b, c, d, e)) \
  X(23, ARC, BOOL, Arc, (HDC a, int b, int c, int d, int e, int f, int g, int h, int i), (a, b, c, d, e, f, g, h, i)) \
  X(24, ELLIPSE, BOOL, Ellipse, (HDC a, int b, int c, int d, int e), (a, b, c, d, e)) \
  X(25, FLOODFILL, BOOL, FloodFill, (HDC a, int b, int c, COLORREF d), (a, b, c, d)) \
  X(26, PIE, BOOL, Pie, (HDC a, int b, int c, int d, int e, int f, int g, int h, int i), (a, b, c, d, e, f, g, h, i)) \
  X(27, RECTANGLE, BOOL, Rectangle, (HDC a, int b, int c, int d, int e), (a, b, c, d, e)) \
  X(28, ROUNDRECT, BOOL, RoundRect, (HDC a, int b, int c, int d, int e, int f, int g), (a, b, c, d, e, f, g)) \
  X(29, PATBLT, BOOL, PatBlt, (HDC a, int b, int c, int d, int e, DWORD f), (a, b, c, d, e, f)) \
  X(30, SAVEDC, int, SaveDC, (HDC a), (a)) \
  X(31, SETPIXEL, COLORREF, SetPixel, (HDC a, int b, int c, COLORREF d), (a, b, c, d)) \
  X(32, OFFSETCLIPRGN, int, OffsetClipRgn, (HDC a, int b, int c), (a, b, c)) \
  X(33, TEXTOUT, BOOL, TextOut, (HDC a, int b, int c, LPCSTR d, int e), (a, b, c, d, e)) \
  X(34, BITBLT, BOOL, BitBlt, (HDC a, int b, int c, int d, int e, HDC f, int g, int h, DWORD i), (a, b, c, d, e, f, g, h, i)) \
  X(35, STRETCHBLT, BOOL, StretchBlt, (HDC a, int b, int c, int d, int e, HDC f, int g, int h, int i, int j, DWORD k), (a, b, c, d, e, f, g, h, i, j, k)) \
  X(36, POLYGON, BOOL, Polygon, (HDC a, const POINT* b, int c), (a, b, c)) \
  X(37, POLYLINE, BOOL, Polyline, (HDC a, const POINT* b, int c), (a, b, c)) \
  X(38, ESCAPE, int, Escape, (HDC a, int b, int c, LPCSTR d, void* e), (a, b, c, d, e)) \
  X(39, RESTOREDC, BOOL, RestoreDC, (HDC a, int b), (a, b)) \
  X(40, FILLRGN, BOOL, FillRgn, (HDC a, HRGN b, HBRUSH c), (a, b, c)) \
  X(41, FRAMERGN, BOOL, FrameRgn, (HDC a, HRGN b, HBRUSH c, int d, int e), (a, b, c, d, e)) \
  X(42, INVERTRGN, BOOL, InvertRgn, (HDC a, HRGN b), (a, b)) \
  X(43, PAINTRGN, BOOL, PaintRgn, (HDC a, HRGN b), (a, b)) \
  X(44, SELECTCLIPRGN, int, SelectClipRgn, (HDC a, HRGN b), (a, b)) \
  X(45, SELECTOBJECT, HGDIOBJ, SelectObject, (HDC a, HGDIOBJ b), (a, b)) \
  X(47, COMBINERGN, int, CombineRgn, (HRGN a, HRGN b, HRGN c, int d), (a, b, c, d)) \
  X(48, CREATEBITMAP, HBITMAP, CreateBitmap, (int a, int b, UINT c, UINT d, const void* e), (a, b, c, d, e)) \
  X(49, CREATEBITMAPINDIRECT, HBITMAP, CreateBitmapIndirect, (const BITMAP* a), (a)) \
  X(50, CREATEBRUSHINDIRECT, HBRUSH, CreateBrushIndirect, (const LOGBRUSH* a), (a)) \
  X(51, CREATECOMPATIBLEBITMAP, HBITMAP, CreateCompatibleBitmap, (HDC a, int b, int c), (a, b, c)) \
  X(52, CREATECOMPATIBLEDC, HDC, CreateCompatibleDC, (HDC a), (a)) \
  X(53, CREATEDC, HDC, CreateDC, (LPCSTR a, LPCSTR b, LPCSTR c, const void* d), (a, b, c, d)) \
  X(54, CREATEELLIPTICRGN, HRGN, CreateEllipticRgn, (int a, int b, int c, int d), (a, b, c, d)) \
  X(55, CREATEELLIPTICRGNINDIRECT, HRGN, CreateEllipticRgnIndirect, (const RECT* a), (a)) \
  X(56, CREATEFONT, HFONT, CreateFont, (int a, int b, int c, int d, int e, BYTE f, BYTE g, BYTE h, BYTE i, BYTE j, BYTE k, BYTE l, BYTE m, LPCSTR n), (a, b, c, d, e, f, g, h, i, j, k, l, m, n)) \
  X(57, CREATEFONTINDIRECT, HFONT, CreateFontIndirect, (const LOGFONT* a), (a)) \
  X(58, CREATEHATCHBRUSH, HBRUSH, CreateHatchBrush, (int a, COLORREF b), (a, b)) \
  X(60, CREATEPATTERNBRUSH, HBRUSH, CreatePatternBrush, (HBITMAP a), (a)) \
  X(61, CREATEPEN, HPEN, CreatePen, (int a, int b, COLORREF c), (a, b, c)) \
  X(62, CREATEPENINDIRECT, HPEN, CreatePenIndirect, (const LOGPEN* a), (a)) \
  X(63, CREATEPOLYGONRGN, HRGN, CreatePolygonRgn, (const POINT* a, int b, int c), (a, b, c)) \
  X(64, CREATERECTRGN, HRGN, CreateRectRgn, (int a, int b, int c, int d), (a, b, c, d)) \
  X(65, CREATERECTRGNINDIRECT, HRGN, CreateRectRgnIndirect, (const RECT* a), (a)) \
  X(66, CREATESOLIDBRUSH, HBRUSH, CreateSolidBrush, (COLORREF a), (a)) \
  X(67, DPTOLP, BOOL, DPtoLP, (HDC a, LPPOINT b, int c), (a, b, c)) \
  X(68, DELETEDC, BOOL, DeleteDC, (HDC a), (a)) \
  X(69, DELETEOBJECT, BOOL, DeleteObject, (HGDIOBJ a), (a)) \
  X(72, EQUALRGN, BOOL, EqualRgn, (HRGN a, HRGN b), (a, b)) \
  X(73, EXCLUDEVISRECT, int, ExcludeVisRect, (HDC a, int b, int c, int d, int e), (a, b, c, d, e)) \
  X(74, GETBITMAPBITS, LONG, GetBitmapBits, (HBITMAP a, LONG b, void* c), (a, b, c)) \
  X(75, GETBKCOLOR, COLORREF, GetBkColor, (HDC a), (a)) \
  X(76, GETBKMODE, int, GetBkMode, (HDC a), (a)) \
  X(77, GETCLIPBOX, int, GetClipBox, (HDC a, RECT* b), (a, b)) \
  X(78, GETCURRENTPOSITION, DWORD, GetCurrentPosition, (HDC a), (a)) \
  X(79, GETDCORG, DWORD, GetDCOrg, (HDC a), (a)) \
  X(80, GETDEVICECAPS, int, GetDeviceCaps, (HDC a, int b), (a, b)) \
  X(81, GETMAPMODE, int, GetMapMode, (HDC a), (a)) \
  X(82, GETOBJECT, int, GetObject, (HGDIOBJ a, int b, void* c), (a, b, c)) \
  X(83, GETPIXEL, COLORREF, GetPixel, (HDC a, int b, int c), (a, b, c)) \
  X(84, GETPOLYFILLMODE, int, GetPolyFillMode, (HDC a), (a)) \
  X(85, GETROP2, int, GetROP2, (HDC a), (a)) \
  X(86, GETRELABS, int, GetRelAbs, (HDC a), (a)) \
  X(87, GETSTOCKOBJECT, HGDIOBJ, GetStockObject, (int a), (a)) \
  X(88, GETSTRETCHBLTMODE, int, GetStretchBltMode, (HDC a), (a)) \
  X(89, GETTEXTCHARACTEREXTRA, int, GetTextCharacterExtra, (HDC a), (a)) \
  X(90, GETTEXTCOLOR, COLORREF, GetTextColor, (HDC a), (a)) \
  X(91, GETTEXTEXTENT, DWORD, GetTextExtent, (HDC a, LPCSTR b, int c), (a, b, c)) \
  X(92, GETTEXTFACE, int, GetTextFace, (HDC a, int b, LPSTR c), (a, b, c)) \
  X(93, GETTEXTMETRICS, BOOL, GetTextMetrics, (HDC a, TEXTMETRIC* b), (a, b)) \
  X(94, GETVIEWPORTEXT, DWORD, GetViewportExt, (HDC a), (a)) \
  X(95, GETVIEWPORTORG, DWORD, GetViewportOrg, (HDC a), (a)) \
  X(96, GETWINDOWEXT, DWORD, GetWindowExt, (HDC a), (a)) \
  X(97, GETWINDOWORG, DWORD, GetWindowOrg, (HDC a), (a)) \
  X(98, INTERSECTVISRECT, int, IntersectVisRect, (HDC a, int b, int c, int d, int e), (a, b, c, d, e)) \
  X(99, LPTODP, BOOL, LPtoDP, (HDC a, LPPOINT b, int c), (a, b, c)) \
  X(100, LINEDDA, void, LineDDA, (int a, int b, int c, int d, LINEDDAPROC e, LPARAM f), (a, b, c, d, e, f)) \
  X(101, OFFSETRGN, int, OffsetRgn, (HRGN a, int b, int c), (a, b, c)) \
  X(102, OFFSETVISRGN, int, OffsetVisRgn, (HDC a, int b, int c), (a, b, c)) \
  X(103, PTVISIBLE, BOOL, PtVisible, (HDC a, int b, int c), (a, b, c)) \
  X(104, RECTVISIBLE, BOOL, RectVisible, (HDC a, const RECT* b), (a, b)) \
  X(105, SELECTVISRGN, int, SelectVisRgn, (HDC a, HRGN b), (a, b)) \
  X(106, SETBITMAPBITS, LONG, SetBitmapBits, (HBITMAP a, DWORD b, const void* c), (a, b, c)) \
  X(117, SETDCORG, DWORD, SetDCOrg, (HDC a, int b, int c), (a, b, c)) \
  X(122, RESURRECTION, void, Resurrection, (HDC a, WORD b, WORD c, WORD d, WORD e, WORD f, WORD g), (a, b, c, d, e, f, g)) \
  X(123, PLAYMETAFILE, BOOL, PlayMetaFile, (HDC a, HMETAFILE b), (a, b)) \
  X(124, GETMETAFILE, HMETAFILE, GetMetaFile, (LPCSTR a), (a)) \
  X(125, CREATEMETAFILE, HDC, CreateMetaFile, (LPCSTR a), (a)) \
  X(126, CLOSEMETAFILE, HMETAFILE, CloseMetaFile, (HDC a), (a)) \
  X(127, DELETEMETAFILE, BOOL, DeleteMetaFile, (HMETAFILE a), (a)) \
  X(128, MULDIV, int, MulDiv, (int a, int b, int c), (a, b, c)) \
  X(129, SAVEVISRGN, HRGN, SaveVisRgn, (HDC a), (a)) \
  X(130, RESTOREVISRGN, int, RestoreVisRgn, (HDC a), (a)) \
  X(134, GETRGNBOX, int, GetRgnBox, (HRGN a, RECT* b), (a, b)) \
  X(148, SETBRUSHORG, DWORD, SetBrushOrg, (HDC a, int b, int c), (a, b, c)) \
  X(149, GETBRUSHORG, DWORD, GetBrushOrg, (HDC a), (a)) \
  X(150, UNREALIZEOBJECT, BOOL, UnrealizeObject, (HGDIOBJ a), (a)) \
  X(151, COPYMETAFILE, HMETAFILE, CopyMetaFile, (HMETAFILE a, LPCSTR b), (a, b)) \
  X(153, CREATEIC, HDC, CreateIC, (LPCSTR a, LPCSTR b, LPCSTR c, const void* d), (a, b, c, d)) \
  X(154, GETNEARESTCOLOR, COLORREF, GetNearestColor, (HDC a, COLORREF b), (a, b)) \
  X(156, CREATEDISCARDABLEBITMAP, HBITMAP, CreateDiscardableBitmap, (HDC a, int b, int c), (a, b, c)) \
  X(159, GETMETAFILEBITS, HGLOBAL, GetMetaFileBits, (HMETAFILE a), (a)) \
  X(160, SETMETAFILEBITS, HMETAFILE, SetMetaFileBits, (HGLOBAL a), (a)) \
  X(161, PTINREGION, BOOL, PtInRegion, (HRGN a, int b, int c), (a, b, c)) \
  X(162, GETBITMAPDIMENSION, DWORD, GetBitmapDimension, (HBITMAP a), (a)) \
  X(163, SETBITMAPDIMENSION, DWORD, SetBitmapDimension, (HBITMAP a, int b, int c), (a, b, c)) \
  X(172, SETRECTRGN, void, SetRectRgn, (HRGN a, int b, int c, int d, int e), (a, b, c, d, e)) \
  X(175, ENUMMETAFILE, BOOL, EnumMetaFile, (HDC a, HMETAFILE b, MFENUMPROC c, LPARAM d), (a, b, c, d)) \
  X(176, PLAYMETAFILERECORD, void, PlayMetaFileRecord, (HDC a, LPHANDLETABLE b, LPMETARECORD c, UINT d), (a, b, c, d)) \
  X(181, RECTINREGION, BOOL, RectInRegion, (HRGN a, const RECT* b), (a, b)) \
  X(330, ENUMFONTFAMILIES, int, EnumFontFamilies, (HDC a, LPCSTR b, FONTENUMPROC c, LPARAM d), (a, b, c, d)) \
  X(345, GETTEXTALIGN, UINT, GetTextAlign, (HDC a), (a)) \
  X(346, SETTEXTALIGN, UINT, SetTextAlign, (HDC a, UINT b), (a, b)) \
  X(348, CHORD, BOOL, Chord, (HDC a, int b, int c, int d, int e, int f, int g, int h, int i), (a, b, c, d, e, f, g, h, i)) \
  X(349, SETMAPPERFLAGS, DWORD, SetMapperFlags, (HDC a, DWORD b), (a, b)) \
  X(350, GETCHARWIDTH, BOOL, GetCharWidth, (HDC a, UINT b, UINT c, int* d), (a, b, c, d)) \
  X(351, EXTTEXTOUT, BOOL, ExtTextOut, (HDC a, int b, int c, UINT d, const RECT* e, LPCSTR f, UINT g, const int* h), (a, b, c, d, e, f, g, h)) \
  X(360, CREATEPALETTE, HPALETTE, CreatePalette, (const LOGPALETTE* a), (a)) \
  X(361, SELECTPALETTE, HPALETTE, SelectPalette, (HDC a, HPALETTE b, BOOL c), (a, b, c)) \
  X(362, REALIZEPALETTE, UINT, RealizePalette, (HDC a), (a)) \
  X(363, GETPALETTEENTRIES, UINT, GetPaletteEntries, (HPALETTE a, UINT b, UINT c, PALETTEENTRY* d), (a, b, c, d)) \
  X(364, SETPALETTEENTRIES, UINT, SetPaletteEntries, (HPALETTE a, UINT b, UINT c, const PALETTEENTRY* d), (a, b, c, d)) \
  X(365, REALIZEDEFAULTPALETTE, UINT, RealizeDefaultPalette, (HDC a), (a)) \
  X(366, UPDATECOLORS, int, UpdateColors, (HDC a), (a)) \
  X(367, ANIMATEPALETTE, void, AnimatePalette, (HPALETTE a, UINT b, UINT c, const PALETTEENTRY* d), (a, b, c, d)) \
  X(368, RESIZEPALETTE, BOOL, ResizePalette, (HPALETTE a, UINT b), (a, b)) \
  X(370, GETNEARESTPALETTEINDEX, UINT, GetNearestPaletteIndex, (HPALETTE a, COLORREF b), (a, b)) \
  X(372, EXTFLOODFILL, BOOL, ExtFloodFill, (HDC a, int b, int c, COLORREF d, UINT e), (a, b, c, d, e)) \
  X(373, SETSYSTEMPALETTEUSE, UINT, SetSystemPaletteUse, (HDC a, UINT b), (a, b)) \
  X(374, GETSYSTEMPALETTEUSE, UINT, GetSystemPaletteUse, (HDC a), (a)) \
  X(375, GETSYSTEMPALETTEENTRIES, UINT, GetSystemPaletteEntries, (HDC a, UINT b, UINT c, PALETTEENTRY* d), (a, b, c, d)) \
  X(400, FASTWINDOWFRAME, BOOL, FastWindowFrame, (HDC a, const RECT* b, UINT c, UINT d, DWORD e), (a, b, c, d, e)) \
  X(439, STRETCHDIBITS, int, StretchDIBits, (HDC a, int b, int c, int d, int e, int f, int g, int h, int i, const void* j, const BITMAPINFO* k, UINT l, DWORD m), (a, b, c, d, e, f, g, h, i, j, k, l, m)) \
  X(440, SETDIBITS, int, SetDIBits, (HDC a, HBITMAP b, UINT c, UINT d, const void* e, const BITMAPINFO* f, UINT g), (a, b, c, d, e, f, g)) \
  X(441, GETDIBITS, int, GetDIBits, (HDC a, HBITMAP b, UINT c, UINT d, void* e, BITMAPINFO* f, UINT g), (a, b, c, d, e, f, g)) \
  X(442, CREATEDIBITMAP, HBITMAP, CreateDIBitmap, (HDC a, const BITMAPINFOHEADER* b, DWORD c, const void* d, const BITMAPINFO* e, UINT f), (a, b, c, d, e, f)) \
  X(443, SETDIBITSTODEVICE, int, SetDIBitsToDevice, (HDC a, int b, int c, int d, int e, int f, int g, UINT h, UINT i, const void* j, const BITMAPINFO* k, UINT l), (a, b, c, d, e, f, g, h, i, j, k, l)) \
  X(444, CREATEROUNDRECTRGN, HRGN, CreateRoundRectRgn, (int a, int b, int c, int d, int e, int f), (a, b, c, d, e, f)) \
  X(445, CREATEDIBPATTERNBRUSH, HBRUSH, CreateDIBPatternBrush, (HGLOBAL a, UINT b), (a, b)) \
  X(450, POLYPOLYGON, BOOL, PolyPolygon, (HDC a, const POINT* b, const int* c, int d), (a, b, c, d)) \
  X(451, CREATEPOLYPOLYGONRGN, HRGN, CreatePolyPolygonRgn, (const POINT* a, const int* b, int c, int d), (a, b, c, d)) \
  X(462, ISGDIOBJECT, BOOL, IsGDIObject, (HGDIOBJ a), (a)) \
  X(601, FILLRECT, int, FillRect, (HDC a, const RECT* b, HBRUSH c), (a, b, c)) \
  X(602, FRAMERECT, int, FrameRect, (HDC a, const RECT* b, HBRUSH c), (a, b, c)) \
  X(603, INVERTRECT, void, InvertRect, (HDC a, const RECT* b), (a, b)) \
  X(604, SCROLLDC, BOOL, ScrollDC, (HDC a, int b, int c, const RECT* d, const RECT* e, HRGN f, RECT* g), (a, b, c, d, e, f, g)) \

namespace win16::gdi {

// Each row has six fields: ordinal, upper-case export name, return type, C++ name, parameter list
// and argument list. The last two carry their own parentheses, so their commas do not split them
// into further macro arguments, and they can be pasted straight after a name. This expansion uses
// only the return type, the C++ name and the parameters. Row 45 becomes "HGDIOBJ SelectObjectImpl
// (HDC a, HGDIOBJ b);". The ## also keeps the C++ name from being macro-expanded before Impl is
// joined to it.
#define GDI_DECLARE(ord, NAME, Ret, Fn, Params, Args) Ret Fn##Impl Params;
// These prototypes have to come before kExports, which takes the address of every Impl. The bodies
// may live in other source files, as CreateFontImpl does in font.cpp, so the row and the
// definition must agree on parameter types. If they differ, C++ treats the two as separate
// overloads, and the one named by the row stays undefined until the linker complains.
// ResurrectionImpl gets its body right below: it takes its seven arguments and does nothing, which
// is enough for ordinal 122 to have a target.
GDI_EXPORTS(GDI_DECLARE)
#undef GDI_DECLARE

void ResurrectionImpl(HDC, WORD, WORD, WORD, WORD, WORD, WORD) {}

namespace {

// Turns a row into one element of the export array. #NAME makes a string of the upper-case
// spelling, so row 45 yields Export(45, "SELECTOBJECT", &SelectObjectImpl) and the exported name
// is exactly what the list says, with no case conversion. The Impl functions have many different
// signatures while the array has a single element type, so Export is given the typed pointer and
// produces the common form. The trailing comma separates the elements, and the initializer list
// accepts it after the last one.
#define GDI_ENTRY(ord, NAME, Ret, Fn, Params, Args) Export(ord, #NAME, &Fn##Impl),
// The position in this array is not the ordinal. The list skips numbers, so ordinal 45 is at index
// 44 but ordinal 47 is at index 45, as 46 has no row; a lookup has to go by the ordinal stored in
// the element. The macros do not check the numbers either: a repeated or misplaced ordinal expands
// just as well as a correct one, so compare a new row with its neighbours.
const ExportDef kExports[] = {GDI_EXPORTS(GDI_ENTRY)};
#undef GDI_ENTRY

// An empty table, so that kGdi can point at a real object although the module brings no resources.
const ResourceTable kNoResources{nullptr, 0};
// Holds pointers to kExports and kNoResources rather than copies, which works because all three
// have static storage and last as long as the program. The element count comes from std::size, so
// it follows the list when rows are added or removed.
const ModuleDef kGdi{"GDI", kExports, std::size(kExports), &kNoResources, nullptr, nullptr, false};

// The constant exists for the side effect of its initializer, which registers the module during
// static initialization; nothing reads it, hence maybe_unused. It must stay below kExports and
// kGdi, since objects in one source file are initialized in the order they are written, and moving
// it up could hand over a definition that is not filled in yet. Across source files the language
// fixes no such order, so the lambda must not depend on static objects defined elsewhere having
// been constructed.
[[maybe_unused]] const bool kRegistered = [] {
  // Passes the address of kGdi, not a temporary, so the pointer stays good however long the kernel
  // keeps it. The file name given here is separate from the module name "GDI" inside the
  // definition.
  kernel::AddSystemModule(&kGdi, "GDI.EXE");
  // Only gives the constant a value to be initialized with; it says nothing about how the
  // registration went.
  return true;
}();

}  // namespace
}  // namespace win16::gdi

// The Impl's address is a template argument, so each function gets its own CallExport
// instantiation, tied at compile time to the same function that its table row points to. Args
// follows directly and supplies the call parentheses: row 45 ends in
// CallExport<&win16::gdi::SelectObjectImpl> (a, b). Rows that return void work unchanged, because
// C++ lets a void function return a void expression. Args must repeat the parameter letters in
// order; swapping two of the same type, such as b and c in LineTo, would still compile and
// exchange the coordinates.
#define GDI_WRAPPER(ord, NAME, Ret, Fn, Params, Args) \
  Ret Fn Params { return win16::CallExport<&win16::gdi::Fn##Impl> Args; }
// Expanded after the namespaces are closed, so the public functions are global while their Impl
// counterparts stay in win16::gdi, which is why the macro spells out the full path. Code inside
// the namespace that wants a patched entry to take effect has to call the plain name, such as
// SelectObject; calling SelectObjectImpl goes directly to the body and passes the entry by.
GDI_EXPORTS(GDI_WRAPPER)
#undef GDI_WRAPPER

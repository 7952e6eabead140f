/*
 * Keeps a checked private copy of a BMP file image together with its size, and frees the copy it
 * holds before each load and on destruction, so one object owns at most one block.
 */
#include "movie_preview.h"

#include <cstring>

#include "win16/bytes.h"

using win16::bytes::GetI32;
using win16::bytes::GetU16;
using win16::bytes::GetU32;

CKGPreviewPicture::~CKGPreviewPicture() { DeleteBitmap(); }

void CKGPreviewPicture::DeleteBitmap() {
  if (m_bmp) GlobalFree(m_bmp);
  m_bmp = 0;
  m_width = m_height = 0;
}

BOOL CKGPreviewPicture::LoadBmpMemory(HGLOBAL bmp) {
  DeleteBitmap();
  DWORD size = bmp ? GlobalSize(bmp) : 0;
  // File header (14) and information header (40).
  if (size < 54) return FALSE;
  const BYTE* p = static_cast<const BYTE*>(GlobalLock(bmp));
  if (!p) return FALSE;
  BOOL ok = p[0] == 'B' && p[1] == 'M' && GetU32(p + 14) == 40 && GetU16(p + 26) == 1;
  int width = GetI32(p + 18), height = GetI32(p + 22);
  ok = ok && width > 0 && width <= 0x7FFF && height != 0 && height >= -0x7FFF && height <= 0x7FFF;
  HGLOBAL copy = ok ? GlobalAlloc(GMEM_MOVEABLE, size) : 0;
  if (copy) {
    if (void* q = GlobalLock(copy)) {
      std::memcpy(q, p, size);
      GlobalUnlock(copy);
    } else {
      copy = GlobalFree(copy);
    }
  }
  GlobalUnlock(bmp);
  if (!copy) return FALSE;
  m_bmp = copy;
  m_width = width;
  // A negative height marks a bitmap stored top row first, so -200 is remembered as 200.
  m_height = height < 0 ? -height : height;
  return TRUE;
}

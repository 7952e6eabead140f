// The movie's preview picture. It keeps the BMP file image that the image
// class will turn into a device bitmap; until then it checks the image and
// remembers its size. Its operations carry the image class's names, so the
// movie file does not change when that class takes its place.
#pragma once

#include <win16.h>

class CKGPreviewPicture {
 public:
  CKGPreviewPicture() = default;
  ~CKGPreviewPicture();
  CKGPreviewPicture(const CKGPreviewPicture&) = delete;
  CKGPreviewPicture& operator=(const CKGPreviewPicture&) = delete;

  // Takes a copy of a global block holding a BMP file image with a 40-byte
  // information header. The caller's block is unlocked, never freed. A
  // failed load leaves the picture empty.
  BOOL LoadBmpMemory(HGLOBAL bmp);
  void DeleteBitmap();
  BOOL IsEmpty() const { return m_bmp == 0; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  // The BMP file image, or 0.
  HGLOBAL GetBmpMemory() const { return m_bmp; }

 private:
  HGLOBAL m_bmp = 0;
  int m_width = 0;
  int m_height = 0;
};

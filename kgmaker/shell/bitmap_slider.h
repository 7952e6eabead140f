// Vertical sliders with a bitmap thumb. CEBitmapSlider has the vertical
// geometry (the minimum at the top); CEVertSlider draws a groove. Their
// window messages lay the track out horizontally, so the owner calls
// SetRangeVertical after creating, re-thumbing, moving or resizing one.
#pragma once

#include "shell/slider.h"

class CEBitmapSlider : public CESlider {
 public:
  CEBitmapSlider();

  // The range with the vertical layout, then a redraw.
  virtual void SetRangeVertical(LONG minimum, LONG maximum);
  virtual int GetThumbHalfHeight();

  void DrawThumb(HDC dc, const RECT& client) override;
  BOOL IsInThumbBand(POINT point) override;
  int GetThumbStart() override;
  int GetThumbEnd() override;
  int GetAxisCoord(POINT point) override;
  void InvalidateBand(int from, int to) override;

 protected:
  static std::unique_ptr<CESliderThumb> DefaultThumb(int width, int height, const char* normal,
                                                     const char* mask, const char* disabled);
};

class CEVertSlider : public CEBitmapSlider {
 public:
  CEVertSlider();

  void DrawTrack(HDC dc, const RECT& client) override;
};

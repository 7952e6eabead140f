// CESlider: a slider control mapping a signed 32-bit value range onto a
// pixel track, with an optional thumb. The user drags the thumb or presses
// on the track; the slider only reports (posted messages to its parent,
// wParam its control id) and the owner confirms a value with SetPos. At
// the end of a drag the thumb goes back to the last confirmed value.
// The base lays its track out horizontally; CEBitmapSlider vertically.
#pragma once

#include <memory>

#include <framework/window.h>
#include <foundation/image.h>

// Posted to the parent; lParam the value.
#define SLIDER_MSG_POSITION (WM_USER + 100)   // the thumb moved in a drag
#define SLIDER_MSG_PAGE_UP (WM_USER + 101)    // the track held after the thumb
#define SLIDER_MSG_PAGE_DOWN (WM_USER + 102)  // the track held before the thumb
#define SLIDER_MSG_RELEASED (WM_USER + 103)   // a mouse button went up
#define SLIDER_MSG_PRESSED (WM_USER + 104)    // a mouse button went down on it

class CESliderThumb {
 public:
  CESliderThumb(int width = 0, int height = 0)
      : m_width(static_cast<int16_t>(width)), m_height(static_cast<int16_t>(height)) {}
  virtual ~CESliderThumb() = default;
  virtual void Draw(HDC dc, int x, int y, BOOL disabled);
  // direction: -1 before the thumb, 0 on it, +1 after it.
  virtual void ChooseCursor(int direction);
  // width / 2, with width % 2 in the high word.
  virtual DWORD GetHalfWidth() const;

  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }

 protected:
  int16_t m_width;
  int16_t m_height;
};

// What a bitmap thumb is made from; an empty name means none.
struct ThumbDescriptor {
  int16_t width;
  int16_t height;
  char normal[20];
  char mask[20];
  char disabled[20];
  char cursorBefore[20];
  char cursorAfter[20];
  char cursorOn[20];
};

// A thumb drawn transparently: the mask with SRCAND, then the picture (or
// the disabled picture) with SRCINVERT.
class CEBitmapThumb : public CESliderThumb {
 public:
  // Numbered bitmaps; narrower than minWidth, all three are stretched to it.
  CEBitmapThumb(UINT normal, UINT mask, UINT disabled, int minWidth);
  explicit CEBitmapThumb(const ThumbDescriptor& descriptor);

  void Draw(HDC dc, int x, int y, BOOL disabled) override;
  void ChooseCursor(int direction) override;

 private:
  CEImage m_normal;
  CEImage m_mask;
  CEImage m_disabled;
  HCURSOR m_before = 0;
  HCURSOR m_after = 0;
  HCURSOR m_on = 0;
  HCURSOR m_default = 0;
};

class CESlider : public CWnd {
 public:
  CESlider();
  CESlider(LONG maximum, LONG minimum);
  ~CESlider() override;

  // A visible child window of the slider's class.
  BOOL Create(const RECT& rect, CWnd* parent, UINT id);
  // Takes the thumb and lays the track out again.
  void SetThumb(std::unique_ptr<CESliderThumb> thumb);
  CESliderThumb* GetThumb() const { return m_thumb.get(); }
  // Clamps, stores and moves the thumb there unless a drag is running.
  void SetPos(LONG value);
  LONG GetPos() const { return m_value; }
  LONG GetMinimum() const { return m_minimum; }
  LONG GetMaximum() const { return m_maximum; }
  int GetThumbPos() const { return m_thumbPos; }
  int GetTrackStart() const { return m_trackStart; }
  int GetTrackEnd() const { return m_trackEnd; }
  BOOL IsDragging() const { return m_dragging != 0; }
  // Clamps to the track; FALSE when the thumb is already there.
  BOOL MoveThumb(int pixel);

  // Stores the range, puts the value at the minimum and lays the track out
  // horizontally.
  virtual void SetRange(LONG minimum, LONG maximum, BOOL redraw);
  virtual void DrawTrack(HDC dc, const RECT& client);
  virtual void DrawExtras(HDC dc, const RECT& client);
  virtual void DrawThumb(HDC dc, const RECT& client);
  // Posts a page message for a point on the track; FALSE outside the window.
  virtual BOOL HitTest(POINT point);
  virtual void OnLButtonDown(POINT point);
  virtual BOOL FollowValue(int pixel);
  virtual BOOL DragThumbTo(int pixel);
  virtual BOOL BeginDragAt(int pixel);
  virtual BOOL SnapThumb();
  virtual void OnThumbDragged(int pixel, LONG value);
  virtual BOOL IsInThumbBand(POINT point);
  virtual int GetThumbStart();
  virtual int GetThumbEnd();
  virtual int GetAxisCoord(POINT point);
  virtual int ValueToPixel(LONG value);
  virtual LONG PixelToValue(int pixel);
  virtual void InvalidateBand(int from, int to);
  virtual void Redraw();

  void OnMouseMove(POINT point);
  void EndDrag(POINT point);
  // One step of the repeats while the track is held.
  void OnAutoRepeat();

  int OnCreate(CREATESTRUCT* cs);
  void OnSize(UINT type, int cx, int cy);
  void OnPaint();
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  void OnTimer(UINT id);
  LRESULT OnButtonDownMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnButtonUpMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnMouseMoveMessage(WPARAM wParam, LPARAM lParam);

 protected:
  DECLARE_MESSAGE_MAP()

  void Notify(UINT message, LONG value);
  // The thumb's length along and its extent across a horizontal track.
  int ThumbHalfWidth() const;
  int ThumbWidth() const;
  void ScheduleRepeat();

  POINT m_lastPoint{0, 0};
  uint16_t m_pressBefore = 0;
  int16_t m_thumbPos = 0;
  int16_t m_trackStart = 0;
  int16_t m_trackEnd = 0;
  LONG m_value = 0;
  LONG m_maximum = 0;
  LONG m_minimum = 0;
  std::unique_ptr<CESliderThumb> m_thumb;
  uint16_t m_dragging = 0;
  int16_t m_grabOffset = 0;
  // The repeats: the multiple of 150 ms to wait and the tick of the last step.
  UINT m_repeatSteps = 0;
  DWORD m_repeatTick = 0;
};

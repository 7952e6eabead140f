// CKGPlaybackWnd: the borderless pop-up in which a movie's picture shows
// while it plays. It has the recorded screen's size (at most the screen's,
// centred), paints from the playback library's off-screen picture and
// brackets its own drawing so the library's DC state survives it.
#pragma once

#include "shell/plainwindow.h"

class CKGMovieSession;
class CKGStageButton;
class CKGStageShape;

struct PlaybackScroll {
  int16_t pos = 0;    // the negative scroll offset
  int16_t range = 0;  // the largest scroll offset
  int16_t page = 0;   // the client size on this axis
};

class CKGPlaybackWnd : public CEPlainWindow {
 public:
  static constexpr int16_t kLineStep = 8;

  explicit CKGPlaybackWnd(CKGMovieSession* session);
  ~CKGPlaybackWnd() override;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnPaint() override;

  void BeginPlaybackPaint(WORD flags);
  void EndPlaybackPaint(WORD flags);
  void SetClipRegions(HRGN base, HRGN stage);
  void SetStageRegion(HRGN region);
  HRGN GetStageRegion() const { return m_stageRegion; }
  // A stage object that goes away stops taking the mouse.
  void ForgetStageObject(const CKGStageShape* object);
  CKGStageButton* GetCapturedObject() const { return m_capturedObject; }

  HWND GetHandle() const { return m_hWnd; }
  HDC GetDC() const { return m_hDC; }
  POINT GetOrigin() const { return {m_scrollX.pos, m_scrollY.pos}; }
  const PlaybackScroll& GetScrollX() const { return m_scrollX; }
  const PlaybackScroll& GetScrollY() const { return m_scrollY; }
  int16_t GetMaxWidth() const { return m_maxWidth; }
  int16_t GetMaxHeight() const { return m_maxHeight; }

  // The scroll delta of a scroll bar code, kept inside 0..range.
  static int16_t ScrollDelta(const PlaybackScroll& axis, WORD code, int16_t thumb);

 private:
  void ResetDC(WORD flags);
  void OnButtonDown(POINT point);
  void OnButtonUp(POINT point);
  void Scroll(PlaybackScroll& axis, BOOL horizontal, WORD code, int16_t thumb);
  int MovieWidth() const;
  int MovieHeight() const;

  PlaybackScroll m_scrollY;
  PlaybackScroll m_scrollX;
  HRGN m_baseRegion = 0;
  HRGN m_stageRegion = 0;
  CKGStageButton* m_capturedObject = nullptr;
  int16_t m_maxWidth = 0;
  int16_t m_maxHeight = 0;
  CKGMovieSession* m_session;
};

/*
 * Shows the movie in a popup window, with scrolling, and passes mouse presses on to the stage
 * buttons. Painting copies the current clip's offscreen picture and then draws the stage objects
 * over it. Scroll positions are kept as zero or negative offsets, which are added to movie
 * coordinates to get window coordinates. BeginPlaybackPaint and EndPlaybackPaint must enclose
 * every change of those offsets, because the first takes the old offset out of the DC and the
 * second puts the current one in. m_capturedObject links a button press to its release.
 */
#include "playback_wnd.h"

#include <algorithm>

#include "library_binding.h"
#include "picture_clip.h"
#include "session.h"
#include "shell/app.h"
#include "shell/server_view.h"
#include "stage.h"
#include "stage_objects.h"

namespace {

constexpr DWORD kStyle = WS_POPUP | WS_VISIBLE;
constexpr WORD kPaintClipMovie = 1;
constexpr WORD kPaintClipStage = 2;
constexpr int kCursorPlaying = 11;
constexpr int kCursorNormal = 10;

}  // namespace

CKGPlaybackWnd::CKGPlaybackWnd(CKGMovieSession* session) : m_session(session) {
  const kg::movie::MovieHeader& header = session->GetHeader();
  // Sizes past the coordinate range are taken as its end.
  RECT r{0, 0, static_cast<int16_t>(std::min<int>(header.displayWidth, 0x7FFF)),
         static_cast<int16_t>(std::min<int>(header.displayHeight, 0x7FFF))};
  // The movie size is the client area, so the rectangle is widened by whatever frame the style
  // needs before the window is measured against the screen.
  AdjustWindowRect(&r, kStyle, FALSE);
  int width = r.right - r.left, height = r.bottom - r.top;
  int screenWidth = GetScreenWidth(), screenHeight = GetScreenHeight();
  m_maxWidth = static_cast<int16_t>(std::min(screenWidth, width));
  m_maxHeight = static_cast<int16_t>(std::min(screenHeight, height));
  // Centres the window: a width of 400 on a 640 screen gives x = 120. A movie as large as the
  // screen or larger starts at 0 and is cut to the screen size.
  int x = screenWidth > width ? (screenWidth - width) / 2 : 0;
  int y = screenHeight > height ? (screenHeight - height) / 2 : 0;
  Create("PlayBack", session->GetMovieFile().GetPath(), kStyle, x, y, m_maxWidth, m_maxHeight, 0, 0, nullptr);
  if (m_hWnd) Show();
}

CKGPlaybackWnd::~CKGPlaybackWnd() {
  // The session stops while the window still exists, since a running clip draws through this
  // window's DC.
  m_session->Stop();
  if (m_baseRegion) DeleteObject(m_baseRegion);
  if (m_stageRegion) DeleteObject(m_stageRegion);
  m_baseRegion = m_stageRegion = 0;
}

int CKGPlaybackWnd::MovieWidth() const { return m_session->GetHeader().displayWidth; }
int CKGPlaybackWnd::MovieHeight() const { return m_session->GetHeader().displayHeight; }

// Puts the DC into the state of a fresh one, with origin 0, so drawing does not depend on what
// earlier output selected. The changes last only until the RestoreDC in EndPlaybackPaint.
void CKGPlaybackWnd::ResetDC(WORD flags) {
  HDC dc = m_hDC;
  SetMapMode(dc, MM_TEXT);
  SetWindowOrg(dc, 0, 0);
  SetWindowExt(dc, 1, 1);
  SetViewportOrg(dc, 0, 0);
  SetViewportExt(dc, 1, 1);
  SetBkColor(dc, RGB(255, 255, 255));
  SetBkMode(dc, OPAQUE);
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  SetBrushOrg(dc, 0, 0);
  SetTextAlign(dc, 0);
  SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  SetROP2(dc, R2_COPYPEN);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  SetTextCharacterExtra(dc, 0);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SetPolyFillMode(dc, ALTERNATE);
  SetStretchBltMode(dc, BLACKONWHITE);
  SetTextColor(dc, RGB(0, 0, 0));
  if (flags & kPaintClipMovie) {
    HRGN clip = CreateRectRgn(0, 0, MovieWidth(), MovieHeight());
    if ((flags & kPaintClipStage) && m_stageRegion) {
      HRGN stage = CreateRectRgn(0, 0, 0, 0);
      CombineRgn(stage, m_stageRegion, 0, RGN_COPY);
      // The stage region is held in movie coordinates and the clip region in window coordinates,
      // so a copy is shifted by the scroll offset and the kept region stays as it is.
      OffsetRgn(stage, m_scrollX.pos, m_scrollY.pos);
      CombineRgn(clip, clip, stage, RGN_DIFF);
      DeleteObject(stage);
    }
    SelectClipRgn(dc, clip);
    // SelectClipRgn works with a copy of the region, so the handle can be deleted at once.
    DeleteObject(clip);
  }
}

// The scroll offset is removed before SaveDC, so the saved state is free of it. If a scroll moves
// the offset from -20 to -36, this adds 20 and EndPlaybackPaint adds -36, which leaves the origin
// at -36.
void CKGPlaybackWnd::BeginPlaybackPaint(WORD flags) {
  OffsetViewportOrg(m_hDC, -m_scrollX.pos, -m_scrollY.pos);
  SaveDC(m_hDC);
  ResetDC(flags);
  if (pfnPlayBeginPaint) pfnPlayBeginPaint();
}

void CKGPlaybackWnd::EndPlaybackPaint(WORD) {
  RestoreDC(m_hDC, -1);
  OffsetViewportOrg(m_hDC, m_scrollX.pos, m_scrollY.pos);
  // RestoreDC also brings back the old clip region, so the clip is rebuilt afterwards from the
  // kept regions and the current scroll offset.
  SetClipRegions(0, 0);
  if (pfnPlayEndPaint) pfnPlayEndPaint();
}

// Takes ownership of the regions passed in; 0 keeps the present one. The visible area is the base
// less the stage region, and the base is the whole movie if none was given.
void CKGPlaybackWnd::SetClipRegions(HRGN base, HRGN stage) {
  if (base) {
    if (m_baseRegion && m_baseRegion != base) DeleteObject(m_baseRegion);
    m_baseRegion = base;
  }
  if (stage) SetStageRegion(stage);
  if (!m_baseRegion) m_baseRegion = CreateRectRgn(0, 0, MovieWidth(), MovieHeight());
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  if (m_stageRegion)
    CombineRgn(clip, m_baseRegion, m_stageRegion, RGN_DIFF);
  else
    CombineRgn(clip, m_baseRegion, 0, RGN_COPY);
  OffsetRgn(clip, m_scrollX.pos, m_scrollY.pos);
  SelectClipRgn(m_hDC, clip);
  DeleteObject(clip);
}

void CKGPlaybackWnd::SetStageRegion(HRGN region) {
  // The same handle may be set again, and deleting it then would destroy the region about to be
  // kept.
  if (m_stageRegion && m_stageRegion != region) DeleteObject(m_stageRegion);
  m_stageRegion = region;
}

// Drops the pointer to a captured button, so later mouse messages cannot reach it through this
// window. The capture is released only if this window holds it.
void CKGPlaybackWnd::ForgetStageObject(const CKGStageShape* object) {
  if (!object || static_cast<const CKGStageShape*>(m_capturedObject) != object) return;
  m_capturedObject = nullptr;
  if (GetCapture() == m_hWnd) ReleaseCapture();
}

LRESULT CKGPlaybackWnd::OnPaint() {
  CKGStageObjectList* objects = m_session->GetStageObjects();
  if (objects) objects->UpdateWindowRegion();
  BeginPlaybackPaint(kPaintClipMovie | 4);
  BeginPaint(m_hWnd, &m_paint);
  CKGPictureTrack* track = m_session->GetPictureTrack();
  CKGPictureClip* clip = track ? track->GetCurrent() : nullptr;
  const RECT& r = m_paint.rcPaint;
  if (clip && clip->GetOffscreenDC() && clip->GetWindowDC())
    BitBlt(clip->GetWindowDC(), r.left, r.top, r.right - r.left, r.bottom - r.top, clip->GetOffscreenDC(),
           r.left - m_scrollX.pos, r.top - m_scrollY.pos, SRCCOPY);
  if (objects && m_stageRegion) {
    RECT moved = r;
    OffsetRect(&moved, m_scrollX.pos, m_scrollY.pos);
    if (RectInRegion(m_stageRegion, &moved)) objects->DrawInRect(r);
  }
  EndPaint(m_hWnd, &m_paint);
  EndPlaybackPaint(4);
  return 0;
}

// A positive result moves towards the end of the movie. With range 100 and offset -30, a thumb at
// 80 gives 80 - 30 = 50, and Scroll then sets the offset to -80. Scroll codes without a case give
// 0, which Scroll ignores.
int16_t CKGPlaybackWnd::ScrollDelta(const PlaybackScroll& axis, WORD code, int16_t thumb) {
  int delta = 0;
  switch (code) {
    case SB_LINEUP: delta = -kLineStep; break;
    case SB_LINEDOWN: delta = kLineStep; break;
    case SB_PAGEUP: delta = -axis.page; break;
    case SB_PAGEDOWN: delta = axis.page; break;
    case SB_THUMBTRACK: delta = thumb + axis.pos; break;
    case SB_TOP: delta = axis.pos; break;
    case SB_BOTTOM: delta = axis.range + axis.pos; break;
    default: return 0;
  }
  // Keeps the new offset between -range and 0. In the same example the step is held between -30
  // and 70.
  delta = std::clamp(delta, int(axis.pos), int(axis.range) + axis.pos);
  return static_cast<int16_t>(delta);
}

void CKGPlaybackWnd::Scroll(PlaybackScroll& axis, BOOL horizontal, WORD code, int16_t thumb) {
  int16_t delta = ScrollDelta(axis, code, thumb);
  if (delta == 0) return;
  BeginPlaybackPaint(kPaintClipMovie);
  // The offset changes between the begin and end calls, so each of them applies the right value.
  // The scroll bar counts upwards from 0 and is given the negated offset.
  axis.pos = static_cast<int16_t>(axis.pos - delta);
  if (horizontal)
    ScrollWindow(m_hWnd, -delta, 0, nullptr, nullptr);
  else
    ScrollWindow(m_hWnd, 0, -delta, nullptr, nullptr);
  SetScrollPos(m_hWnd, horizontal ? SB_HORZ : SB_VERT, -axis.pos, TRUE);
  if (pfnSetPlayWindowOrg) pfnSetPlayWindowOrg(m_scrollX.pos, m_scrollY.pos);
  EndPlaybackPaint(0);
  // Paints the uncovered strip at once instead of waiting for the message queue to run empty.
  UpdateWindow(m_hWnd);
}

LRESULT CKGPlaybackWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE: {
      int16_t width = static_cast<int16_t>(LOWORD(lParam)), height = static_cast<int16_t>(HIWORD(lParam));
      BeginPlaybackPaint(kPaintClipMovie | 4);
      m_scrollY.page = height;
      m_scrollX.page = width;
      m_scrollY.range = static_cast<int16_t>(std::max(0, m_maxHeight - height));
      // A window that grows may leave the old offset beyond the new range. With a range of 100, an
      // offset of -150 is pulled back to -100, so the range has to be set first.
      m_scrollY.pos = static_cast<int16_t>(-std::min<int>(-m_scrollY.pos, m_scrollY.range));
      m_scrollX.range = static_cast<int16_t>(std::max(0, m_maxWidth - width));
      m_scrollX.pos = static_cast<int16_t>(-std::min<int>(-m_scrollX.pos, m_scrollX.range));
      EndPlaybackPaint(4);
      return 0;
    }
    case WM_PAINT:
      return OnPaint();
    case WM_CHAR:
      if (CKGStage* stage = CKGStage::GetCurrent()) {
        POSITION pos = stage->GetFirstViewPosition();
        while (pos) {
          CView* view = stage->GetNextView(pos);
          if (view && view->IsKindOf(RUNTIME_CLASS(CServerView))) {
            // The key goes to the first server view found, and to no other.
            PostMessage(view->m_hWnd, WM_CHAR, wParam, lParam);
            break;
          }
        }
      }
      return 0;
    case WM_HSCROLL:
      // The scroll code is in wParam and the thumb position in the low word of lParam, as 16-bit
      // Windows packs them.
      Scroll(m_scrollX, TRUE, static_cast<WORD>(wParam), static_cast<int16_t>(LOWORD(lParam)));
      return 0;
    case WM_VSCROLL:
      Scroll(m_scrollY, FALSE, static_cast<WORD>(wParam), static_cast<int16_t>(LOWORD(lParam)));
      return 0;
    case WM_MOUSEMOVE: {
      if (m_capturedObject)
        m_capturedObject->TrackMouse(POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))});
      CKGApp* app = GetKGApp();
      CKGStage* stage = CKGStage::GetCurrent();
      if (app) {
        BOOL playing = stage && stage->GetPlayState() == 3;
        app->SetAppCursor(playing && !app->GetPlaybackDisplay() ? kCursorPlaying : kCursorNormal);
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
      OnButtonDown(POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))});
      return 0;
    case WM_LBUTTONUP:
      // The action may delete this window: nothing of it is used after.
      OnButtonUp(POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))});
      return 0;
    case WM_CLOSE:
      // Swallowing the message keeps the default handling from destroying the window.
      return 0;
    default:
      return CEPlainWindow::WindowProc(message, wParam, lParam);
  }
}

// The capture makes sure that the button's release arrives here even if the mouse has left the
// window by then.
void CKGPlaybackWnd::OnButtonDown(POINT point) {
  CKGStageObjectList* objects = m_session->GetStageObjects();
  CKGStageButton* button = objects ? objects->FindButtonAt(point) : nullptr;
  if (!button) return;
  m_capturedObject = button;
  SetCapture(m_hWnd);
  button->SetState(button->GetState() | CKGStageButton::kTracking);
  button->ShowPressed();
}

void CKGPlaybackWnd::OnButtonUp(POINT point) {
  CKGStageButton* button = m_capturedObject;
  if (!button || !(button->GetState() & CKGStageButton::kTracking)) return;
  // Cleared before the capture is released and the action runs, so neither finds a press still in
  // progress.
  m_capturedObject = nullptr;
  button->SetState(button->GetState() & ~(CKGStageButton::kTracking | CKGStageButton::kOutside));
  ReleaseCapture();
  // Letting go outside the button cancels the press without an action.
  if (!button->HitTest(point)) return;
  button->ShowReleased();
  button->DoAction();
}

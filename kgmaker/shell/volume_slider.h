// CKGVolumeSlider: the panel's vertical volume control, a groove with a
// bitmap thumb. The minimum lies at the top; the owner sets the range
// with SetRangeVertical and keeps two steps of its own here.
#pragma once

#include "shell/bitmap_slider.h"
#include "shell/contexthelp.h"

class CKGVolumeSlider : public CEVertSlider {
 public:
  CKGVolumeSlider() = default;

  virtual BOOL IsEnabled() const;
  virtual BOOL IsVisible() const;
  // Enable and disable repaint with erasing.
  virtual void Enable();
  virtual void Disable();
  virtual void Show();
  virtual void Hide();
  virtual void Resize(int width, int height);
  virtual void Move(int x, int y);
  virtual void SetHelpNameId(UINT id);
  virtual void SetHelpContext(UINT id);

  // The thumb from three numbered bitmaps (picture, mask, disabled),
  // stretched to minWidth when narrower.
  void SetThumbBitmaps(UINT normal, UINT mask, UINT disabled, int minWidth);

  // The owner's two steps; the page step is the level at or below which
  // the sound counts as off.
  void SetLineStep(LONG step) { m_lineStep = step; }
  LONG GetLineStep() const { return m_lineStep; }
  void SetPageStep(LONG step) { m_pageStep = step; }
  LONG GetPageStep() const { return m_pageStep; }
  const CKGContextHelp& GetContextHelp() const { return m_help; }

  void DrawTrack(HDC dc, const RECT& client) override;

  LRESULT OnLeftDownMessage(WPARAM wParam, LPARAM lParam);
  void OnRButtonDown(UINT flags, CPoint point);
  void OnContextHelp();
  void OnContextSearch();

 protected:
  DECLARE_MESSAGE_MAP()

  LONG m_lineStep = 4096;
  LONG m_pageStep = 4096;
  CKGContextHelp m_help;
};

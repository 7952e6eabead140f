// CKGCaptionsDlg: the modal editor of the caption set. It works on a copy
// of the application's set and shows the current caption in a caption
// window of its own, where the user moves, sizes and types it.
#pragma once

#include <foundation/dialog.h>

#include "caption.h"
#include "caption_set.h"
#include "resources/resource.h"

class CKGCaptionWindow;

class CKGCaptionsDlg : public CEDialog {
  DECLARE_DYNAMIC(CKGCaptionsDlg)
 public:
  explicit CKGCaptionsDlg(CWnd* parent = nullptr);
  ~CKGCaptionsDlg() override;

  // The text-box values of the current caption; nothing without one.
  void SetTextBox(int width, int height, int left, int top);
  // Takes the caption window's text, place and size into the current
  // caption and appends it to the list when it is not in it yet.
  void StoreCurrentCaption();
  BOOL IsFirstCaption() const;
  BOOL IsLastCaption() const;

  CKGCaption* m_pCurrentCaption = nullptr;
  CKGCaptionWindow* m_pCaptionWnd = nullptr;
  CKGCaptionSet m_workingSet;
  CKGCaptionSet m_savedSet;
  SHORT m_bSaveCancelled = 0;
  SHORT m_bMenuOpen = 0;

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  // The current caption when the dialog owns it (not yet in the list).
  void DropOwnCaption();
};

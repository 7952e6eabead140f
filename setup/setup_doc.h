// The installer's document and view: the single-document machinery wants
// both, and neither holds or shows anything. The frame is made without a
// creation context, so no view window is ever created.
#pragma once

#include <framework/document.h>

class CKGSetupDoc : public CDocument {
  DECLARE_DYNCREATE(CKGSetupDoc)
 public:
  CKGSetupDoc() = default;
  ~CKGSetupDoc() override = default;
  void Serialize(CArchive& ar) override;
  BOOL OnNewDocument() override;

 protected:
  DECLARE_MESSAGE_MAP()
};

class CKGSetupView : public CView {
  DECLARE_DYNCREATE(CKGSetupView)
 public:
  CKGSetupView() = default;
  ~CKGSetupView() override = default;
  void OnDraw(CDC* dc) override;

 protected:
  DECLARE_MESSAGE_MAP()
};

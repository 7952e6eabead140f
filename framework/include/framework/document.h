// Documents, views, frames and the single-document template.
//
// A document holds the data; its views show it and hear of every change
// through UpdateAllViews. A frame window carries the view. The template
// makes the three from their run-time classes.
#pragma once

#include "collections.h"
#include "window.h"

class CDocTemplate;
class CArchive;

struct CCreateContext {
  const CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};

// Frame styles of the framework (in the window style's low word, which
// USER leaves to the class).
#define FWS_ADDTOTITLE 0x00008000L

// The message a frame sends its descendants after the document is loaded.
#define WM_INITIALUPDATE 0x0364

class CDocument : public CCmdTarget {
  DECLARE_DYNAMIC(CDocument)
 public:
  CDocument() = default;
  ~CDocument() override;

  const CString& GetTitle() const { return m_strTitle; }
  virtual void SetTitle(LPCSTR title);
  const CString& GetPathName() const { return m_strPathName; }
  // Also makes the file name the title and adds the path to the recent files.
  virtual void SetPathName(LPCSTR path, BOOL addToRecent = TRUE);
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

  virtual BOOL IsModified() { return m_bModified; }
  virtual void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }

  void AddView(CView* view);
  void RemoveView(CView* view);
  POSITION GetFirstViewPosition() const { return m_viewList.GetHeadPosition(); }
  CView* GetNextView(POSITION& pos) const;
  // Tells every view but the sender (null for none) of a change.
  void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);

  // The overridable life of a document.
  virtual void DeleteContents() {}
  virtual BOOL OnNewDocument();
  // Reads the file through Serialize and takes its path as the document's.
  virtual BOOL OnOpenDocument(LPCSTR path);
  virtual BOOL OnSaveDocument(LPCSTR path);
  virtual void OnCloseDocument();
  virtual void ReportSaveLoadException(LPCSTR path, CException* e, BOOL saving, UINT defaultId);
  // Asks the user whether to save a modified document: FALSE when the
  // user cancels (or the save fails).
  virtual BOOL SaveModified();
  virtual BOOL CanCloseFrame(CFrameWnd* frame);
  // Saves under path, or asks for a name when path is null or replace is set.
  virtual BOOL DoSave(LPCSTR path, BOOL replace = TRUE);
  void Serialize(CArchive& ar) override;

  BOOL m_bAutoDelete = TRUE;

 protected:
  void OnFileSave();
  void OnFileSaveAs();
  void OnFileClose();
  DECLARE_MESSAGE_MAP()

  CString m_strTitle;
  CString m_strPathName;
  CDocTemplate* m_pDocTemplate = nullptr;
  CPtrList m_viewList;
  BOOL m_bModified = FALSE;

  friend class CDocTemplate;
};

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)
 public:
  CView() = default;
  ~CView() override;

  CDocument* GetDocument() const { return m_pDocument; }
  BOOL OnCmdMsg(UINT id, int code, void* extra) override;

  virtual void OnInitialUpdate();
  // Default: repaint the whole view.
  virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
  virtual void OnDraw(CDC* dc) = 0;
  virtual void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView);

  int OnCreate(CREATESTRUCT* cs);
  void OnPaint();

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void PostNcDestroy() override;
  LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

  CDocument* m_pDocument = nullptr;
  // Set while the frame's CreateView makes the window: a window the view
  // destroys during its own creation (to make it again) leaves the view.
  BOOL m_bInCreateView = FALSE;
  friend class CDocument;
  friend class CFrameWnd;
};

class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)
 public:
  CFrameWnd() = default;

  // Makes the frame window from resource id: its title string, menu,
  // icon and accelerators.
  virtual BOOL LoadFrame(UINT resourceId, DWORD style = 0x00CF0000L | FWS_ADDTOTITLE,
                         CWnd* parent = nullptr, CCreateContext* context = nullptr);
  BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
              CWnd* parent = nullptr, LPCSTR menuName = nullptr, DWORD exStyle = 0,
              CCreateContext* context = nullptr);

  CView* GetActiveView() const { return m_pViewActive; }
  void SetActiveView(CView* view, BOOL notify = TRUE);
  virtual CDocument* GetActiveDocument();
  CWnd* CreateView(CCreateContext* context, UINT id = 0xE900);
  // A window class of the framework with the program's icon resource id.
  LPCSTR GetIconWndClass(DWORD style, UINT resourceId);
  BOOL LoadAccelTable(LPCSTR name);
  // Sends the initial update to the views and shows the frame.
  void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
  virtual void OnUpdateFrameTitle(BOOL addToTitle);
  virtual void RecalcLayout();
  BOOL OnCmdMsg(UINT id, int code, void* extra) override;
  BOOL PreTranslateMessage(MSG* msg) override;

  int OnCreate(CREATESTRUCT* cs);
  void OnClose();
  void OnSize(UINT type, int cx, int cy);
  void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
  void OnDropFiles(HANDLE drop);
  // The shell's open through DDE, for the application's main window.
  LRESULT OnDDEInitiate(WPARAM client, LPARAM atoms);
  LRESULT OnDDEExecute(WPARAM client, LPARAM commands);
  LRESULT OnDDETerminate(WPARAM client, LPARAM);

  UINT m_nIDHelp = 0;
  BOOL m_bAutoMenuEnable = TRUE;

 protected:
  void PostNcDestroy() override;
  DECLARE_MESSAGE_MAP()

  CView* m_pViewActive = nullptr;
  HACCEL m_hAccelTable = 0;
  CString m_strTitle;
};

class CDocTemplate : public CCmdTarget {
  DECLARE_DYNAMIC(CDocTemplate)
 public:
  // The parts of the template string, separated by "\n".
  enum DocStringIndex {
    windowTitle,
    docName,
    fileNewName,
    filterName,
    filterExt,
    regFileTypeId,
    regFileTypeName,
  };
  CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
               const CRuntimeClass* viewClass);

  virtual BOOL GetDocString(CString& part, DocStringIndex index) const;
  virtual void AddDocument(CDocument* doc);
  virtual void RemoveDocument(CDocument* doc);
  virtual POSITION GetFirstDocPosition() const = 0;
  virtual CDocument* GetNextDoc(POSITION& pos) const = 0;
  virtual CDocument* CreateNewDocument();
  virtual CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other);
  virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible = TRUE);
  virtual BOOL SaveAllModified();
  virtual void CloseAllDocuments(BOOL endSession);
  // Opens path as the document, or a new empty document for null.
  virtual CDocument* OpenDocumentFile(LPCSTR path, BOOL makeVisible = TRUE) = 0;
  virtual void SetDefaultTitle(CDocument* doc) = 0;

  UINT m_nIDResource;
  const CRuntimeClass* m_pDocClass;
  const CRuntimeClass* m_pFrameClass;
  const CRuntimeClass* m_pViewClass;
  CString m_strDocStrings;
};

class CSingleDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CSingleDocTemplate)
 public:
  CSingleDocTemplate(UINT resourceId, const CRuntimeClass* docClass,
                     const CRuntimeClass* frameClass, const CRuntimeClass* viewClass);
  ~CSingleDocTemplate() override;

  void AddDocument(CDocument* doc) override;
  void RemoveDocument(CDocument* doc) override;
  POSITION GetFirstDocPosition() const override;
  CDocument* GetNextDoc(POSITION& pos) const override;
  CDocument* OpenDocumentFile(LPCSTR path, BOOL makeVisible = TRUE) override;
  void SetDefaultTitle(CDocument* doc) override;

 protected:
  CDocument* m_pOnlyDoc = nullptr;
};

// Message maps, command routing through frame, view, document and
// application, update handlers, and the document's updates of its views.
#include <gtest/gtest.h>

#include <string>

#include <framework/app.h>
#include <framework/dialog.h>

namespace {

// Drives message maps by calling WindowProc, OnCmdMsg and DoUpdate directly on objects that have
// no real window, so no message loop is needed. The handlers append to a log string on their own
// object, and the tests compare those logs to see which object and which map entry answered. Later
// tests link views, a document, a frame and an application to check command routing and view
// updates. The application object has to exist before a command can reach it, since the frame is
// not told about it.
constexpr UINT kWmTimer = 0x0113;
constexpr UINT kWmCommand = 0x0111;
constexpr UINT kWmNcHitTest = 0x0084;
constexpr UINT kSetVolume = 0x0400 + 100;

class CBaseWnd : public CWnd {
 public:
  std::string log;
  void OnTimer(UINT id) { log += "base-timer " + std::to_string(id) + ";"; }
  // Answers 2 for just one point with a negative y, so a test can tell whether the coordinates
  // were unpacked as signed words.
  UINT OnNcHitTest(CPoint p) { return p.x == 5 && p.y == -3 ? 2 : 1; }
  void OnPlay() { log += "base-play;"; }
  void OnStop() { log += "base-stop;"; }
  void OnUpdateStop(CCmdUI* ui) { ui->Enable(FALSE); }
  void OnNameChanged() { log += "edit-change;"; }
  LRESULT OnSetVolume(WPARAM w, LPARAM l) { return static_cast<LRESULT>(w) + l; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
  ON_WM_TIMER()
  ON_WM_NCHITTEST()
  ON_COMMAND(100, OnPlay)
  ON_COMMAND(101, OnStop)
  ON_UPDATE_COMMAND_UI(101, OnUpdateStop)
  ON_EN_CHANGE(300, OnNameChanged)
  ON_MESSAGE(kSetVolume, OnSetVolume)
END_MESSAGE_MAP()

class CDerivedWnd : public CBaseWnd {
 public:
  // Not an override: the base's OnTimer isn't virtual, so this one runs only because the derived
  // map has its own timer entry.
  void OnTimer(UINT id) { log += "derived-timer " + std::to_string(id) + ";"; }
  void OnPlayDerived() { log += "derived-play;"; }
  void OnUpdatePlay(CCmdUI* ui) { ui->SetCheck(1); }
  DECLARE_MESSAGE_MAP()
};

// The derived map is searched first and the base map after it. Command 101, the hit test and the
// private message have no entry here and so fall through to CBaseWnd.
BEGIN_MESSAGE_MAP(CDerivedWnd, CBaseWnd)
  ON_WM_TIMER()
  ON_COMMAND(100, OnPlayDerived)
  ON_UPDATE_COMMAND_UI(100, OnUpdatePlay)
END_MESSAGE_MAP()

// Records what an update handler asked for.
class CTestCmdUI : public CCmdUI {
 public:
  // -1 means the handler never asked, which keeps it apart from a real answer of FALSE or 0.
  int enabled = -1, checked = -1;
  std::string text;
  void Enable(BOOL on) override {
    // The base still gets the call, whereas SetCheck and SetText only record, so no menu item is
    // needed behind them.
    CCmdUI::Enable(on);
    enabled = on;
  }
  void SetCheck(int check) override { checked = check; }
  void SetText(LPCSTR t) override { text = t; }
};

TEST(MessageMap, DispatchesMessagesCommandsAndUpdatesWithDerivedOverrides) {
  CBaseWnd base;
  CDerivedWnd derived;

  base.WindowProc(kWmTimer, 78, 0);
  derived.WindowProc(kWmTimer, 88, 0);
  EXPECT_EQ(base.log, "base-timer 78;");
  EXPECT_EQ(derived.log, "derived-timer 88;");

  // The derived entry for command 100 hides the base's; 101 is inherited.
  base.log.clear();
  derived.log.clear();
  base.WindowProc(kWmCommand, 100, 0);
  derived.WindowProc(kWmCommand, 100, 0);
  derived.WindowProc(kWmCommand, 101, 0);
  EXPECT_EQ(base.log, "base-play;");
  EXPECT_EQ(derived.log, "derived-play;base-stop;");
  // Neither map has 102, so the search runs out and reports FALSE.
  EXPECT_FALSE(derived.OnCmdMsg(102, CN_COMMAND, nullptr));

  // A control's notification: the control in the low word, the code high.
  derived.log.clear();
  // 0x0300 is EN_CHANGE, the code the entry for control 300 asks for. Of the three messages only
  // this one matches both id and code, so the log holds a single entry.
  derived.WindowProc(kWmCommand, 300, MAKELONG(0x55, 0x0300));
  derived.WindowProc(kWmCommand, 300, MAKELONG(0x55, 0x0400));  // another code
  derived.WindowProc(kWmCommand, 300, 0);                         // a menu command 300
  EXPECT_EQ(derived.log, "edit-change;");

  // Results come back through WindowProc.
  EXPECT_EQ(derived.WindowProc(kSetVolume, 188, 2048), 188 + 2048);
  // 0xFFFD read as a signed 16-bit word is -3, so the handler returns 2. Read as unsigned it would
  // be 65533 and the answer would be 1.
  EXPECT_EQ(derived.WindowProc(kWmNcHitTest, 0, MAKELONG(5, 0xFFFD)), 2);
  EXPECT_EQ(derived.WindowProc(kWmNcHitTest, 0, MAKELONG(5, 3)), 1);

  CTestCmdUI stop;
  stop.m_nID = 101;
  // The result tells whether an update handler was found, not whether the item ended up enabled:
  // here it is TRUE although the handler disables the item.
  EXPECT_TRUE(stop.DoUpdate(&derived));
  EXPECT_EQ(stop.enabled, FALSE);
  CTestCmdUI play;
  play.m_nID = 100;
  EXPECT_TRUE(play.DoUpdate(&derived));
  EXPECT_EQ(play.checked, 1);
  EXPECT_TRUE(play.DoUpdate(&derived));
  CTestCmdUI basePlay;
  basePlay.m_nID = 100;
  EXPECT_FALSE(basePlay.DoUpdate(&base));  // the base has no update for 100
  EXPECT_EQ(basePlay.checked, -1);
}

// ---- Documents, views, frames ---------------------------------------------------

struct Update {
  // Null when the update went to all views.
  CView* sender;
  LPARAM hint;
  CObject* object;
};

// Shares one command with the frame (57603) and one with the view and the application (57634), so
// the routing test can see who wins.
class CTestDoc : public CDocument {
  DECLARE_DYNCREATE(CTestDoc)
 public:
  std::string log;
  void OnSave() { log += "doc-save;"; }
  void OnCopy() { log += "doc-copy;"; }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestDoc, CDocument)
BEGIN_MESSAGE_MAP(CTestDoc, CDocument)
  ON_COMMAND(57603, OnSave)
  ON_COMMAND(57634, OnCopy)
END_MESSAGE_MAP()

class CTestView : public CView {
  DECLARE_DYNCREATE(CTestView)
 public:
  std::vector<Update> updates;
  std::string log;
  void OnDraw(CDC*) override {}
  void OnUpdate(CView* sender, LPARAM hint, CObject* object) override {
    // The base is not called, so an update only leaves this record and repaints nothing.
    updates.push_back({sender, hint, object});
  }
  void OnCopy() { log += "view-copy;"; }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestView, CView)
BEGIN_MESSAGE_MAP(CTestView, CView)
  ON_COMMAND(57634, OnCopy)
END_MESSAGE_MAP()

TEST(Document, UpdateAllViewsReachesEveryViewButTheSender) {
  CTestDoc doc;
  // The document is on the stack, and the views, declared after it, are destroyed before it. With
  // auto-delete on, losing its last view would make the document delete itself.
  doc.m_bAutoDelete = FALSE;
  CTestView a, b, c;
  doc.AddView(&a);
  doc.AddView(&b);
  doc.AddView(&c);
  EXPECT_EQ(b.GetDocument(), &doc);

  CTestDoc hintObject;
  // The value is 3 * 65536 + 105 = 196713; HIWORD gives the 3 back below.
  LPARAM hint = MAKELONG(105, 3);  // state 3 in the high word
  doc.UpdateAllViews(&b, hint, &hintObject);
  ASSERT_EQ(a.updates.size(), 1u);
  EXPECT_TRUE(b.updates.empty());
  ASSERT_EQ(c.updates.size(), 1u);
  EXPECT_EQ(a.updates[0].sender, &b);
  EXPECT_EQ(a.updates[0].hint, hint);
  EXPECT_EQ(a.updates[0].object, &hintObject);
  EXPECT_EQ(HIWORD(c.updates[0].hint), 3);

  // No sender: all of them; the initial update comes with hint 0.
  doc.UpdateAllViews(nullptr, MAKELONG(106, 42));
  // This is b's first update, because it was the sender of the previous one.
  EXPECT_EQ(b.updates.size(), 1u);
  EXPECT_EQ(b.updates[0].hint, MAKELONG(106, 42));
  EXPECT_EQ(b.updates[0].object, nullptr);
  c.OnInitialUpdate();
  EXPECT_EQ(c.updates.back().hint, 0);

  // A view that goes away is no longer updated.
  {
    // The view leaves the document in its own destructor; no RemoveView call is needed, and the
    // later update must not touch it.
    CTestView d;
    doc.AddView(&d);
  }
  doc.RemoveView(&a);
  EXPECT_EQ(a.GetDocument(), nullptr);
  doc.UpdateAllViews(nullptr, 7);
  // Two updates came before the removal; the one with hint 7 did not arrive.
  EXPECT_EQ(a.updates.size(), 2u);
  EXPECT_EQ(c.updates.back().hint, 7);
  int count = 0;
  for (POSITION p = doc.GetFirstViewPosition(); p; doc.GetNextView(p)) ++count;
  // b and c are left: a was removed and d destroyed.
  EXPECT_EQ(count, 2);
}

TEST(Document, ModifiedFlagAndNewDocument) {
  CTestDoc doc;
  doc.m_bAutoDelete = FALSE;
  EXPECT_FALSE(doc.IsModified());
  doc.SetModifiedFlag();
  EXPECT_TRUE(doc.IsModified());
  // Starting a new document clears the modified flag, so SaveModified can agree without asking the
  // user.
  EXPECT_TRUE(doc.OnNewDocument());
  EXPECT_FALSE(doc.IsModified());
  EXPECT_TRUE(doc.SaveModified());  // nothing to ask about
}

class CTestApp : public CWinApp {
 public:
  std::string log;
  void OnAbout() { log += "app-about;"; }
  // Must stay silent in the routing test, since the view takes the same command earlier on the
  // route.
  void OnCopy() { log += "app-copy;"; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
  ON_COMMAND(57664, OnAbout)
  ON_COMMAND(57634, OnCopy)
END_MESSAGE_MAP()

class CTestFrame : public CFrameWnd {
 public:
  std::string log;
  void OnHelp() { log += "frame-help;"; }
  void OnSave() { log += "frame-save;"; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
  ON_COMMAND(2000, OnHelp)
  ON_COMMAND(57603, OnSave)
END_MESSAGE_MAP()

TEST(Frame, RoutesCommandsToViewDocumentFrameThenApplication) {
  // Constructing the application makes it the one AfxGetApp returns, and that is how the frame's
  // route can end here.
  CTestApp app;
  CTestDoc doc;
  doc.m_bAutoDelete = FALSE;
  CTestView view;
  doc.AddView(&view);
  CTestFrame frame;
  frame.SetActiveView(&view, FALSE);
  EXPECT_EQ(frame.GetActiveDocument(), &doc);

  // View, document and application all have an entry for 57634; the first one found handles it and
  // the search stops, so only the view's log changes.
  frame.WindowProc(kWmCommand, 57634, 0);  // the view has it first
  frame.WindowProc(kWmCommand, 57603, 0);  // the document before the frame
  frame.WindowProc(kWmCommand, 2000, 0);   // only the frame
  frame.WindowProc(kWmCommand, 57664, 0);  // only the application
  EXPECT_EQ(view.log, "view-copy;");
  EXPECT_EQ(doc.log, "doc-save;");
  EXPECT_EQ(frame.log, "frame-help;");
  EXPECT_EQ(app.log, "app-about;");
  // The frame holds a plain pointer to a view on the stack, so it is cleared before either is
  // destroyed.
  frame.SetActiveView(nullptr, FALSE);
}

TEST(DocTemplate, SplitsTheTemplateStringIntoParts) {
  CSingleDocTemplate tmpl(2, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CFrameWnd),
                          RUNTIME_CLASS(CTestView));
  // Parts are separated by newlines and counted from 0. The leading newline makes part 0, the
  // window title, empty, which GetDocString reports as FALSE; .kgm is part 4.
  tmpl.m_strDocStrings =
      "\nMervo Kinoglyph\nMervo Kinoglyph Movie 2.0\nKinoglyph Movies (*.kgm)\n.kgm\n"
      "KinoglyphMoviev2\nMervo Kinoglyph Movie 2.0";
  CString part;
  EXPECT_FALSE(tmpl.GetDocString(part, CDocTemplate::windowTitle));
  EXPECT_TRUE(part.IsEmpty());
  EXPECT_TRUE(tmpl.GetDocString(part, CDocTemplate::docName));
  EXPECT_EQ(part, "Mervo Kinoglyph");
  tmpl.GetDocString(part, CDocTemplate::filterExt);
  EXPECT_EQ(part, ".kgm");
  tmpl.GetDocString(part, CDocTemplate::regFileTypeId);
  EXPECT_EQ(part, "KinoglyphMoviev2");
  tmpl.GetDocString(part, CDocTemplate::regFileTypeName);
  EXPECT_EQ(part, "Mervo Kinoglyph Movie 2.0");

  CDocument* doc = tmpl.CreateNewDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->IsKindOf(RUNTIME_CLASS(CTestDoc)));
  EXPECT_EQ(doc->GetDocTemplate(), &tmpl);
  POSITION p = tmpl.GetFirstDocPosition();
  // GetNextDoc returns the document at p and moves p on; null means there are no more.
  EXPECT_EQ(tmpl.GetNextDoc(p), doc);
  EXPECT_EQ(p, nullptr);
  // The document takes itself off the template's list, so it has to go while tmpl still exists.
  delete doc;
  EXPECT_EQ(tmpl.GetFirstDocPosition(), nullptr);
}

TEST(App, KeepsFourRecentFilesNewestFirst) {
  CTestApp app;
  EXPECT_EQ(AfxGetApp(), &app);
  for (const char* f : {"C:\\A.KGM", "C:\\B.KGM", "C:\\C.KGM", "C:\\D.KGM", "C:\\E.KGM"})
    app.AddToRecentFileList(f);
  // Five names go into four places: the list is E, D, C, B, and A has dropped off the end.
  EXPECT_EQ(app.m_strRecentFiles[0], "C:\\E.KGM");
  EXPECT_EQ(app.m_strRecentFiles[3], "C:\\B.KGM");
  // Names are compared without regard to case, and the new spelling replaces the old. C was third,
  // so E and D each move down one and B keeps its place.
  app.AddToRecentFileList("c:\\c.kgm");  // a name in the list moves up
  EXPECT_EQ(app.m_strRecentFiles[0], "c:\\c.kgm");
  EXPECT_EQ(app.m_strRecentFiles[1], "C:\\E.KGM");
  EXPECT_EQ(app.m_strRecentFiles[2], "C:\\D.KGM");
  EXPECT_EQ(app.m_strRecentFiles[3], "C:\\B.KGM");

  // TRUE asks for another idle call with a higher count; FALSE lets the loop wait for messages.
  EXPECT_TRUE(app.OnIdle(0));
  EXPECT_FALSE(app.OnIdle(1));
}

}  // namespace

namespace {

class CTestDialog : public CDialog {
 public:
  // The template id also becomes the dialog's help id, as the test checks.
  CTestDialog() : CDialog(1555u) {}
  std::string log;
  BOOL OnInitDialog() override {
    log += "init;";
    CDialog::OnInitDialog();
    return FALSE;  // this dialog sets the focus itself
  }
  // Leaves out the base's OnOK, which would end the dialog, so the test can go on sending
  // commands.
  void OnOK() override { log += "ok;"; }
  void OnHelp() { log += "help;"; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestDialog, CDialog)
  ON_COMMAND(2000, OnHelp)
END_MESSAGE_MAP()

TEST(Dialog, InitOkAndCommandsReachTheDerivedDialog) {
  CTestDialog dlg;
  EXPECT_EQ(dlg.m_nIDHelp, 1555u);
  const HWND fake = 0x2345;  // a handle bound without a window behind it
  // FrameworkDlgProc gets only a handle, so the dialog must be bound to it first to be found.
  ASSERT_TRUE(dlg.Attach(fake));
  // FALSE is OnInitDialog's own result passed back; the "init;" in the log shows that it ran.
  EXPECT_FALSE(FrameworkDlgProc(fake, 0x0110, 0, 0));  // WM_INITDIALOG
  EXPECT_FALSE(FrameworkDlgProc(fake, 0x0113, 0, 0));  // anything else: USER's default
  dlg.WindowProc(kWmCommand, IDOK, 0);
  dlg.WindowProc(kWmCommand, 2000, 0);
  dlg.WindowProc(kWmCommand, IDCANCEL, 0);  // the base's OnCancel ends the dialog
  EXPECT_EQ(dlg.log, "init;ok;help;");
  // Unbinds the made-up handle before the destructor runs, so the dialog does not treat it as a
  // window of its own.
  dlg.Detach();
}

}  // namespace

namespace {

TEST(CmdUI, ItemsWithoutAnyHandlerAreDisabledWhenAsked) {
  CDerivedWnd wnd;
  CTestCmdUI withCommand;
  withCommand.m_nID = 101;  // update handler: it decides
  // The TRUE asks for items without a handler to be disabled. It does not matter here, as an
  // update handler is found and answers first.
  EXPECT_TRUE(withCommand.DoUpdate(&wnd, TRUE));
  EXPECT_EQ(withCommand.enabled, FALSE);

  CTestCmdUI commandOnly;
  commandOnly.m_nID = 300;  // a notification entry is no command handler
  EXPECT_FALSE(commandOnly.DoUpdate(&wnd, TRUE));
  EXPECT_EQ(commandOnly.enabled, FALSE);

  wnd.log.clear();
  CTestCmdUI handled;
  handled.m_nID = 101;
  FW_CMDHANDLERINFO info;
  // Passing an info block turns the call into a lookup: the target is filled in and the handler is
  // left uncalled.
  EXPECT_TRUE(wnd.OnCmdMsg(100, CN_COMMAND, &info));  // a query runs nothing
  EXPECT_EQ(info.target, &wnd);
  EXPECT_EQ(wnd.log, "");

  CBaseWnd base;
  CTestCmdUI play;
  play.m_nID = 100;  // a command handler but no update handler: left alone
  EXPECT_FALSE(play.DoUpdate(&base, TRUE));
  EXPECT_EQ(play.enabled, -1);
  CTestCmdUI system;
  system.m_nID = 0xF060;  // the system's close
  // Nothing handles this id either, yet unlike 300 above it stays untouched even with TRUE.
  EXPECT_FALSE(system.DoUpdate(&base, TRUE));
  EXPECT_EQ(system.enabled, -1);
  CTestCmdUI unknown;
  unknown.m_nID = 4711;
  // With FALSE an item nobody handles is left as it was.
  EXPECT_FALSE(unknown.DoUpdate(&base, FALSE));
  EXPECT_EQ(unknown.enabled, -1);
}

}  // namespace

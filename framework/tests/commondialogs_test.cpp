// CFileDialog and CFontDialog over COMMDLG: the dialog window becomes the
// object's, its message map sees the controls, and COMMDLG's notifications
// reach the virtual handlers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <framework/app.h>
#include <framework/commondialogs.h>

#include "session_fixture.h"

namespace {

using win16::user::ClickDlgItem;
using win16::user::QueueDialogAnswer;

// Records what the handlers receive, so that the tests can compare it after the dialog has closed.
class CTestFileDialog : public CFileDialog {
 public:
  CTestFileDialog(BOOL open, DWORD flags)
      : CFileDialog(open, "txt", nullptr, flags, "Texter (*.txt)|*.txt|Alla filer (*.*)|*.*||") {}

  BOOL OnInitDialog() override {
    // Checked before the base class runs: the handle must be bound and the controls present by
    // then.
    initBound = m_hWnd != 0 && ::GetDlgItem(m_hWnd, kCdFileList) != 0;
    return CFileDialog::OnInitDialog();
  }
  BOOL OnFileNameOK() override {
    okPaths.push_back(std::string(static_cast<LPCSTR>(GetPathName())));
    // TRUE keeps the dialog open. The count is 1 after the first name and 2 after the second,
    // which returns FALSE and is accepted.
    return okPaths.size() == 1;  // the first name is refused
  }
  void OnLBSelChangedNotify(UINT listId, UINT index, UINT code) override {
    selections.push_back({listId, index, code});
  }
  // Not virtual: the message map entry below is what calls it.
  void OnNameChange() { ++nameChanges; }

  bool initBound = false;
  std::vector<std::string> okPaths;
  std::vector<std::vector<UINT>> selections;
  int nameChanges = 0;

 protected:
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestFileDialog, CFileDialog)
  ON_CONTROL(EN_CHANGE, kCdFileName, OnNameChange)
END_MESSAGE_MAP()

class CommonDialogsTest : public win16::testing::SessionTest {
 protected:
  // Two files in the current directory give the list an entry 1 and let short names resolve to
  // full paths.
  void SetUp() override {
    session.WriteFile("C:\\DOCS\\A.TXT", "a");
    session.WriteFile("C:\\DOCS\\B.TXT", "b");
    win16::dos::SetCurrentDirectory("C:\\DOCS");
  }
  // An answer left over from one test would otherwise be given to a dialog of the next.
  void TearDown() override { win16::user::ClearDialogAnswers(); }
};

TEST_F(CommonDialogsTest, TheFileDialogsHandlersSeeTheDialog) {
  CWinApp app;
  CTestFileDialog dialog(TRUE, OFN_FILEMUSTEXIST);
  EXPECT_TRUE(dialog.m_ofn.Flags & OFN_ENABLEHOOK);
  EXPECT_FALSE(dialog.m_ofn.Flags & OFN_SHOWHELP);
  // DoModal returns only when the dialog has closed, so the steps are queued beforehand and run
  // while it is open.
  QueueDialogAnswer([&](HWND d) {
    EXPECT_EQ(CWnd::FromHandlePermanent(d), &dialog);
    SendDlgItemMessage(d, kCdFileList, LB_SETCURSEL, 1, 0);
    // LB_SETCURSEL sends no notification of its own, so the test sends the one a user's click
    // would cause.
    SendMessage(d, WM_COMMAND, kCdFileList, MAKELPARAM(GetDlgItem(d, kCdFileList), LBN_SELCHANGE));
    ClickDlgItem(d, IDOK);  // refused by OnFileNameOK
    // Typed without an extension; the default "txt" completes it to A.TXT.
    SetDlgItemText(d, kCdFileName, "a");
    ClickDlgItem(d, IDOK);
  });
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(dialog.initBound);
  // The object lets go of the handle once the dialog has ended.
  EXPECT_EQ(dialog.m_hWnd, 0);
  EXPECT_EQ(dialog.okPaths, (std::vector<std::string>{"C:\\DOCS\\B.TXT", "C:\\DOCS\\A.TXT"}));
  EXPECT_EQ(dialog.selections, (std::vector<std::vector<UINT>>{{kCdFileList, 1, CD_LBSELCHANGE}}));
  // A lower bound, because the field may report more changes than the two the test causes.
  EXPECT_GE(dialog.nameChanges, 2);
  EXPECT_EQ(std::string(static_cast<LPCSTR>(dialog.GetPathName())), "C:\\DOCS\\A.TXT");
  EXPECT_EQ(std::string(static_cast<LPCSTR>(dialog.GetFileName())), "A.TXT");
  EXPECT_EQ(std::string(static_cast<LPCSTR>(dialog.GetFileExt())), "TXT");

  CTestFileDialog cancelled(FALSE, 0);
  win16::user::AnswerNextBox(IDCANCEL);
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
}

TEST_F(CommonDialogsTest, AnApplicationWithHelpGetsTheHelpButton) {
  CWinApp app;
  // Set before the dialogs are constructed, since their flags are checked without running them.
  app.m_pszHelpFilePath = "C:\\KINO\\KG.HLP";
  CFileDialog dialog(TRUE);
  EXPECT_TRUE(dialog.m_ofn.Flags & OFN_SHOWHELP);
  CFontDialog font;
  EXPECT_TRUE(font.m_cf.Flags & CF_SHOWHELP);
  app.m_pszHelpFilePath = nullptr;
}

TEST_F(CommonDialogsTest, ThePromptForAFileNameRunsAFileDialog) {
  CWinApp app;
  // Goes in as the proposed name and comes back as the full path.
  CString name = "b.txt";
  std::vector<std::string> types;
  std::string typed;
  QueueDialogAnswer([&](HWND d) {
    char text[64] = {};
    GetDlgItemText(d, kCdFileName, text, sizeof text);
    typed = text;
    for (LRESULT i = 0; i < SendDlgItemMessage(d, kCdFileTypes, CB_GETCOUNT, 0, 0); ++i) {
      SendDlgItemMessage(d, kCdFileTypes, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
      types.push_back(text);
    }
    ClickDlgItem(d, IDOK);
  });
  // With a null template, the type list holds just the entry for all files.
  ASSERT_TRUE(app.DoPromptFileName(name, 0, OFN_FILEMUSTEXIST, TRUE, nullptr));
  EXPECT_EQ(std::string(static_cast<LPCSTR>(name)), "C:\\DOCS\\B.TXT");
  EXPECT_EQ(typed, "b.txt");
  EXPECT_EQ(types, std::vector<std::string>{"Alla filer (*.*)"});

  win16::user::AnswerNextBox(IDCANCEL);
  EXPECT_FALSE(app.DoPromptFileName(name, 0, 0, FALSE, nullptr));
}

TEST_F(CommonDialogsTest, TheFontDialogStartsFromItsFontAndReturnsTheChoice) {
  CWinApp app;
  LOGFONT lf{};
  // A negative height means character height in pixels, without internal leading.
  lf.lfHeight = -13;
  strcpy(lf.lfFaceName, "Courier New");
  CFontDialog dialog(&lf);
  dialog.m_cf.rgbColors = RGB(0, 128, 0);
  std::string face;
  bool bound = false;
  QueueDialogAnswer([&](HWND d) {
    bound = CWnd::FromHandlePermanent(d) == &dialog;
    char text[64] = {};
    // In the font dialog the control with this id shows the face name.
    GetDlgItemText(d, kCdFileTypes, text, sizeof text);
    face = text;
    ClickDlgItem(d, IDOK);
  });
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(bound);
  EXPECT_EQ(face, "Courier New");
  EXPECT_EQ(std::string(static_cast<LPCSTR>(dialog.GetFaceName())), "Courier New");
  // Sizes are in tenths of a point: 13 * 72 / 96 is 9.75, rounded to 10 points, hence 100.
  EXPECT_EQ(dialog.GetSize(), 100);  // 13 pixels at 96 per inch are 10 points
  // Nothing in the dialog picked another colour, so the initial one must come back.
  EXPECT_EQ(dialog.GetColor(), RGB(0, 128, 0));
}

}  // namespace

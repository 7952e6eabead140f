// The error-frame chain: push, pop, raise with pass-down, nesting, and
// the fatal boxes it ends in.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <framework/resources.h>

#include "foundation/errorframe.h"
#include "foundation/guardedwindows.h"
#include "session_fixture.h"

namespace {

TEST(ErrorFrameTest, ABodyThatCompletesLeavesTheCodesAlone) {
  ErrorFrame outer;
  int caught = CatchFrameError(outer, [&] {
    ErrorFrame inner;
    EXPECT_EQ(CatchFrameError(inner, [] { EXPECT_EQ(GetFrameErrorCode(), 0); }), 0);
    // The inner frame is gone; the code seen is the outer frame's.
    EXPECT_EQ(foundation::detail::TopFrame(), &outer);
    EXPECT_EQ(GetFrameErrorCode(), 0);
  });
  EXPECT_EQ(caught, 0);
  EXPECT_EQ(foundation::detail::TopFrame(), nullptr);
}

TEST(ErrorFrameTest, NestedFramesPassTheFirstCodeOutward) {
  std::vector<std::string> trail;
  std::vector<int> destroyed;
  struct Guard {
    std::vector<int>* log;
    int id;
    ~Guard() { log->push_back(id); }
  };
  ErrorFrame outer;
  int outerCaught = CatchFrameError(outer, [&] {
    Guard g{&destroyed, 1};
    ErrorFrame inner;
    int innerCaught = CatchFrameError(inner, [&] {
      Guard g2{&destroyed, 2};
      RaiseFrameError(IDS_FATAL_REGISTERCLASS);
    });
    EXPECT_EQ(innerCaught, 1);
    trail.push_back("inner catch path");
    ReraiseFrameError();
  });
  EXPECT_EQ(outerCaught, 1);
  EXPECT_EQ(GetFrameErrorCode(), IDS_FATAL_REGISTERCLASS);  // passed out of the bottom frame
  EXPECT_EQ(trail, std::vector<std::string>{"inner catch path"});
  EXPECT_EQ(destroyed, (std::vector<int>{2, 1}));  // the bodies' locals were destroyed
  EXPECT_EQ(foundation::detail::TopFrame(), nullptr);
}

int Callback(int x) { return x; }

class CheckedCallTest : public win16::testing::SessionTest {};

TEST_F(CheckedCallTest, CheckedMakeProcInstanceRaises265) {
  FARPROC proc = win16::Proc<int(int)>(&Callback);
  ErrorFrame frame;
  FARPROC got;
  EXPECT_EQ(CatchFrameError(frame, [&] { got = CheckedMakeProcInstance(proc, 0); }), 0);
  EXPECT_TRUE(bool(got));
  // No thunk for a null procedure.
  EXPECT_EQ(CatchFrameError(frame, [&] { got = CheckedMakeProcInstance(nullptr, 0); }), 1);
  EXPECT_EQ(GetFrameErrorCode(), IDS_FATAL_MAKEPROCINSTANCE);
}

TEST(ErrorFrameTest, OtherExceptionsLeaveTheChainAsItWas) {
  ErrorFrame frame;
  bool caught = false;
  try {
    CatchFrameError(frame, [] { throw std::runtime_error("not a frame error"); });
  } catch (const std::runtime_error&) {
    caught = true;
  }
  EXPECT_TRUE(caught);
  EXPECT_EQ(foundation::detail::TopFrame(), nullptr);
}

// The fatal boxes as the user sees them: with the program's string table,
// answered with OK.
class FatalBoxTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    module = LoadLibrary(session.InstallModule("FOUNDRES.DLL", "C:\\KINO").c_str());
    ASSERT_GT(module, 32);
    AfxSetResourceHandle(module);
  }
  void TearDown() override {
    AfxSetResourceHandle(0);
    FreeLibrary(module);
  }
  struct Box {
    HWND owner;
    std::string text, caption;
    UINT type;
    int result;
    bool operator==(const Box&) const = default;
  };
  static Box Fatal(const char* text) {
    return {0, text, "Fel - Mervo Kinoglyph", MB_ICONSTOP | MB_OK, IDOK};
  }
  static std::vector<Box> Shown() {
    std::vector<Box> boxes;
    for (const auto& r : win16::user::MessageBoxLog())
      boxes.push_back({r.owner, r.text, r.caption, r.type, r.result});
    return boxes;
  }
  HINSTANCE module = 0;
};

TEST_F(FatalBoxTest, TheStringTableHoldsEveryFatalText) {
  for (UINT id = IDS_FATAL_FIRST; id <= IDS_FATAL_TITLE; ++id) {
    char buffer[128] = {};
    int n = LoadString(module, id, buffer, sizeof buffer);
    ASSERT_NE(FatalTextOf(id), nullptr) << id;
    EXPECT_STREQ(buffer, FatalTextOf(id)) << id;
    EXPECT_EQ(n, static_cast<int>(std::strlen(FatalTextOf(id)))) << id;
  }
  // Hand-checked Windows-1252 bytes of a few, so that a table and a
  // script wrong the same way cannot agree.
  char buffer[128];
  LoadString(module, 258, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "Fel vid frig\xF6rande av minne");
  LoadString(module, 259, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "Fel vid l\xE5sning av minne");
  LoadString(module, 275, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "Fel n\xE4r f\xF6nster st\xE4ngdes");
}

TEST_F(FatalBoxTest, AFailedWindowCreationEndsInTheFatalBox) {
  win16::user::AnswerNextBox(IDOK);
  ErrorFrame frame;
  bool undone = false;
  if (CatchFrameError(frame, [] {
        CheckedCreateWindow("NoSuchClass", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
      })) {
    undone = true;
    ShowFatalErrorBox(GetFrameErrorCode());
  }
  EXPECT_TRUE(undone);
  EXPECT_EQ(Shown(), std::vector<Box>{Fatal("Fel n\xE4r f\xF6nster skapades")});
  EXPECT_EQ(win16::user::PendingDialogAnswers(), 0u);
}

TEST_F(FatalBoxTest, EveryCodeShowsItsOwnText) {
  struct Case {
    UINT id;
    const char* text;
  } cases[] = {
      {IDS_FATAL_MAKEPROCINSTANCE, "MAKEPROCINSTANCE-fel"},
      {IDS_FATAL_REGISTERCLASS, "Fel vid registrering av klass"},
      {260, "Fel vid \xF6ppning av fil"},
  };
  std::vector<Box> expected;
  for (const Case& c : cases) {
    ShowFatalErrorBox(c.id);
    expected.push_back(Fatal(c.text));
  }
  // A box takes at most 100 characters of a text.
  ShowFatalErrorBox(300);
  std::string digits;
  for (int i = 0; i < 10; ++i) digits += "0123456789";
  expected.push_back(Fatal(digits.c_str()));
  // A program without the string table still shows the texts.
  AfxSetResourceHandle(0);
  ShowFatalErrorBox(IDS_FATAL_REGISTERCLASS);
  expected.push_back(Fatal("Fel vid registrering av klass"));
  EXPECT_EQ(Shown(), expected);
}

TEST_F(FatalBoxTest, FaultsOfTheChainItself) {
  // A pop on an empty chain changes nothing.
  PopErrorFrame(TRUE);
  EXPECT_EQ(foundation::detail::TopFrame(), nullptr);
  EXPECT_EQ(Shown(), std::vector<Box>{Fatal("Fel - Tom stack")});
  // A raise with no frame ends the task.
  EXPECT_THROW(RaiseFrameError(IDS_FATAL_CREATEWINDOW), UnhandledFrameError);
  EXPECT_EQ(GetFrameErrorCode(), IDS_FATAL_CREATEWINDOW);
  EXPECT_EQ(Shown().back(), Fatal("Fel - Undantag som inte hanterades"));
  // A frame that fails its self check is still unwound to.
  ErrorFrame frame;
  int caught = CatchFrameError(frame, [&] {
    frame.self = nullptr;
    RaiseFrameError(IDS_FATAL_CREATEWINDOW);
  });
  EXPECT_EQ(caught, 1);
  EXPECT_EQ(foundation::detail::TopFrame(), nullptr);
  EXPECT_EQ(Shown().back(), Fatal("Fel - Felaktig stack"));
  EXPECT_EQ(Shown().size(), 3u);
}

TEST(ErrorFrameTest, FatalTextsAreTheProgramsOwn) {
  EXPECT_STREQ(FatalTextOf(274), "Fel n\xE4r f\xF6nster skapades");
  EXPECT_STREQ(FatalTextOf(276), "Fel vid registrering av klass");
  EXPECT_STREQ(FatalTextOf(277), "Fel - Tom stack");
  EXPECT_STREQ(FatalTextOf(278), "Fel - Undantag som inte hanterades");
  EXPECT_STREQ(FatalTextOf(279), "Fel - Felaktig stack");
  EXPECT_STREQ(FatalTextOf(280), "Fel - Mervo Kinoglyph");
  EXPECT_EQ(FatalTextOf(256), nullptr);
  EXPECT_EQ(FatalTextOf(281), nullptr);
}

}  // namespace

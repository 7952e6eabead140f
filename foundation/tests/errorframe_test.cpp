// The error-frame chain: push, pop, raise with pass-down, nesting.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/errorframe.h"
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

TEST(ErrorFrameTest, FaultsOfTheChainItself) {
  // A pop on an empty chain changes nothing.
  PopErrorFrame(TRUE);
  EXPECT_EQ(foundation::detail::TopFrame(), nullptr);
  // A raise with no frame ends the task.
  EXPECT_THROW(RaiseFrameError(IDS_FATAL_CREATEWINDOW), UnhandledFrameError);
  EXPECT_EQ(GetFrameErrorCode(), IDS_FATAL_CREATEWINDOW);
  // A frame that fails its self check is still unwound to.
  ErrorFrame frame;
  int caught = CatchFrameError(frame, [&] {
    frame.self = nullptr;
    RaiseFrameError(IDS_FATAL_CREATEWINDOW);
  });
  EXPECT_EQ(caught, 1);
  EXPECT_EQ(foundation::detail::TopFrame(), nullptr);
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

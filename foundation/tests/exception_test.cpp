// The programs' exception and the checked global-memory calls.
#include <gtest/gtest.h>

#include "foundation/kgexception.h"
#include "session_fixture.h"
#include "win16/faults.h"

namespace {

// The shape of every catcher of the programs: code 0 is success.
int RunAndReport(SHORT code, bool* reported) {
  *reported = false;
  // Only the catcher overwrites this, so the test passes for KGERR_NONE only because
  // ThrowKinoglyphException throws for that code too.
  int result = -1;
  TRY {
    ThrowKinoglyphException(code);
  }
  CATCH(CKinoglyphException, e) {
    result = e->m_code;
    // KGERR_SILENT still reaches the caller as the result; it just leaves the flag false, as
    // KGERR_NONE does.
    if (e->m_code != KGERR_NONE && e->m_code != KGERR_SILENT) *reported = true;
  }
  END_CATCH
  return result;
}

TEST(KinoglyphExceptionTest, CarriesItsCodeToTheCatcher) {
  struct Case {
    SHORT code;
    bool reported;
  } cases[] = {{KGERR_NONE, false}, {KGERR_BAD_FILE, true}, {KGERR_DISK_FULL, true},
               {KGERR_SILENT, false}};
  for (const Case& c : cases) {
    // Needs no initial value: RunAndReport clears it before it throws.
    bool reported;
    EXPECT_EQ(RunAndReport(c.code, &reported), c.code);
    EXPECT_EQ(reported, c.reported) << c.code;
  }
  CKinoglyphException e(KGERR_NO_SOUND);
  EXPECT_STREQ(e.GetRuntimeClass()->m_lpszClassName, "CKinoglyphException");
  EXPECT_TRUE(e.IsKindOf(RUNTIME_CLASS(CException)));
}

TEST(KinoglyphExceptionTest, OtherExceptionsPassItsCatcher) {
  bool outer = false;
  // The inner CATCH matches by run-time class, so the file exception passes it and goes on to the
  // outer TRY.
  TRY {
    TRY { AfxThrowFileException(CFileException::generic); }
    CATCH(CKinoglyphException, e) { FAIL() << "a file exception is no CKinoglyphException"; }
    END_CATCH
  }
  CATCH(CFileException, e) { outer = true; }
  END_CATCH
  EXPECT_TRUE(outer);
}

class CheckedMemoryTest : public win16::testing::SessionTest {
 protected:
  // Gives false when fn completes; an exception of another class is not caught here and goes on to
  // the caller.
  template <class Fn>
  bool ThrowsMemory(Fn fn) {
    bool thrown = false;
    TRY { fn(); }
    CATCH(CMemoryException, e) { thrown = true; }
    END_CATCH
    return thrown;
  }
};

TEST_F(CheckedMemoryTest, FailuresThrowTheMemoryException) {
  HGLOBAL mem = CheckedGlobalAlloc(GMEM_MOVEABLE, 100);
  ASSERT_NE(mem, 0);
  EXPECT_NE(CheckedGlobalLock(mem), nullptr);
  // Balances the lock above, so the block is unlocked when it is freed.
  GlobalUnlock(mem);
  EXPECT_EQ(CheckedGlobalFree(mem), 0);
  // The handle is stale from here on; freeing and locking it must both throw.
  EXPECT_TRUE(ThrowsMemory([&] { CheckedGlobalFree(mem); }));
  EXPECT_TRUE(ThrowsMemory([&] { CheckedGlobalLock(mem); }));
  // Makes the next allocation fail, since a request for 10 bytes would not fail by itself.
  win16::faults::FailNthGlobalAlloc(1);
  EXPECT_TRUE(ThrowsMemory([&] { CheckedGlobalAlloc(GMEM_MOVEABLE, 10); }));
}

}  // namespace

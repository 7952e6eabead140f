// Code addresses: calls through entries, patches that divert them, thunks.
#include <gtest/gtest.h>

#include <cstring>

#include "entry_patch.h"
#include "session_fixture.h"
#include "win16.h"
#include "win16/faults.h"
#include "win16/module.h"

namespace {

// The functions give clearly different results, so a returned number shows which one ran: for 2,
// Original gives 3 and Replacement 200.
int Original(int x) { return x + 1; }
int Replacement(int x) { return x * 100; }
int Other(int x, int y) { return x - y; }

const win16::ExportDef kExports[] = {
    win16::Export(1, "ORIGINAL", &Original),
};
const win16::ResourceTable kNoResources{nullptr, 0};
const win16::ModuleDef kModule{"PATCHME", kExports, 1, &kNoResources, nullptr, nullptr, false};

using IntFn = win16::Proc<int(int)>;

using win16::testing::EntryPatch;
using win16::testing::PatchEntry;
using win16::testing::Unpatch;

class EntriesTest : public win16::testing::SessionTest {};

TEST_F(EntriesTest, NativeFunctionGetsOneStableAddress) {
  IntFn a = &Replacement;
  IntFn b = &Replacement;
  EXPECT_NE(a.Address(), 0u);
  EXPECT_EQ(a.Address(), b.Address());
  EXPECT_EQ(a(7), 700);
}

TEST_F(EntriesTest, ExportBeginsWithMovAxOfItsDataSegment) {
  static HINSTANCE module = win16::kernel::RegisterModule(&kModule, "C:\\PATCHME.DLL");
  FARPROC entry = GetProcAddress(module, "ORIGINAL");
  ASSERT_TRUE(entry);
  // Turns the selector and offset of the far address into a native pointer, so the test can read
  // the simulated code bytes.
  const BYTE* code = static_cast<BYTE*>(MAKELP(SELECTOROF_ADDR(entry.address), OFFSETOF_ADDR(entry.address)));
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code[0], 0xB8);
  // 0xB8 is MOV AX with a 16-bit immediate, stored low byte first. The module handle is expected
  // to be that immediate, the data segment's selector.
  EXPECT_EQ(MAKEWORD(code[1], code[2]), module);
}

TEST_F(EntriesTest, PatchAfterPrologueDivertsEveryCallerAndUnpatchRestores) {
  HINSTANCE module = win16::kernel::RegisterModule(&kModule, "C:\\PATCHME.DLL");
  FARPROC entry = GetProcAddress(module, "ORIGINAL");
  IntFn viaExport(entry);
  const BYTE* code = static_cast<BYTE*>(MAKELP(SELECTOROF_ADDR(entry.address), 0)) + OFFSETOF_ADDR(entry.address);
  BYTE before[8];
  std::memcpy(before, code, 8);

  // Offset 3 is just past the three-byte MOV. A far jump, opcode 0xEA, takes five bytes, so bytes
  // 3 to 7 change and the 8 bytes saved above cover them all.
  EntryPatch p = PatchEntry(entry, IntFn(&Replacement), 3);
  EXPECT_EQ(p.at - code, 3);
  EXPECT_EQ(code[0], 0xB8);  // the MOV and its immediate stay as they were
  EXPECT_EQ(code[3], 0xEA);
  // The Proc was made before the patch, so this shows that the entry's bytes are consulted at the
  // call and not when the Proc is built.
  EXPECT_EQ(viaExport(2), 200);
  // A caller that reaches the export through CallExport is diverted too.
  EXPECT_EQ((win16::CallExport<&Original>(5)), 500);

  Unpatch(p);
  EXPECT_EQ(std::memcmp(code, before, 8), 0);
  EXPECT_EQ(viaExport(2), 3);
  EXPECT_EQ((win16::CallExport<&Original>(5)), 6);
}

TEST_F(EntriesTest, PatchAtByteZeroDivertsToo) {
  HINSTANCE module = win16::kernel::RegisterModule(&kModule, "C:\\PATCHME.DLL");
  FARPROC entry = GetProcAddress(module, "ORIGINAL");
  // Here the jump replaces the MOV itself, so diversion must not depend on the prologue being
  // intact.
  EntryPatch p = PatchEntry(entry, IntFn(&Replacement), 0);
  EXPECT_EQ(IntFn(entry)(3), 300);
  Unpatch(p);
  EXPECT_EQ(IntFn(entry)(3), 4);
}

TEST_F(EntriesTest, ProcInstanceForwardsAndFreedInstanceIsGone) {
  IntFn target = &Replacement;
  IntFn thunk = MakeProcInstance(target, 0x1234);
  EXPECT_NE(thunk.Address(), target.Address());
  EXPECT_EQ(thunk(4), 400);
  FreeProcInstance(thunk);
  // The call dies in the child process of the death test, so the test process carries on. The
  // pattern must match the fault's message.
  EXPECT_DEATH(thunk(4), "leads to no entry");
}

TEST_F(EntriesTest, InjectedFailureOfMakeProcInstance) {
  win16::faults::SetMakeProcInstanceFailure(true);
  EXPECT_FALSE(MakeProcInstance(IntFn(&Replacement), 1));
  // The setting stays on until it is cleared, and the second call proves that thunks can be made
  // again.
  win16::faults::SetMakeProcInstanceFailure(false);
  EXPECT_TRUE(MakeProcInstance(IntFn(&Replacement), 1));
}

TEST_F(EntriesTest, CallWithWrongSignatureIsAFault) {
  win16::Proc<int(int, int)> two = &Other;
  // Passing through FARPROC drops the static type, so the mismatch compiles and only the check at
  // the call can catch it.
  IntFn wrong(static_cast<FARPROC>(two));
  EXPECT_DEATH(wrong(1), "wrong signature");
}

TEST_F(EntriesTest, SelectorAndOffsetOfPointersIntoGlobalBlocks) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 100);
  auto* p = static_cast<BYTE*>(GlobalLock(h));
  // The handle doubles as the block's selector, so a pointer 40 bytes in must give back h and
  // offset 40, and MAKELP must reverse that.
  EXPECT_EQ(SELECTOROF(p + 40), h);
  EXPECT_EQ(OFFSETOF(p + 40), 40);
  EXPECT_EQ(MAKELP(h, 40), p + 40);
  EXPECT_EQ(GlobalPtrHandle(p + 10), h);
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), 0);
  // After the free, p is only looked up as an address and not dereferenced; it must no longer
  // belong to a block.
  EXPECT_EQ(SELECTOROF(p), 0);
}

}  // namespace

// SwitchStackTo and SwitchStackBack. Native code keeps its own stack, so
// the switch is only recorded: which stack a library asked for, and
// whether every switch was switched back.
#include <mutex>

#include "win16/kernel.h"
#include "win16/task.h"

namespace win16::kernel {
namespace {

struct Stacks {
  std::mutex mutex;
  StackSwitchLog log;
};

Stacks& S() {
  static Stacks* s = new Stacks;
  return *s;
}

void ResetStacks() {
  std::lock_guard lock(S().mutex);
  S().log = StackSwitchLog{};
}

[[maybe_unused]] const bool kRegistered = [] {
  AddSessionResetHook(&ResetStacks);
  return true;
}();

}  // namespace

StackSwitchLog GetStackSwitchLog() {
  std::lock_guard lock(S().mutex);
  return S().log;
}

}  // namespace win16::kernel

void SwitchStackTo(UINT stackSegment, UINT stackPointer, UINT stackLimit) {
  auto& s = win16::kernel::S();
  std::lock_guard lock(s.mutex);
  ++s.log.switches;
  ++s.log.depth;
  s.log.segment = stackSegment;
  s.log.pointer = stackPointer;
  s.log.limit = stackLimit;
}

void SwitchStackBack() {
  auto& s = win16::kernel::S();
  std::lock_guard lock(s.mutex);
  ++s.log.switchesBack;
  if (s.log.depth > 0) --s.log.depth;
}

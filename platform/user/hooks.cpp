// Hook chains. The newest hook runs first; a hook set for all tasks runs in
// whichever task triggers it.
#include <algorithm>
#include <array>

#include "user_internal.h"

namespace win16::user {
namespace {

// Keeps one chain of hooks for each hook id and, on an event, calls the first hook in it that
// applies to the current task. The hooks behind it run only if that procedure passes the event on
// through CallNextHookEx or DefHookProc, which find their place by handle or by procedure address.
// SetWindowsHook and SetWindowsHookEx both go through Install, so hooks of either kind share one
// order.
struct Hook {
  int id;
  HOOKPROC proc;
  HTASK task;   // 0: every task
  HTASK owner;  // the task that set it
  HHOOK handle;
};

constexpr int kFirst = WH_MSGFILTER;
constexpr int kLast = WH_SHELL;

struct Hooks {
  // The index is id - kFirst, so WH_MSGFILTER, which is -1, has chain 0. Chain checks the range
  // before indexing.
  std::array<std::vector<Hook>, kLast - kFirst + 1> chains;
  DWORD nextHandle = 0x00010001;
};

Hooks& H() {
  // Made on first use and never freed, so it does not depend on the order of static
  // initialisation.
  static Hooks* h = new Hooks;
  return *h;
}

void ResetHooks() { H() = Hooks{}; }

// Initialising this constant registers the reset, so a session reset empties all chains and
// restarts the handles.
[[maybe_unused]] const bool kRegistered = [] {
  kernel::AddSessionResetHook(&ResetHooks);
  return true;
}();

std::vector<Hook>* Chain(int id) {
  if (id < kFirst || id > kLast) return nullptr;
  return &H().chains[id - kFirst];
}

bool Applies(const Hook& h) { return h.task == 0 || h.task == GetCurrentTask(); }

// Calls the first hook at or after position start that applies here.
LRESULT CallFrom(std::vector<Hook>* chain, size_t start, int code, WPARAM wParam, LPARAM lParam) {
  for (size_t i = start; i < chain->size(); ++i) {
    // The hook is copied because its procedure may install or remove hooks, which moves the
    // elements of the vector.
    Hook h = (*chain)[i];
    if (Applies(h)) return h.proc(code, wParam, lParam);
  }
  return 0;
}

HHOOK Install(int id, HOOKPROC proc, HTASK task) {
  std::vector<Hook>* chain = Chain(id);
  if (!chain || !proc) return 0;
  HHOOK handle = H().nextHandle++;
  // Inserting at the front keeps the newest hook first. Handle 0 is left to mean failure.
  chain->insert(chain->begin(), Hook{id, proc, task, GetCurrentTask(), handle});
  return handle;
}

}  // namespace

bool HooksInstalled(int id) {
  std::vector<Hook>* chain = Chain(id);
  return chain && !chain->empty();
}

LRESULT CallHooks(int id, int code, WPARAM wParam, LPARAM lParam) {
  std::vector<Hook>* chain = Chain(id);
  if (!chain) return 0;
  return CallFrom(chain, 0, code, wParam, lParam);
}

// Drops the hooks the task set and those set for it. A hook for every task stays if another task
// owns it.
void RemoveTaskHooks(HTASK task) {
  for (auto& chain : H().chains)
    chain.erase(std::remove_if(chain.begin(), chain.end(),
                               [&](const Hook& h) { return h.owner == task || h.task == task; }),
                chain.end());
}

void NotifySystemModal(bool on) {
  CallHooks(WH_JOURNALRECORD, on ? HC_SYSMODALON : HC_SYSMODALOFF, 0, 0);
}

}  // namespace win16::user

using namespace win16::user;

FARPROC SetWindowsHook(int id, HOOKPROC proc) {
  std::vector<Hook>* chain = Chain(id);
  if (!chain || !proc) return FARPROC();
  // Read before Install puts the new hook in front. The caller hands this value to DefHookProc to
  // go on down the chain; a null one makes DefHookProc return 0.
  FARPROC previous = chain->empty() ? FARPROC() : FARPROC(chain->front().proc);
  Install(id, proc, 0);
  return previous;
}

BOOL UnhookWindowsHook(int id, HOOKPROC proc) {
  std::vector<Hook>* chain = Chain(id);
  if (!chain) return FALSE;
  // Of a procedure hooked twice under one id, only the newest entry goes.
  for (auto it = chain->begin(); it != chain->end(); ++it)
    if (it->proc == proc) {
      chain->erase(it);
      return TRUE;
    }
  return FALSE;
}

LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, FARPROC* next) {
  if (!next || !*next) return 0;
  // The procedure handed out by SetWindowsHook runs, if it is still hooked.
  for (auto& chain : H().chains)
    for (size_t i = 0; i < chain.size(); ++i)
      if (chain[i].proc.Address() == next->address) return CallFrom(&chain, i, code, wParam, lParam);
  return 0;
}

HHOOK SetWindowsHookEx(int id, HOOKPROC proc, HINSTANCE, HTASK task) {
  return Install(id, proc, task);
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  for (auto& chain : H().chains)
    for (auto it = chain.begin(); it != chain.end(); ++it)
      if (it->handle == hook) {
        chain.erase(it);
        return TRUE;
      }
  return FALSE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  // The search starts over from the handle on each call, so hooks added or removed meanwhile do
  // not upset the position. A handle no longer in a chain gives 0.
  for (auto& chain : H().chains)
    for (size_t i = 0; i < chain.size(); ++i)
      if (chain[i].handle == hook) return CallFrom(&chain, i + 1, code, wParam, lParam);
  return 0;
}

BOOL CallMsgFilter(LPMSG msg, int code) {
  // A nonzero answer from the system-wide filter settles the matter, and WH_MSGFILTER is not
  // asked.
  if (CallHooks(WH_SYSMSGFILTER, code, 0, reinterpret_cast<LPARAM>(msg))) return TRUE;
  return CallHooks(WH_MSGFILTER, code, 0, reinterpret_cast<LPARAM>(msg)) != 0;
}

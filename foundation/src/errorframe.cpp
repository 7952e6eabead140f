/*
 * Keeps a chain of error frames for each thread and turns a raised code into a C++ exception.
 * PushErrorFrame puts a frame on top; RaiseFrameError stores the code there, pops the frame and
 * throws a FrameUnwind that carries its pointer. The code also moves one level down, so
 * GetFrameErrorCode and ReraiseFrameError still find it after the pop.
 */
#include "foundation/errorframe.h"

#include <framework/cstring.h>

namespace {

// The chain belongs to the task, and a task is a thread.
struct Chain {
  ErrorFrame* top = nullptr;
  LONG fallback = 0;  // the code passed out of the bottom frame
};
thread_local Chain chain;

// At most 100 characters of a text of the program's string table.
CString LoadFatalText(UINT id) {
  CString text;
  if (!text.LoadString(id) || text.IsEmpty()) {
    const char* builtIn = FatalTextOf(id);
    text = builtIn ? builtIn : "";
  }
  if (text.GetLength() > 100) text = text.Left(100);
  return text;
}

}  // namespace

namespace foundation::detail {
ErrorFrame* TopFrame() { return chain.top; }
}  // namespace foundation::detail

void PushErrorFrame(ErrorFrame* frame) {
  frame->previous = chain.top;
  // RaiseFrameError compares this pointer with the frame's address, which shows up a frame that
  // was overwritten or never pushed.
  frame->self = frame;
  frame->code = 0;
  chain.top = frame;
}

void PopErrorFrame(BOOL passDown) {
  ErrorFrame* top = chain.top;
  if (!top) {
    ShowFatalErrorBox(IDS_FATAL_EMPTY_STACK);
    return;
  }
  if (passDown) {
    // With frames A below B, code 5 in B is copied to A; when B is the last one, it goes to the
    // fallback.
    if (top->previous)
      top->previous->code = top->code;
    else
      chain.fallback = top->code;
  }
  chain.top = top->previous;
}

void RaiseFrameError(LONG code) {
  ErrorFrame* top = chain.top;
  if (!top) {
    chain.fallback = code;
    ShowFatalErrorBox(IDS_FATAL_UNHANDLED);
    throw UnhandledFrameError(code);
  }
  top->code = code;
  if (top->self != top) ShowFatalErrorBox(IDS_FATAL_BAD_STACK);
  // Popping before the throw makes a raise from the handler reach the next frame down.
  PopErrorFrame(TRUE);
  throw foundation::detail::FrameUnwind{top};
}

void ReraiseFrameError() { RaiseFrameError(GetFrameErrorCode()); }

LONG GetFrameErrorCode() { return chain.top ? chain.top->code : chain.fallback; }

void ShowFatalErrorBox(UINT stringId) {
  CString text = LoadFatalText(stringId);
  CString title = LoadFatalText(IDS_FATAL_TITLE);
  MessageBox(0, text, title, MB_ICONSTOP | MB_OK);
}

FARPROC CheckedMakeProcInstance(FARPROC proc, HINSTANCE instance) {
  FARPROC thunk = MakeProcInstance(proc, instance);
  if (!thunk) RaiseFrameError(IDS_FATAL_MAKEPROCINSTANCE);
  return thunk;
}

// Error frames: the guard around the few raw window-system calls made
// outside the framework (class registration, procedure instances, window
// creation). A failing call raises its error to the innermost frame; each
// frame passes the code down to the frame below as it is left, and the
// outermost catcher shows the fatal box with the text the code names.
//
// A frame is entered with CatchFrameError, which plays the part of KERNEL
// Catch: it returns 0 when the body ran to its end and 1 when an error was
// raised inside it. The unwinding is a C++ exception, so destructors of the
// body run on the way out.
//
//   ErrorFrame frame;
//   if (CatchFrameError(frame, [&] { hwnd = CheckedCreateWindow(...); })) {
//     undo what the body did;
//     ShowFatalErrorBox(GetFrameErrorCode());   // or ReraiseFrameError()
//   }
#pragma once

#include <exception>
#include <utility>

#include <win16.h>

#include "fataltexts.h"

struct ErrorFrame {
  ErrorFrame* previous = nullptr;  // the frame below; null for the bottom frame
  ErrorFrame* self = nullptr;      // this frame, written at push and checked at raise
  LONG code = 0;                   // a string id of the fatal texts
};

void PushErrorFrame(ErrorFrame* frame);
// Removes the top frame, first copying its code into the frame below (or
// into the fallback code) when passDown is set. Text 277 on an empty chain.
void PopErrorFrame(BOOL passDown);
// Stores the code in the top frame, pops it with pass-down and unwinds to
// it. With no frame left it shows text 278 and throws UnhandledFrameError,
// which ends the task.
[[noreturn]] void RaiseFrameError(LONG code);
// Passes the error on to the next frame out.
[[noreturn]] void ReraiseFrameError();
// The top frame's code, or the fallback code when the chain is empty.
LONG GetFrameErrorCode();

// The fatal box: the text of string id and the title (string 280), with a
// stop icon, an OK button and no owner.
void ShowFatalErrorBox(UINT stringId);

// Thrown when an error is raised with no frame to return to.
struct UnhandledFrameError : std::exception {
  explicit UnhandledFrameError(LONG c) : code(c) {}
  const char* what() const noexcept override { return "error raised with no error frame"; }
  LONG code;
};

namespace foundation::detail {
// What RaiseFrameError throws: the frame it unwinds to.
struct FrameUnwind {
  ErrorFrame* target;
};
ErrorFrame* TopFrame();
}  // namespace foundation::detail

template <class Body>
int CatchFrameError(ErrorFrame& frame, Body&& body) {
  PushErrorFrame(&frame);
  try {
    std::forward<Body>(body)();
  } catch (const foundation::detail::FrameUnwind& unwind) {
    if (unwind.target != &frame) throw;
    return 1;  // popped by the raise, code passed down
  } catch (...) {
    // Anything else leaving the body must not leave the frame behind.
    if (foundation::detail::TopFrame() == &frame) PopErrorFrame(FALSE);
    throw;
  }
  PopErrorFrame(FALSE);
  return 0;
}

// Calls the system function and raises the error when it fails.
FARPROC CheckedMakeProcInstance(FARPROC proc, HINSTANCE instance);        // 265

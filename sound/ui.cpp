#include "ui.h"

#include "kgsound.h"
#if __has_include(<win16/user.h>)
#include <win16/user.h>
#define KGSOUND_POSTS 1
#endif

namespace kgsound {
namespace {

std::function<void(const UiEvent&)>& Observer() {
  static std::function<void(const UiEvent&)> observer;
  return observer;
}

void Tell(const UiEvent& e) {
  if (Observer()) Observer()(e);
}

}  // namespace

void SetUiObserver(std::function<void(const UiEvent&)> observer) { Observer() = std::move(observer); }

void ErrorBox(WORD code) {
  HINSTANCE instance = Lib().instance;
  char title[256];
  char text[256];
  LoadString(instance, 1, title, sizeof title);
  // A code without a text falls back to a string the table lacks: empty.
  if (LoadString(instance, code, text, sizeof text) == 0)
    LoadString(instance, 65437, text, sizeof text);
  Tell({UiEvent::Error, code, text, 0});
}

void ProblemBox(const char* text) { Tell({UiEvent::Problem, 0, text, 0}); }

void PostSoundDone(HWND window) {
  if (!window) return;
  if (Observer()) {
    Tell({UiEvent::Done, 0, {}, window});
    return;
  }
#ifdef KGSOUND_POSTS
  PostMessage(window, WM_SOUND_DONE, 0, 0);
#endif
}

}  // namespace kgsound

#include "ui.h"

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

void ErrorBox(WORD code) { Tell({UiEvent::Error, code, {}, 0}); }

void ProblemBox(const char* text) { Tell({UiEvent::Problem, 0, text, 0}); }

void PostSoundDone(HWND window) {
  if (window) Tell({UiEvent::Done, 0, {}, window});
}

}  // namespace kgsound

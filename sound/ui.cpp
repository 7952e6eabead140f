/*
 * Queues message boxes and shows them only when no library entry is running. Raise adds a box and
 * shows it at once if the Depth count is zero; otherwise the last EntryScope to close drains the
 * queue, in the order raised.
 */
#include "ui.h"

#include <deque>
#include <string>

#include "kgsound.h"

namespace kgsound {
namespace {

struct Box {
  std::string text;
  std::string title;
  UINT style;
};

std::deque<Box>& Pending() {
  static std::deque<Box> boxes;
  return boxes;
}

int& Depth() {
  static int depth = 0;
  return depth;
}

void ShowPending() {
  while (!Pending().empty()) {
    // The box leaves the queue before MessageBox runs, because its modal loop can re-enter the
    // library and drain or extend the same queue.
    Box b = std::move(Pending().front());
    Pending().pop_front();
    MessageBox(0, b.text.c_str(), b.title.c_str(), b.style);
  }
}

void Raise(Box box) {
  Pending().push_back(std::move(box));
  if (Depth() == 0) ShowPending();
}

}  // namespace

EntryScope::EntryScope() { ++Depth(); }

EntryScope::~EntryScope() {
  if (--Depth() == 0) ShowPending();
}

void ErrorBox(WORD code) {
  HINSTANCE instance = Lib().instance;
  char title[256] = "";
  char text[256] = "";
  LoadString(instance, 1, title, sizeof title);
  // A code without a text falls back to a string the table lacks: empty.
  if (LoadString(instance, code, text, sizeof text) == 0)
    LoadString(instance, 65437, text, sizeof text);
  Raise({text, title, MB_TASKMODAL | MB_ICONWARNING});
}

void ProblemBox(const char* text) { Raise({text, "Sound", MB_OK}); }

void PostSoundDone(HWND window) {
  if (window) PostMessage(window, WM_SOUND_DONE, 0, 0);
}

}  // namespace kgsound

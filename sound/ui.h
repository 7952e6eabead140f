// What the library shows and posts: its message boxes and WM_SOUND_DONE.
#pragma once

#include <functional>
#include <string>

#include "kgsound1.h"

namespace kgsound {

// The library's box for an error code (title string 1, the code's text).
void ErrorBox(WORD code);
// A "Sound" box with a fixed English text (reading problems in playback).
void ProblemBox(const char* text);
void PostSoundDone(HWND window);

// While an observer is set (tests), what the library shows or posts goes
// to it. Until USER's message boxes exist, boxes go nowhere else.
struct UiEvent {
  enum Kind { Error, Problem, Done } kind;
  WORD code;
  std::string text;
  HWND window;
};
void SetUiObserver(std::function<void(const UiEvent&)> observer);

}  // namespace kgsound

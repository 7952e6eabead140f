// What the library shows and posts: its message boxes and WM_SOUND_DONE.
#pragma once

#include "kgsound1.h"

namespace kgsound {

// The library's box for an error code (title string 1, the code's text).
void ErrorBox(WORD code);
// A "Sound" box with a fixed English text (reading problems in playback).
void ProblemBox(const char* text);
void PostSoundDone(HWND window);

// Held by every entry. A box runs a modal loop that dispatches the notify
// window's messages, which come back into the library; so the boxes an
// entry raises wait until the outermost entry is done with its state.
class EntryScope {
 public:
  EntryScope();
  ~EntryScope();
  EntryScope(const EntryScope&) = delete;
  EntryScope& operator=(const EntryScope&) = delete;
};

}  // namespace kgsound

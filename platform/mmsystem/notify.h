// How the wave devices tell their owner what happened.
#pragma once

#include <functional>

#include "win16/types.h"

namespace win16::mmsystem {

// Posts a device message to the window given at the open.
void Notify(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Until USER posts messages, the notifications go to this sink (tests set
// it; a session reset clears it).
using NotifySink = std::function<void(HWND, UINT, WPARAM, LPARAM)>;
void SetNotifySink(NotifySink sink);

}  // namespace win16::mmsystem

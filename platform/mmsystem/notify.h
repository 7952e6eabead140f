// How the wave devices tell their owner what happened.
#pragma once

#include <functional>

#include "win16/types.h"

namespace win16::mmsystem {

// Posts a device message to the window given at the open.
void Notify(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// While a sink is set (tests set one; a session reset clears it) the
// notifications go to it instead of being posted.
using NotifySink = std::function<void(HWND, UINT, WPARAM, LPARAM)>;
void SetNotifySink(NotifySink sink);

}  // namespace win16::mmsystem

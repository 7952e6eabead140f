// The module whose resources the framework reads (strings, templates,
// menus), and the program's instance.
#pragma once

#include <win16/types.h>

HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE instance);
// Set by the application's start-up; resources come from the same module
// unless AfxSetResourceHandle names another.
void AfxSetInstanceHandle(HINSTANCE instance);

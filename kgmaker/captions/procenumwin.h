// KGMAKER's exported window-enumeration callback.
#pragma once

#include <win16.h>

// Repaints the window at once and goes on with the enumeration.
BOOL PROCENUMWIN(HWND hwnd, LPARAM lParam);

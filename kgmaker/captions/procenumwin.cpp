/*
 * Delivers pending paint directly; the nonzero result keeps enumeration going.
 */
#include "procenumwin.h"

BOOL PROCENUMWIN(HWND hwnd, LPARAM) {
  UpdateWindow(hwnd);
  return 1;
}

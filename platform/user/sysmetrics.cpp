// System metrics: a fixed VGA profile, so that layouts are the same on
// every run; only the screen size follows the display mode.
#include "user_internal.h"
#include "win16/display.h"

namespace win16::user {

// Asks the display on every call and caches nothing, so a new mode shows in the next query.
int ScreenWidth() { return display::Current().width; }
int ScreenHeight() { return display::Current().height; }

}  // namespace win16::user

using namespace win16::user;

// An index not listed gives 0, which a caller can't tell from a metric whose value is 0.
int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return ScreenWidth();
    case SM_CYSCREEN: return ScreenHeight();
    case SM_CXVSCROLL: return 17;
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 20;
    case SM_CXBORDER: return 1;
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: return 4;
    case SM_CYDLGFRAME: return 4;
    case SM_CYVTHUMB: return 17;
    case SM_CXHTHUMB: return 17;
    // StaticProc sizes its icon controls by this pair, so a change here also resizes them.
    case SM_CXICON: return 32;
    case SM_CYICON: return 32;
    case SM_CXCURSOR: return 32;
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 18;
    case SM_CXFULLSCREEN: return ScreenWidth();
    // Screen height less the caption, plus one border line: 480 - 20 + 1 = 461. The 20 and 1
    // repeat SM_CYCAPTION and SM_CYBORDER and must change along with them.
    case SM_CYFULLSCREEN: return ScreenHeight() - 20 + 1;
    case SM_CYKANJIWINDOW: return 0;
    case SM_MOUSEPRESENT: return 1;
    case SM_CYVSCROLL: return 17;
    case SM_CXHSCROLL: return 17;
    case SM_DEBUG: return 0;
    case SM_SWAPBUTTON: return 0;
    case SM_CXMIN: return 100;
    case SM_CYMIN: return 27;
    case SM_CXSIZE: return 18;
    case SM_CYSIZE: return 18;
    case SM_CXFRAME: return 4;
    case SM_CYFRAME: return 4;
    // The tracking minimum equals SM_CXMIN and SM_CYMIN, 100 by 27; keep the two pairs in step.
    case SM_CXMINTRACK: return 100;
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK: return 4;
    case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING: return 64;
    case SM_CYICONSPACING: return 64;
    case SM_MENUDROPALIGNMENT: return 0;
    case SM_PENWINDOWS: return 0;
    case SM_DBCSENABLED: return 0;
    default: return 0;
  }
}

// A small library for the module tests: two exports, a counter kept in the
// library's data, LibMain and WEP that leave traces the test can read.
#include <win16.h>
#include <win16/module.h>

namespace {
int counter = 0;
}

// WEP counts into memory of the test, since the library's own data is
// gone once it is unloaded.
static int* wepCounter = nullptr;
static int libMainCalls = 0;

static int LibMain(HINSTANCE, WORD, WORD, LPSTR) {
  ++libMainCalls;
  return 1;
}

static int Wep(int) {
  if (wepCounter) ++*wepCounter;
  return 1;
}

static int LibMainCalls() { return libMainCalls; }

static LONG AddNumbers(int a, int b) { return a + b; }
static int CountCalls() { return ++counter; }
static void SetWepCounter(int* p) { wepCounter = p; }

static const win16::ExportDef kExports[] = {
    win16::Export(1, "ADDNUMBERS", &AddNumbers),
    win16::Export(2, "COUNTCALLS", &CountCalls),
    win16::Export(5, "SETWEPCOUNTER", &SetWepCounter),
    win16::Export(6, "LIBMAINCALLS", &LibMainCalls),
};

WIN16_LIBRARY(kExports, &LibMain, &Wep)

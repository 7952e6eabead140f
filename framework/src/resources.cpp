/*
 * Holds the program's instance and resource module handles and loads strings through them.
 */
#include <framework/resources.h>
#include <win16.h>

#include "resources_internal.h"

namespace {
HINSTANCE g_instance = 0;
HINSTANCE g_resources = 0;
}  // namespace

HINSTANCE AfxGetInstanceHandle() { return g_instance; }
// Without a resource module of its own, or after it is set back to 0, the program's instance
// serves.
HINSTANCE AfxGetResourceHandle() { return g_resources ? g_resources : g_instance; }
void AfxSetResourceHandle(HINSTANCE instance) { g_resources = instance; }
void AfxSetInstanceHandle(HINSTANCE instance) { g_instance = instance; }

namespace fw::detail {

bool LoadStringResource(UINT id, std::string* text) {
  char buffer[1024];
  int n = ::LoadString(AfxGetResourceHandle(), id, buffer, sizeof buffer);
  // A failed load empties text.
  text->assign(buffer, n > 0 ? static_cast<size_t>(n) : 0);
  return n > 0;
}

}  // namespace fw::detail

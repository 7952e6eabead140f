#include <framework/resources.h>

#include "resources_internal.h"

namespace {
HINSTANCE g_instance = 0;
HINSTANCE g_resources = 0;
}  // namespace

HINSTANCE AfxGetInstanceHandle() { return g_instance; }
HINSTANCE AfxGetResourceHandle() { return g_resources ? g_resources : g_instance; }
void AfxSetResourceHandle(HINSTANCE instance) { g_resources = instance; }
void AfxSetInstanceHandle(HINSTANCE instance) { g_instance = instance; }

namespace fw::detail {

bool LoadStringResource(UINT id, std::string* text) {
  // String resources arrive with the kernel's resource services.
  (void)id;
  text->clear();
  return false;
}

}  // namespace fw::detail

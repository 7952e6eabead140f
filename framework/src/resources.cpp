#include <framework/resources.h>
#include <win16.h>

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

namespace {
// Calls the string-table service once the platform declares it.
template <class H = HINSTANCE>
int LoadFromModule(H module, UINT id, char* buffer, int size) {
  if constexpr (requires { LoadString(module, id, buffer, size); })
    return LoadString(module, id, buffer, size);
  else
    return 0;
}
}  // namespace

bool LoadStringResource(UINT id, std::string* text) {
  char buffer[1024];
  int n = LoadFromModule(AfxGetResourceHandle(), id, buffer, sizeof buffer);
  text->assign(buffer, n > 0 ? static_cast<size_t>(n) : 0);
  return n > 0;
}

}  // namespace fw::detail

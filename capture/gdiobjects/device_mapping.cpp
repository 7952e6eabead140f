#include "device_mapping.h"

namespace {

struct SavedMapping {
  int16_t mode;
  POINT windowOrg;
  POINT windowExt;
  POINT viewportOrg;
  POINT viewportExt;
};

struct MappingStack {
  SavedMapping entries[kMappingStackDepth];
  int depth;
};

MappingStack g_stack;

POINT Unpack(DWORD v) { return {static_cast<int16_t>(LOWORD(v)), static_cast<int16_t>(HIWORD(v))}; }

}  // namespace

void PushDeviceMapping(HDC hdc) {
  int slot = g_stack.depth++;
  if (slot >= kMappingStackDepth) return;
  SavedMapping& m = g_stack.entries[slot];
  m = {};
  m.mode = static_cast<int16_t>(GetMapMode(hdc));
  if (m.mode == MM_TEXT) {
    m.windowOrg = Unpack(SetWindowOrg(hdc, 0, 0));
    m.viewportOrg = Unpack(SetViewportOrg(hdc, 0, 0));
    return;
  }
  m.windowOrg = Unpack(GetWindowOrg(hdc));
  m.windowExt = Unpack(GetWindowExt(hdc));
  m.viewportOrg = Unpack(GetViewportOrg(hdc));
  m.viewportExt = Unpack(GetViewportExt(hdc));
  SetMapMode(hdc, MM_TEXT);
  SetWindowOrg(hdc, 0, 0);
  SetViewportOrg(hdc, 0, 0);
}

void PopDeviceMapping(HDC hdc) {
  if (g_stack.depth == 0) return;
  int slot = --g_stack.depth;
  if (slot >= kMappingStackDepth) return;
  const SavedMapping& m = g_stack.entries[slot];
  if (m.mode == MM_TEXT) {
    if (m.windowOrg.x || m.windowOrg.y) SetWindowOrg(hdc, m.windowOrg.x, m.windowOrg.y);
    if (m.viewportOrg.x || m.viewportOrg.y) SetViewportOrg(hdc, m.viewportOrg.x, m.viewportOrg.y);
    return;
  }
  SetMapMode(hdc, m.mode);
  SetWindowOrg(hdc, m.windowOrg.x, m.windowOrg.y);
  SetWindowExt(hdc, m.windowExt.x, m.windowExt.y);
  SetViewportOrg(hdc, m.viewportOrg.x, m.viewportOrg.y);
  SetViewportExt(hdc, m.viewportExt.x, m.viewportExt.y);
}

int DeviceMappingDepth() { return g_stack.depth; }

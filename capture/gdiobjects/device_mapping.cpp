#include "device_mapping.h"

namespace {

POINT PointOf(DWORD packed) {
  return POINT{static_cast<int16_t>(LOWORD(packed)), static_cast<int16_t>(HIWORD(packed))};
}

}  // namespace

BOOL PushDeviceMapping(MappingStack* stack, HDC hdc) {
  // A fifth push would overwrite what the first one must restore.
  if (stack->depth >= kMappingStackDepth) return FALSE;
  SavedMapping& e = stack->entries[stack->depth++];
  e = {};
  e.mode = static_cast<int16_t>(GetMapMode(hdc));
  if (e.mode == MM_TEXT) {
    e.windowOrg = PointOf(SetWindowOrg(hdc, 0, 0));
    e.viewportOrg = PointOf(SetViewportOrg(hdc, 0, 0));
    return TRUE;
  }
  e.windowOrg = PointOf(GetWindowOrg(hdc));
  e.windowExt = PointOf(GetWindowExt(hdc));
  e.viewportOrg = PointOf(GetViewportOrg(hdc));
  e.viewportExt = PointOf(GetViewportExt(hdc));
  SetMapMode(hdc, MM_TEXT);
  SetWindowOrg(hdc, 0, 0);
  SetViewportOrg(hdc, 0, 0);
  return TRUE;
}

void PopDeviceMapping(MappingStack* stack, HDC hdc) {
  if (stack->depth <= 0) return;
  const SavedMapping& e = stack->entries[--stack->depth];
  if (e.mode == MM_TEXT) {
    if (e.windowOrg.x != 0 || e.windowOrg.y != 0) SetWindowOrg(hdc, e.windowOrg.x, e.windowOrg.y);
    if (e.viewportOrg.x != 0 || e.viewportOrg.y != 0) SetViewportOrg(hdc, e.viewportOrg.x, e.viewportOrg.y);
    return;
  }
  SetMapMode(hdc, e.mode);
  SetWindowOrg(hdc, e.windowOrg.x, e.windowOrg.y);
  SetWindowExt(hdc, e.windowExt.x, e.windowExt.y);
  SetViewportOrg(hdc, e.viewportOrg.x, e.viewportOrg.y);
  SetViewportExt(hdc, e.viewportExt.x, e.viewportExt.y);
}

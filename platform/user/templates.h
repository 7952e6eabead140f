// Readers of the dialog, menu and accelerator templates that the resource
// compiler stores in Windows 3.1's byte layouts (see win16/resource.h).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "win16/types.h"

namespace win16::user {

// A string or a number, as templates name menus, classes and texts.
struct NameOrId {
  std::string name;
  WORD id = 0;
  bool isId = false;
  bool Empty() const { return !isId && name.empty(); }
};

struct DialogItemTemplate {
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  WORD id = 0;
  DWORD style = 0;
  std::string className;  // predefined classes by name: "BUTTON", "EDIT" ...
  NameOrId text;
  std::vector<BYTE> extra;
};

struct DialogTemplate {
  DWORD style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  NameOrId menu;
  std::string className;  // empty: the dialog class
  std::string caption;
  WORD pointSize = 0;     // with DS_SETFONT
  std::string faceName;
  std::vector<DialogItemTemplate> items;
};

// nullopt for a template that ends before its parts do.
std::optional<DialogTemplate> ParseDialogTemplate(std::span<const BYTE> bytes);

struct MenuItemTemplate {
  WORD flags = 0;  // MF_ flags as stored, without MF_END
  WORD id = 0;
  std::string text;
  std::vector<MenuItemTemplate> popup;  // items of a popup
};

std::optional<std::vector<MenuItemTemplate>> ParseMenuTemplate(std::span<const BYTE> bytes);

struct AcceleratorEntry {
  BYTE flags = 0;  // FVIRTKEY, FNOINVERT, FSHIFT, FCONTROL, FALT
  WORD key = 0;
  WORD command = 0;
};

std::optional<std::vector<AcceleratorEntry>> ParseAcceleratorTable(std::span<const BYTE> bytes);

}  // namespace win16::user

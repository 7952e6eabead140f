/*
 * Holds the key tables for the three kinds of hot key and selects an entry by its name id. Only
 * the index is stored, so the name and the virtual key come from the same entry.
 */
#include "shell/hotkey.h"

#include "resources/resource.h"

namespace {

// Entry 0 is a filler that the search skips. Index 1 is the default, so each table needs a real
// entry there.
constexpr HotkeyChoice kPlayChoices[] = {
    {0, 0}, {IDS_KEY_NONE, 0}, {IDS_KEY_SPACE, 32}, {IDS_KEY_ENTER, 13}, {IDS_KEY_ESC, 27}, {-1, 0},
};

constexpr HotkeyChoice kRecordChoices[] = {
    {0, 0},           {IDS_KEY_SPACE, 32}, {IDS_KEY_ENTER, 13}, {IDS_KEY_F2, 113},
    {IDS_KEY_F3, 114}, {IDS_KEY_F5, 116},   {IDS_KEY_F6, 117},   {IDS_KEY_F7, 118},
    {IDS_KEY_F8, 119}, {IDS_KEY_F9, 120},   {IDS_KEY_F10, 121},  {IDS_KEY_F11, 122},
    {IDS_KEY_F12, 123}, {-1, 0},
};

constexpr HotkeyChoice kCommandChoices[] = {
    {0, 0},           {IDS_KEY_SPACE, 32}, {IDS_KEY_ENTER, 13}, {IDS_KEY_ESC, 27},
    {IDS_KEY_F2, 113}, {IDS_KEY_F3, 114},   {IDS_KEY_F5, 116},   {IDS_KEY_F6, 117},
    {IDS_KEY_F7, 118}, {IDS_KEY_F8, 119},   {IDS_KEY_F9, 120},   {IDS_KEY_F10, 121},
    {IDS_KEY_F11, 122}, {IDS_KEY_F12, 123}, {-1, 0},
};

}  // namespace

void CKGHotkey::SetKey(int nameId, BOOL alt) {
  m_alt = static_cast<WORD>(alt ? TRUE : FALSE);
  // Set before the search, this is the result for an unknown name: the Esc id given to a record
  // key selects space.
  m_index = 1;
  if (!m_table) return;
  for (WORD i = 1; m_table[i].nameId != -1; ++i) {
    if (m_table[i].nameId == nameId) {
      m_index = i;
      return;
    }
  }
}

BOOL CKGHotkey::GetDisplayName(CString& out) const {
  out = "";
  if (m_alt) out.LoadString(IDS_KEY_ALT_PREFIX);
  CString name;
  name.LoadString(static_cast<UINT>(GetNameId()));
  out += name;
  return TRUE;
}

CKGPlayHotkey::CKGPlayHotkey() : CKGHotkey(kPlayChoices) {}
CKGRecordHotkey::CKGRecordHotkey() : CKGHotkey(kRecordChoices) {}
CKGCommandHotkey::CKGCommandHotkey() : CKGHotkey(kCommandChoices) {}

// CKGHotkey: one of the program's eight hot keys, chosen from a short
// fixed table of keys (its kind's), optionally with ALT, and known by the
// string id of the key's name.
#pragma once

#include <framework/cstring.h>
#include <win16.h>

struct HotkeyChoice {
  int16_t nameId;  // -1 ends a table
  WORD virtualKey;
};

class CKGHotkey {
 public:
  CKGHotkey() = default;

  // Selects the first choice with that name (the first real choice when
  // none has it).
  void SetKey(int nameId, BOOL alt);
  int GetNameId() const { return m_table ? m_table[m_index].nameId : 0; }
  WORD GetVirtualKey() const { return m_table ? m_table[m_index].virtualKey : 0; }
  BOOL HasAlt() const { return m_alt; }
  // "ALT+" when the ALT flag is set, then the key's name.
  BOOL GetDisplayName(CString& out) const;

 protected:
  explicit CKGHotkey(const HotkeyChoice* table) : m_table(table) {}

 private:
  WORD m_index = 1;
  WORD m_alt = FALSE;
  const HotkeyChoice* m_table = nullptr;
};

// Play and Pause: "(Ingen)", space, Enter, Esc.
class CKGPlayHotkey : public CKGHotkey {
 public:
  CKGPlayHotkey();
};

// Record: space, Enter, F2, F3, F5-F12.
class CKGRecordHotkey : public CKGHotkey {
 public:
  CKGRecordHotkey();
};

// Stop, Logo and the caption keys: space, Enter, Esc, F2, F3, F5-F12.
class CKGCommandHotkey : public CKGHotkey {
 public:
  CKGCommandHotkey();
};

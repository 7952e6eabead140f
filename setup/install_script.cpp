/*
 * Turns the install text into a sequence of entries that the caller pulls one at a time. Either
 * Load stores the text and rewinds; ReadNext then takes a line with ReadLine, lets Classify find
 * its kind and, for kinds that carry data, takes a second line. The position runs forward until
 * Rewind or Free resets it, and the current entry can be read again until the next call.
 */
#include "install_script.h"

#include <cstring>

#include <framework/resources.h>

#include "foundation/numberformat.h"
#include "setup_app.h"

CKGInstallScript::CKGInstallScript()
    : m_keyDiskChange("CD"),
      m_keyVersion("VER"),
      m_keyLabel("LBL"),
      m_keyEnd("EF"),
      m_keySection("SECT"),
      m_resourceName("INSTALLDATA") {}

CKGInstallScript::~CKGInstallScript() { Free(); }

void CKGInstallScript::ResetEntry() {
  m_size = 0;
  m_kind = kScriptNothing;
  m_media = '9';
  m_disk = '0';
  m_section = '0';
  m_begin = '0';
}

BOOL CKGInstallScript::Load() {
  Free();
  HINSTANCE module = AfxGetInstanceHandle();
  HRSRC found = FindResource(module, m_resourceName, "TEXT");
  if (!found) return FALSE;
  HGLOBAL resource = LoadResource(module, found);
  if (!resource) return FALSE;
  const char* data = static_cast<const char*>(LockResource(resource));
  if (!data) {
    FreeResource(resource);
    return FALSE;
  }
  // Kept before the text is checked, so Free releases the resource even when an empty text makes
  // this fail.
  m_hResource = resource;
  // The text ends at its first NUL, and never past the resource.
  DWORD size = SizeofResource(module, found);
  const void* nul = std::memchr(data, 0, size);
  DWORD length = nul ? static_cast<DWORD>(static_cast<const char*>(nul) - data) : size;
  m_text = CString(data, static_cast<int>(length));
  if (m_text.IsEmpty()) return FALSE;
  Rewind();
  return TRUE;
}

BOOL CKGInstallScript::Load(LPCSTR text, DWORD length) {
  Free();
  const void* nul = std::memchr(text, 0, length);
  if (nul) length = static_cast<DWORD>(static_cast<const char*>(nul) - text);
  m_text = CString(text, static_cast<int>(length));
  if (m_text.IsEmpty()) return FALSE;
  Rewind();
  return TRUE;
}

void CKGInstallScript::Free() {
  m_text.Empty();
  if (m_hResource) {
    UnlockResource(m_hResource);
    FreeResource(m_hResource);
    m_hResource = 0;
  }
  m_position = 0;
  ResetEntry();
}

void CKGInstallScript::Rewind() {
  m_position = 0;
  m_kind = kScriptNothing;
  // Sections left open could send the files of a new run to the wrong directory.
  if (m_owner) m_owner->ClearOpenSections();
}

void CKGInstallScript::GetValue(CString& value) const { value = m_value; }

void CKGInstallScript::ReadLine() {
  const DWORD length = static_cast<DWORD>(m_text.GetLength());
  DWORD start = m_position, end = start;
  while (end < length && end - start < static_cast<DWORD>(kMaxLine)) {
    char c = m_text[static_cast<int>(end)];
    if (c == m_cr || c == m_lf) break;
    ++end;
  }
  m_line = m_text.Mid(static_cast<int>(start), static_cast<int>(end - start));
  // The whole run of line ends is skipped, so blank lines vanish: "AB", CR, LF, CR, LF, "CD" gives
  // "AB" and then "CD". A line cut at kMaxLine goes on as the next one.
  while (end < length && (m_text[static_cast<int>(end)] == m_cr || m_text[static_cast<int>(end)] == m_lf))
    ++end;
  m_position = end;
}

void CKGInstallScript::Classify() {
  m_kind = kScriptFile;
  if (!m_line.IsEmpty() && m_line[0] == m_comment) {
    m_kind = kScriptNothing;
    return;
  }
  CString upper = m_line;
  upper.MakeUpper();
  switch (upper.GetLength()) {
    case 2:
      if (upper == m_keyEnd) m_kind = kScriptEnd;
      break;
    case 3:
      if (upper == m_keyVersion) m_kind = kScriptVersion;
      else if (upper == m_keyLabel) m_kind = kScriptLabel;
      break;
    case 4:
      if (upper.Left(2) == m_keyDiskChange) {
        m_kind = kScriptDiskChange;
        // Taken from the line itself, not the upper-case copy: CD21 gives media '2' and disk '1'.
        m_media = m_line[2];
        m_disk = m_line[3];
      }
      break;
    default:
      if (upper.GetLength() >= 5 && upper.Left(4) == m_keySection) {
        m_kind = kScriptSection;
        // SECT112 gives flag 1 and section 12; SECT1 gives section 0. The mask below keeps n from
        // overflowing, and the BYTE cast then keeps the low eight bits, so 260 becomes 4.
        m_begin = static_cast<BYTE>(m_line[4] - '0');
        // The number after the flag, as far as it has digits.
        int n = 0;
        for (int i = 5; i < m_line.GetLength() && m_line[i] >= '0' && m_line[i] <= '9'; ++i)
          n = (n * 10 + (m_line[i] - '0')) & 0xFFFF;
        m_section = static_cast<BYTE>(n);
      }
      break;
  }
}

void CKGInstallScript::ReadNext() {
  m_size = 0;
  // A text without "EF" ends where it ends.
  if (m_position >= static_cast<DWORD>(m_text.GetLength())) {
    m_line.Empty();
    m_kind = kScriptEnd;
    return;
  }
  ReadLine();
  Classify();
  switch (m_kind) {
    case kScriptFile:
      m_value = m_line;
      // A file entry takes two lines, the name and then the size, so m_line ends up with the size
      // while m_value keeps the name.
      ReadLine();
      m_size = CENumberFormat::ParseLong(m_line);
      break;
    case kScriptDiskChange:
    case kScriptVersion:
    case kScriptLabel:
      ReadLine();
      m_value = m_line;
      break;
    default:
      break;
  }
}

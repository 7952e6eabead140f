// MAPI.DLL: Simple MAPI over the post office. Sessions belong to users of
// the directory; a send resolves every name, reads every attachment and
// delivers one message.
#include <cstring>
#include <iterator>
#include <map>
#include <set>

#include "post_office.h"
#include "standin_ui.h"
#include "win16/mailsys.h"
#include "win16/module.h"

namespace win16::mail {
namespace {

// Set by LibMain and handed to AskLogon and AskAddresses, so neither dialog may be opened before
// the library has been initialised.
HINSTANCE g_module = 0;
// Each session keeps its own copy of the user as found at logon. Send takes the sender from here,
// so a later change to the directory does not reach an open session.
std::map<DWORD, User> g_sessions;
// Handles count up and are not given back at logoff, so a stale handle does not match a newer
// session unless the counter wraps round.
DWORD g_nextSession = 0x4D41;
// Blocks handed out by MAPIResolveName and not yet freed. Membership is what lets MAPIFreeBuffer
// tell its own pointers from foreign ones.
std::set<void*> g_buffers;

void Log(const PostOffice& office, const std::string& line) { office.Log("MAPI", line); }

// Callers may leave string fields null, and building a std::string from a null pointer is
// undefined, so null becomes empty here.
std::string Str(LPCSTR s) { return s ? s : ""; }

// The dialog appears only for an empty name with MAPI_LOGON_UI set. An empty name without the flag
// goes on to Find, which reports it as unknown, so the caller gets MAPI_E_LOGIN_FAILURE. An
// unknown name and a wrong password give the same code.
DWORD MAPILogon(DWORD ui, LPSTR profile, LPSTR password, DWORD flags, DWORD, DWORD* session) {
  std::optional<PostOffice> office = PostOffice::Current();
  if (!office) return MAPI_E_FAILURE;
  std::string name = Str(profile), secret = Str(password);
  DWORD code = SUCCESS_SUCCESS;
  if (name.empty() && (flags & MAPI_LOGON_UI)) {
    name = office->DefaultUser();
    if (!AskLogon(g_module, static_cast<HWND>(ui), &name, &secret)) code = MAPI_USER_ABORT;
  }
  User user;
  if (code == SUCCESS_SUCCESS) {
    // An ambiguous name fails like an unknown one, while a prefix that fits exactly one display
    // name is accepted by Find.
    if (office->Find(name, &user) != Lookup::Found) code = MAPI_E_LOGIN_FAILURE;
    else if (!office->CheckPassword(user, secret)) code = MAPI_E_LOGIN_FAILURE;
  }
  if (code == SUCCESS_SUCCESS) {
    DWORD s = g_nextSession++;
    g_sessions[s] = user;
    if (session) *session = s;
  }
  // The password is never written down.
  Log(*office, "MAPILogon name=" + name + " flags=" + std::to_string(flags) + " -> " + std::to_string(code));
  return code;
}

// Logging off works even when no post office is configured; the call is then just not logged. A
// second logoff of the same handle erases nothing and returns MAPI_E_INVALID_SESSION.
DWORD MAPILogoff(DWORD session, DWORD, DWORD, DWORD) {
  std::optional<PostOffice> office = PostOffice::Current();
  DWORD code = g_sessions.erase(session) ? SUCCESS_SUCCESS : MAPI_E_INVALID_SESSION;
  if (office) Log(*office, "MAPILogoff -> " + std::to_string(code));
  return code;
}

// Success is zero, so callers can test the result directly as "failed".
DWORD Resolve(const PostOffice& office, const std::string& name, User* user) {
  switch (office.Find(name, user)) {
    case Lookup::Found: return SUCCESS_SUCCESS;
    case Lookup::Ambiguous: return MAPI_E_AMBIGUOUS_RECIPIENT;
    default: return MAPI_E_UNKNOWN_RECIPIENT;
  }
}

// Names are resolved and attachments read before Deliver is called, so a bad name or a missing
// file ends the call with nothing written to any mailbox.
DWORD Send(DWORD session, DWORD ui, MapiMessage* msg, DWORD flags, const char* what) {
  std::optional<PostOffice> office = PostOffice::Current();
  if (!office) return MAPI_E_FAILURE;
  auto it = g_sessions.find(session);
  if (it == g_sessions.end()) return MAPI_E_INVALID_SESSION;
  if (!msg) return MAPI_E_FAILURE;
  Message m;
  m.from = it->second;
  m.subject = Str(msg->lpszSubject);
  m.receiptRequested = (msg->flFlags & MAPI_RECEIPT_REQUESTED) != 0;
  std::vector<std::string> to, cc;
  for (DWORD i = 0; i < msg->nRecipCount && msg->lpRecips; ++i) {
    const MapiRecipDesc& r = msg->lpRecips[i];
    if (!r.lpszName) continue;  // a table sized for names it was not given
    if (r.ulRecipClass == MAPI_TO) to.push_back(r.lpszName);
    else if (r.ulRecipClass == MAPI_CC) cc.push_back(r.lpszName);
  }
  // Built before the dialog, so the logged counts are those of the caller's message and leave out
  // names added by hand.
  std::string line = std::string(what) + " flags=" + std::to_string(flags) + " recipients=" +
                     std::to_string(msg->nRecipCount) + " files=" + std::to_string(msg->nFileCount);
  // Names from the dialog are added to those in the message; they do not replace them.
  if (flags & MAPI_DIALOG) {
    std::vector<std::string> moreTo, moreCc;
    if (!AskAddresses(g_module, static_cast<HWND>(ui), &moreTo, &moreCc)) {
      Log(*office, line + " -> cancelled");
      return MAPI_USER_ABORT;
    }
    to.insert(to.end(), moreTo.begin(), moreTo.end());
    cc.insert(cc.end(), moreCc.begin(), moreCc.end());
  }
  for (const std::string& n : to) {
    User u;
    // The comma expression writes the log line first and then yields e as the return value. One
    // failing name ends the whole send.
    if (DWORD e = Resolve(*office, n, &u)) return Log(*office, line + " -> " + std::to_string(e)), e;
    m.to.push_back(u);
  }
  for (const std::string& n : cc) {
    User u;
    if (DWORD e = Resolve(*office, n, &u)) return Log(*office, line + " -> " + std::to_string(e)), e;
    m.cc.push_back(u);
  }
  if (m.to.empty() && m.cc.empty()) return MAPI_E_UNKNOWN_RECIPIENT;
  // Attachments take the places of their characters in the note text.
  std::string note = Str(msg->lpszNoteText);
  // Positions index the original note, so they are collected first and dropped in one pass. With
  // "A#B#" and files at 1 and 3 the text becomes "AB"; erasing one at a time would shift the
  // second place past the end.
  std::set<DWORD> places;
  for (DWORD i = 0; i < msg->nFileCount && msg->lpFiles; ++i) {
    const MapiFileDesc& f = msg->lpFiles[i];
    Attachment a;
    std::string path = Str(f.lpszPathName);
    // A display name given by the caller wins; otherwise C:\DOC\A.TXT is attached as A.TXT.
    a.fileName = f.lpszFileName && *f.lpszFileName ? f.lpszFileName : BaseName(path);
    if (!ReadDosFile(path, &a.bytes)) return Log(*office, line + " -> 11"), MAPI_E_ATTACHMENT_NOT_FOUND;
    line += " file=" + path + "@" + std::to_string(f.nPosition);
    // A position beyond the note, such as the 0xFFFFFFFF callers use for "no place", removes no
    // character.
    if (f.nPosition < note.size()) places.insert(f.nPosition);
    m.attachments.push_back(a);
  }
  std::string text;
  for (size_t i = 0; i < note.size(); ++i)
    if (!places.count(static_cast<DWORD>(i))) text += note[i];
  // The blanks the caller left for attachments do not belong to the text.
  while (!text.empty() && text.back() == ' ') text.pop_back();
  m.text = text;
  if (!office->Deliver(m)) return Log(*office, line + " -> 4"), MAPI_E_DISK_FULL;
  Log(*office, line + " -> 0");
  return SUCCESS_SUCCESS;
}

DWORD MAPISendMail(DWORD session, DWORD ui, MapiMessage* msg, DWORD flags, DWORD) {
  return Send(session, ui, msg, flags, "MAPISendMail");
}

DWORD MAPISaveMail(DWORD session, DWORD, MapiMessage* msg, DWORD flags, DWORD, LPSTR messageId) {
  std::optional<PostOffice> office = PostOffice::Current();
  if (!office) return MAPI_E_FAILURE;
  if (!g_sessions.count(session)) return MAPI_E_INVALID_SESSION;
  Log(*office, "MAPISaveMail subject=" + Str(msg ? msg->lpszSubject : nullptr) + " id=" + Str(messageId));
  return SUCCESS_SUCCESS;
}

// With a null out the call just checks the name. Otherwise the caller owns the returned block
// until it passes it to MAPIFreeBuffer.
DWORD MAPIResolveName(DWORD session, DWORD, LPSTR name, DWORD, DWORD, MapiRecipDesc** out) {
  std::optional<PostOffice> office = PostOffice::Current();
  if (!office) return MAPI_E_FAILURE;
  if (!g_sessions.count(session)) return MAPI_E_INVALID_SESSION;
  User u;
  DWORD code = Resolve(*office, Str(name), &u);
  Log(*office, "MAPIResolveName " + Str(name) + " -> " + std::to_string(code));
  if (code || !out) return code;
  // One block: the description, then its two strings.
  size_t size = sizeof(MapiRecipDesc) + u.name.size() + 1 + u.address.size() + 1;
  // A single allocation lets one free release the description and both strings. The trailing ()
  // zeroes it, so fields not set below read as zero or null.
  char* block = new char[size]();
  auto* r = reinterpret_cast<MapiRecipDesc*>(block);
  r->ulRecipClass = MAPI_TO;
  r->lpszName = block + sizeof(MapiRecipDesc);
  std::memcpy(r->lpszName, u.name.c_str(), u.name.size() + 1);
  // The address starts right after the name's terminator: for "Ann" that is four bytes past the
  // name's start.
  r->lpszAddress = r->lpszName + u.name.size() + 1;
  std::memcpy(r->lpszAddress, u.address.c_str(), u.address.size() + 1);
  g_buffers.insert(block);
  *out = r;
  return SUCCESS_SUCCESS;
}

// Null, a foreign pointer or a block already freed is not in the set, so it is refused before
// delete is reached. The cast matches the new char[] that made the block.
DWORD MAPIFreeBuffer(void* memory) {
  if (!g_buffers.erase(memory)) return MAPI_E_FAILURE;
  delete[] static_cast<char*>(memory);
  return SUCCESS_SUCCESS;
}

int LibMain(HINSTANCE instance, WORD, WORD, LPSTR) {
  g_module = instance;
  return 1;
}

// Frees what callers never returned, so pointers from MAPIResolveName are dead once the library is
// unloaded.
int Wep(int) {
  for (void* b : g_buffers) delete[] static_cast<char*>(b);
  g_buffers.clear();
  g_sessions.clear();
  return 1;
}

const ExportDef kExports[] = {
    Export(11, "MAPILOGON", &MAPILogon),
    Export(12, "MAPILOGOFF", &MAPILogoff),
    Export(13, "MAPISENDMAIL", &MAPISendMail),
    Export(15, "MAPISAVEMAIL", &MAPISaveMail),
    Export(19, "MAPIRESOLVENAME", &MAPIResolveName),
    Export(20, "MAPIFREEBUFFER", &MAPIFreeBuffer),
};

}  // namespace
}  // namespace win16::mail

WIN16_LIBRARY(win16::mail::kExports, &win16::mail::LibMain, &win16::mail::Wep)

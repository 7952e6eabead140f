// The Simple MAPI back end (mail kind 4): MAPI.DLL bound by name, log-on,
// log-off, sending and the recipient check.
#include <cstring>
#include <string>
#include <vector>

#include "mail.h"
#include "mail_ids.h"
#include "win16/mailsys.h"

namespace mrvpost3 {
namespace {

// Binds the six Simple MAPI entry points it needs into one shared record and runs log-on, sending,
// name checks and log-off through them. MAILLOADMAPI fills the record at log-on or at a send
// without a session, and MapiLogoff empties it again. The session handle lives in the mail context
// instead, so a send that finds none opens a temporary session and closes it afterwards. Results
// pass through RecordMailError, with a source that tells MAPI's own codes from the library's.
struct Mapi {
  HINSTANCE module = 0;
  win16::Proc<MapiLogonFn> logon;
  win16::Proc<MapiLogoffFn> logoff;
  win16::Proc<MapiSendMailFn> sendMail;
  win16::Proc<MapiSaveMailFn> saveMail;
  win16::Proc<MapiResolveNameFn> resolveName;
  win16::Proc<MapiFreeBufferFn> freeBuffer;
};

// Holds the only copy of the binding, shared by all contexts. A non-zero module means that all six
// entry points are bound, because the record is replaced only as a whole.
Mapi& M() {
  static Mapi mapi;
  return mapi;
}

// The zeroed buffer turns a string that cannot be loaded into an empty one; at most 255 characters
// are returned.
std::string LoadText(UINT id) {
  char buf[256] = {};
  LoadString(LibraryInstance(), id, buf, sizeof buf);
  return buf;
}

// Resetting the record after the free drops the pointers into the freed module and lets the next
// MAILLOADMAPI start afresh.
void Unload() {
  if (M().module) FreeLibrary(M().module);
  M() = Mapi{};
}

// Reached through c->loginCallback, so record->context must be set beforehand, as MapiLogon does.
// It returns MAPI's raw code, and the source tells the caller how to read it.
DWORD LogonCallback(MailLoginRecord* record, WORD* source) {
  MailContext* c = record->context;
  *source = kSourceMapi;
  return M().logon(c->owner, record->name, record->password, 0, 0, &c->session);
}

// Frees the global blocks of a send on every way out.
struct Blocks {
  // Holds only blocks that were both allocated and locked, which is what the destructor expects.
  std::vector<HGLOBAL> handles;
  // Blocks come back zero-filled, so a structure needs only its used fields set. On failure the
  // result is null and error says whether the allocation or the lock failed.
  void* Take(DWORD size, WORD* error) {
    HGLOBAL h = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size);
    if (!h) {
      *error = kErrMemory;
      return nullptr;
    }
    void* p = GlobalLock(h);
    if (!p) {
      GlobalFree(h);
      *error = kErrMailApp;
      return nullptr;
    }
    handles.push_back(h);
    return p;
  }
  ~Blocks() {
    for (HGLOBAL h : handles) FreeLockedBlock(h);
  }
};

}  // namespace

// Binds all or nothing. When the library is already bound it returns at once and leaves the
// context's error record as it was.
WORD MAILLOADMAPI(MailContext* c) {
  if (M().module) return kOk;
  std::string file = LoadText(IDS_MAPI_DLL);
  OFSTRUCT of{};
  if (OpenFile(file.c_str(), &of, OF_EXIST) == HFILE_ERROR) return RecordMailError(kErrSystem, kSourceOwn, c);
  HINSTANCE h = LoadLibrary(file.c_str());
  // In Win16 LoadLibrary reports failure by a small number instead of a handle, so there is
  // nothing to free here.
  if (h <= 32) return RecordMailError(kErrSystem, kSourceOwn, c);
  Mapi m;
  m.module = h;
  m.logon = win16::Proc<MapiLogonFn>(GetProcAddress(h, "MAPILogon"));
  m.logoff = win16::Proc<MapiLogoffFn>(GetProcAddress(h, "MAPILogoff"));
  m.sendMail = win16::Proc<MapiSendMailFn>(GetProcAddress(h, "MAPISendMail"));
  m.saveMail = win16::Proc<MapiSaveMailFn>(GetProcAddress(h, "MAPISaveMail"));
  m.resolveName = win16::Proc<MapiResolveNameFn>(GetProcAddress(h, "MAPIResolveName"));
  m.freeBuffer = win16::Proc<MapiFreeBufferFn>(GetProcAddress(h, "MAPIFreeBuffer"));
  // One absent export refuses the whole library, even MAPISaveMail, which is called only when a
  // copy is to be kept.
  if (!m.logon || !m.logoff || !m.sendMail || !m.saveMail || !m.resolveName || !m.freeBuffer) {
    FreeLibrary(h);
    return RecordMailError(kErrSystem, kSourceOwn, c);
  }
  M() = m;
  return RecordMailError(kOk, kSourceOwn, c);
}

WORD MapiLogon(MailContext* c, MailLoginRecord* r) {
  if (WORD e = MAILLOADMAPI(c)) return e;
  // With both name and password given, the log-on goes straight to MAPI and no dialog is shown.
  if (r->name[0] && r->password[0]) {
    DWORD code = M().logon(c->owner, r->name, r->password, 0, 0, &c->session);
    return RecordMailError(code, kSourceMapi, c);
  }
  r->path[0] = 0;
  if (!r->name[0]) {
    std::string ini = LoadText(IDS_MSMAIL_INI);
    OFSTRUCT of{};
    if (OpenFile(ini.c_str(), &of, OF_EXIST) == HFILE_ERROR) return RecordMailError(kErrSystem, kSourceOwn, c);
    // The size 22 leaves room for 21 characters and the terminator. A missing entry gives an empty
    // name, which the user can fill in.
    GetPrivateProfileString(LoadText(IDS_MSMAIL_SECTION).c_str(), LoadText(IDS_MSMAIL_LOGIN).c_str(), "",
                            r->name, 22, ini.c_str());
  }
  c->loginCallback = &LogonCallback;
  r->context = c;
  r->nameRequired = 1;
  r->passwordRequired = 1;
  // The dialog records what its log-in gave.
  WORD result = ShowLoginDialog(c, r);
  // On cancel the name and the whole password field are cleared, so the caller's record keeps
  // nothing that was typed.
  if (result == kCancelled) {
    r->name[0] = 0;
    std::memset(r->password, 0, sizeof r->password);
    return RecordMailError(kCancelled, kSourceOwn, c);
  }
  return result;
}

WORD MapiLogoff(MailContext* c) {
  DWORD code = 0;
  if (c->session && M().logoff) {
    // Must come before Unload, since the entry point lies in the module being freed. The code is
    // kept and recorded after the unload.
    code = M().logoff(c->session, c->owner, 0, 0);
    c->session = 0;
  }
  c->session = 0;
  Unload();
  return RecordMailError(code, kSourceMapi, c);
}

WORD MapiSendMessage(MailContext* c, MailMessage* m) {
  RecordMailError(kOk, kSourceOwn, c);
  bool temporary = false;
  if (!c->session) {
    if (WORD e = MAILLOADMAPI(c)) return e;
    // Null name and password with MAPI_LOGON_UI make MAPI ask the user itself.
    DWORD code = M().logon(c->owner, nullptr, nullptr, MAPI_LOGON_UI, 0, &c->session);
    if (code) return RecordMailError(code, kSourceMapi, c);
    temporary = true;
  }
  // From here on a failure sets result instead of returning, so that the later steps are skipped
  // but a temporary session is still closed at the end.
  WORD result = kOk;
  {
    Blocks blocks;
    WORD error = kOk;
    MapiMessage msg{};
    // Widened before adding, so two large WORD counts cannot wrap: 40000 + 40000 stays 80000.
    DWORD n = DWORD(m->toCount) + m->ccCount;
    MapiRecipDesc* recips = nullptr;
    if (n > 0 && !(recips = static_cast<MapiRecipDesc*>(blocks.Take(n * sizeof(MapiRecipDesc), &error)))) {
      result = RecordMailError(error, kSourceOwn, c);
    }
    DWORD filled = 0;
    if (result == kOk && m->toFlag)
      for (WORD i = 0; i < m->toCount; ++i) recips[filled++] = MapiRecipDesc{0, MAPI_TO, m->to[i], nullptr, 0, nullptr};
    if (result == kOk && m->ccFlag)
      for (WORD i = 0; i < m->ccCount; ++i) recips[filled++] = MapiRecipDesc{0, MAPI_CC, m->cc[i], nullptr, 0, nullptr};
    // The note text ends with one blank per attachment (at least two);
    // each attachment takes the place of its own blank.
    DWORD attachments = m->attachFlag ? m->attachCount : 0;
    DWORD blanks = std::max<DWORD>(2, attachments);
    // One byte for the terminator, then the blanks, then each line with its CR LF. The line "Hej"
    // with three attachments needs 1 + 3 + 5 = 9 bytes, and the files stand at offsets 5, 6 and 7.
    DWORD textSize = 1 + blanks;
    if (m->textFlag)
      for (WORD i = 0; i < m->lineCount; ++i) textSize += std::strlen(m->lines[i] ? m->lines[i] : "") + 2;
    char* note = nullptr;
    if (result == kOk && !(note = static_cast<char*>(blocks.Take(textSize, &error))))
      result = RecordMailError(error, kSourceOwn, c);
    MapiFileDesc* files = nullptr;
    if (result == kOk && attachments &&
        !(files = static_cast<MapiFileDesc*>(blocks.Take(attachments * sizeof(MapiFileDesc), &error))))
      result = RecordMailError(error, kSourceOwn, c);
    if (result == kOk) {
      std::string text;
      if (m->textFlag)
        for (WORD i = 0; i < m->lineCount; ++i) text += std::string(m->lines[i] ? m->lines[i] : "") + "\r\n";
      DWORD first = static_cast<DWORD>(text.size());
      text.append(blanks, ' ');
      std::memcpy(note, text.c_str(), text.size() + 1);
      for (DWORD i = 0; i < attachments; ++i)
        files[i] = MapiFileDesc{0, 0, first + i, m->attachments[i], nullptr, nullptr};
      msg.lpszSubject = m->subject;
      msg.lpszNoteText = note;
      msg.nRecipCount = n;
      msg.lpRecips = recips;
      msg.nFileCount = attachments;
      msg.lpFiles = files;
      msg.flFlags = m->returnReceipt ? MAPI_RECEIPT_REQUESTED : 0;
      // Without recipients MAPI shows its own dialog, where the user can address the message.
      DWORD flags = n > 0 ? 0 : MAPI_DIALOG;
      SetCapture(c->owner);
      HCURSOR previous = SetCursor(LoadCursor(0, IDC_WAIT));
      DWORD code = M().sendMail(c->session, c->owner, &msg, flags, 0);
      SetCursor(previous);
      ReleaseCapture();
      // The copy is saved only after a successful send, and its code then becomes the result.
      if (code == 0 && m->saveCopy) {
        char id[64] = {};
        code = M().saveMail(c->session, c->owner, &msg, flags, 0, id);
      }
      result = RecordMailError(code, kSourceMapi, c);
    }
  }
  if (temporary) {
    // MapiLogoff records its own outcome in the context, so the send's error is put aside and
    // restored afterwards.
    WORD source = c->errorSource, id = c->errorId;
    DWORD code = c->errorCode;
    MapiLogoff(c);
    c->errorSource = source, c->errorId = id, c->errorCode = code;
  }
  return result;
}

WORD MapiCheckName(MailContext* c, LPCSTR name) {
  // An unbound entry point means that no log-on has loaded the library; this check does not load
  // it itself.
  if (!M().resolveName) return RecordMailError(kErrSession, kSourceOwn, c);
  MapiRecipDesc* recipient = nullptr;
  DWORD code = M().resolveName(c->session, c->owner, const_cast<LPSTR>(name), 0, 0, &recipient);
  // MAPI allocated the descriptor, so MAPIFreeBuffer must release it; only the result code is
  // used.
  if (code == 0 && recipient) M().freeBuffer(recipient);
  return RecordMailError(code, kSourceMapi, c);
}

}  // namespace mrvpost3

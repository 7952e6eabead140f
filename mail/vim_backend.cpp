// The VIM back end (kinds 1 to 3 once a session is open): VIM.DLL bound
// at each log-in, sessions, sending, the recipient check and the status
// texts.
#include <cstring>
#include <memory>
#include <string>

#include "mail.h"
#include "mail_ids.h"
#include "win16/drives.h"
#include "win16/mailsys.h"

namespace mrvpost3 {
namespace {

// The entry points of the loaded library. Either the table is empty or all but statusText are
// bound, so the code tests a single member to learn whether a log-in has been made.
struct Vim {
  HINSTANCE module = 0;
  win16::Proc<VimInitializeFn> initialize;
  win16::Proc<VimTerminateFn> terminate;
  win16::Proc<VimQueryCapabilityFn> queryCapability;
  win16::Proc<VimGetDefaultSessionInfoFn> defaultSessionInfo;
  win16::Proc<VimOpenSessionFn> openSession;
  win16::Proc<VimCloseSessionFn> closeSession;
  win16::Proc<VimCreateMessageFn> createMessage;
  win16::Proc<VimSetMessageHeaderFn> setHeader;
  win16::Proc<VimSetMessageRecipientFn> setRecipient;
  win16::Proc<VimSetMessageItemFn> setItem;
  win16::Proc<VimSendMessageFn> sendMessage;
  win16::Proc<VimCloseMessageFn> closeMessage;
  win16::Proc<VimStatusTextFn> statusText;  // optional
};

// One table serves all contexts: a logout through one of them empties it for the others too.
Vim& V() {
  static Vim vim;
  return vim;
}

// Gives an empty string when the resource is missing, and cuts a text at 255 characters.
std::string LoadText(UINT id) {
  char buf[256] = {};
  LoadString(LibraryInstance(), id, buf, sizeof buf);
  return buf;
}

template <class Sig>
win16::Proc<Sig> Bind(HINSTANCE h, const char* name) {
  return win16::Proc<Sig>(GetProcAddress(h, name));
}

// Looks for the library with the mail program's directory as the current one, then goes back to
// where the host was. Drive and directory belong to the host, so each path out after the move must
// call back().
WORD BindVimLibrary(MailContext* c) {
  char drive = win16::dos::CurrentDrive();
  std::string directory = win16::dos::CurrentDirectory(drive);
  bool moved = false;
  auto back = [&] {
    if (!moved) return;
    win16::dos::SetCurrentDrive(drive);
    win16::dos::SetCurrentDirectory(std::string(1, drive) + ":" + directory);
    moved = false;
  };
  if (c->dde) {
    std::string program = c->dde->program;
    // From C:\POSTRIX\POSTRIX.EXE this takes C:\POSTRIX. A program name without a backslash causes
    // no move.
    size_t slash = program.find_last_of('\\');
    if (slash != std::string::npos) {
      std::string dir = program.substr(0, slash);
      if (dir.size() >= 2 && dir[1] == ':' && win16::dos::SetCurrentDrive(static_cast<char>(toupper(dir[0])))) {
        moved = true;
        // "C:" alone would mean the current directory of that drive, so the root gets its
        // backslash. If the directory can't be entered, the drive has already changed and must be
        // set back.
        if (!win16::dos::SetCurrentDirectory(dir.size() == 2 ? dir + "\\" : dir)) back();
      } else if (win16::dos::SetCurrentDirectory(dir.empty() ? "\\" : dir)) {
        moved = true;
      }
    }
  }
  std::string file = LoadText(IDS_VIM_DLL);
  OFSTRUCT of{};
  // OF_EXIST only tests for the file. DOS error 2, file not found, is reported as a missing VIM;
  // other failures are reported as system errors.
  if (OpenFile(file.c_str(), &of, OF_EXIST) == HFILE_ERROR) {
    back();
    return RecordMailError(of.nErrCode == 2 ? kErrNoVim : kErrSystem, kSourceOwn, c);
  }
  HINSTANCE h = LoadLibrary(file.c_str());
  back();
  // LoadLibrary returns an error code, not a handle, for values up to 32.
  if (h <= 32) return RecordMailError(kErrNoVim, kSourceOwn, c);
  // Bound in a local copy first, so a library that lacks an entry point leaves the shared table as
  // it was.
  Vim v;
  v.module = h;
  v.initialize = Bind<VimInitializeFn>(h, "VIMInitialize");
  v.terminate = Bind<VimTerminateFn>(h, "VIMTerminate");
  v.queryCapability = Bind<VimQueryCapabilityFn>(h, "VIMQueryCapability");
  v.defaultSessionInfo = Bind<VimGetDefaultSessionInfoFn>(h, "VIMGetDefaultSessionInfo");
  v.openSession = Bind<VimOpenSessionFn>(h, "VIMOpenSession");
  v.closeSession = Bind<VimCloseSessionFn>(h, "VIMCloseSession");
  v.createMessage = Bind<VimCreateMessageFn>(h, "VIMCreateMessage");
  v.setHeader = Bind<VimSetMessageHeaderFn>(h, "VIMSetMessageHeader");
  v.setRecipient = Bind<VimSetMessageRecipientFn>(h, "VIMSetMessageRecipient");
  v.setItem = Bind<VimSetMessageItemFn>(h, "VIMSetMessageItem");
  v.sendMessage = Bind<VimSendMessageFn>(h, "VIMSendMessage");
  v.closeMessage = Bind<VimCloseMessageFn>(h, "VIMCloseMessage");
  v.statusText = Bind<VimStatusTextFn>(h, "VIMStatusText");
  // statusText is left out on purpose: without it sending still works, and VimStatusText reports
  // kErrUnsupported.
  if (!v.initialize || !v.terminate || !v.queryCapability || !v.defaultSessionInfo || !v.openSession ||
      !v.closeSession || !v.createMessage || !v.setHeader || !v.setRecipient || !v.setItem ||
      !v.sendMessage || !v.closeMessage) {
    FreeLibrary(h);
    return RecordMailError(kErrSystem, kSourceOwn, c);
  }
  V() = v;
  return RecordMailError(kOk, kSourceOwn, c);
}

// The name in the mail system's character set.
void ToMailSystem(MailContext* c, const char* name, char* out, size_t size) {
  if (c->kind == kKindZubra) {
    if (auto translate = FindQrTranslate()) {
      // The first argument is the direction: 0 towards the mail system here, 1 back in
      // FromMailSystem. The length includes the terminating zero.
      translate(0, name, static_cast<WORD>(std::strlen(name) + 1), out, static_cast<WORD>(size));
      // Ends the text even when the translation filled the whole buffer.
      out[size - 1] = 0;
      return;
    }
    // The conversion gives one byte for each byte, so a buffer of the same length plus the zero is
    // enough.
    std::string oem(std::strlen(name) + 1, '\0');
    AnsiToOem(name, oem.data());
    lstrcpyn(out, oem.c_str(), static_cast<int>(size));
    return;
  }
  lstrcpyn(out, name, static_cast<int>(size));
}

// The reverse of ToMailSystem, used for the default name the library reports, so that the record
// holds the host's character set.
void FromMailSystem(MailContext* c, const char* name, char* out, size_t size) {
  if (c->kind == kKindZubra) {
    if (auto translate = FindQrTranslate()) {
      translate(1, name, static_cast<WORD>(std::strlen(name) + 1), out, static_cast<WORD>(size));
      out[size - 1] = 0;
      return;
    }
    std::string ansi(std::strlen(name) + 1, '\0');
    OemToAnsi(name, ansi.data());
    lstrcpyn(out, ansi.c_str(), static_cast<int>(size));
    return;
  }
  lstrcpyn(out, name, static_cast<int>(size));
}

// Only the name is translated; path and password go out as they stand in the record. The result is
// a raw VIM status, which the caller must translate with kSourceVim.
DWORD OpenSession(MailContext* c, MailLoginRecord* r) {
  char name[128];
  ToMailSystem(c, r->name, name, sizeof name);
  return V().openSession(r->path, name, r->password, 100, 16, &c->session);
}

DWORD VimLoginCallback(MailLoginRecord* record, WORD* source) {
  *source = kSourceVim;
  return OpenSession(record->context, record);
}

WORD AddressType(const MailContext* c) {
  return c->kind == kKindZubra ? 63 : c->kind == kKindPostrix ? 11 : 55;
}

// Clears the whole block first, because one block is reused for several names and a longer earlier
// name would leave its tail behind. A null name becomes an empty one.
void FillRecipient(const MailContext* c, VimRecipient* r, const char* name) {
  std::memset(r, 0, sizeof *r);
  r->nameType = 26;
  r->addressType = 55;
  lstrcpyn(r->name, name ? name : "", sizeof r->name);
  r->nameAddressType = AddressType(c);
}

DWORD SendCallback(void* data, const VimRecipient* recipient) {
  auto* m = static_cast<MailMessage*>(data);
  // Only the To list is searched, and the first exact match wins. A name that stands only in the
  // cc list leaves the rejected fields as they were.
  for (WORD i = 0; i < m->toCount; ++i) {
    if (m->to[i] && std::strcmp(m->to[i], recipient->name) == 0) {
      // Only a name it found is marked.
      m->rejected = 1;
      m->rejectedIndex = i;
      break;
    }
  }
  return 0;
}

}  // namespace

// Binds the library, asks which fields are required, fills the gaps with defaults and opens the
// session. After a successful bind, a failure or a cancelled log-in goes through VimLogout, so no
// library stays loaded without a session.
WORD VimLogin(MailContext* c, MailLoginRecord* r) {
  RecordMailError(kOk, kSourceOwn, c);
  if (WORD e = BindVimLibrary(c)) return e;
  DWORD status = V().initialize();
  // From here each step runs only while status is 0, so the first failure is the one that gets
  // recorded.
  if (!status) status = V().queryCapability(VIMSEL_PASSWORD_REQUIRED, 2, &r->passwordRequired);
  if (!status) status = V().queryCapability(VIMSEL_PATH_REQUIRED, 2, &r->pathRequired);
  if (!status) status = V().queryCapability(VIMSEL_NAME_REQUIRED, 2, &r->nameRequired);
  char defaultPath[128] = {}, defaultName[128] = {};
  if (!status) status = V().defaultSessionInfo(sizeof defaultPath, defaultPath, sizeof defaultName, defaultName);
  if (!status) {
    // What the caller filled in wins; a default is used only for an empty field.
    if (!r->path[0]) lstrcpyn(r->path, defaultPath, sizeof r->path);
    if (!r->name[0]) FromMailSystem(c, defaultName, r->name, sizeof r->name);
    // Both must be set before ShowLoginDialog, which calls loginCallback, which in turn finds the
    // context through the record.
    c->loginCallback = &VimLoginCallback;
    r->context = c;
    bool missing = (r->passwordRequired && !r->password[0]) || (r->nameRequired && !r->name[0]) ||
                   (r->pathRequired && !r->path[0]);
    if (missing) {
      WORD result = ShowLoginDialog(c, r);
      if (result != kCancelled) return result;
      if (!r->passwordRequired) std::memset(r->password, 0, sizeof r->password);
      if (!r->nameRequired) r->name[0] = 0;
      if (!r->pathRequired) r->path[0] = 0;
      VimLogout(c);
      // Recorded after VimLogout, which writes its own status into the context and would otherwise
      // hide the cancellation.
      return RecordMailError(kCancelled, kSourceOwn, c);
    }
    status = OpenSession(c, r);
    if (!status) return RecordMailError(kOk, kSourceOwn, c);
  }
  WORD result = RecordMailError(status, kSourceVim, c);
  // VimLogout overwrites the error fields, so the cause of the failure is kept here and put back
  // afterwards.
  WORD source = c->errorSource, id = c->errorId;
  DWORD code = c->errorCode;
  VimLogout(c);
  c->errorSource = source, c->errorId = id, c->errorCode = code;
  return result;
}

// The order is fixed: close the session, terminate, then free the module that holds both
// functions. The table is emptied at the end, so a second call does nothing and records success.
WORD VimLogout(MailContext* c) {
  if (c->session && V().closeSession) V().closeSession(c->session);
  c->session = 0;
  DWORD status = 0;
  if (V().module) {
    status = V().terminate();
    FreeLibrary(V().module);
    V() = Vim{};
  }
  return RecordMailError(status, kSourceVim, c);
}

// Builds the message step by step: headers, recipients, texts, attachments, then the send. VIM
// failures go in status and the library's own in own; a later step runs only while both are clear.
WORD VimSendMessage(MailContext* c, MailMessage* m) {
  if (!V().createMessage) return RecordMailError(kErrSession, kSourceOwn, c);
  HGLOBAL handleBlock;
  auto* message = static_cast<DWORD*>(AllocLockedBlock(&handleBlock, 4));
  if (!message) return RecordMailError(kErrMemory, kSourceOwn, c);
  HGLOBAL recipientBlock = 0, itemBlock = 0;
  WORD own = kOk;
  DWORD status = V().createMessage(c->session, "VIM_MAIL", message);
  // Remembers whether there is a message to close, since status changes in the steps that follow.
  bool created = status == 0;
  // Used for the receipt and the delivery report: a system that doesn't support them still sends
  // the message, while other errors stop it.
  auto accepted = [](DWORD s) { return LOWORD(s) == 0 || LOWORD(s) == VIMSTS_UNSUPPORTED; };
  if (!status && m->subject)
    status = V().setHeader(*message, VIMSEL_SUBJECT, static_cast<WORD>(std::strlen(m->subject)), m->subject);
  if (!status) status = V().setHeader(*message, VIMSEL_PRIORITY, 2, &m->priority);
  if (!status && m->returnReceipt) {
    status = V().setHeader(*message, VIMSEL_RETURN_RECEIPT, 2, &m->returnReceipt);
    if (accepted(status)) status = 0;
  }
  if (!status && m->deliveryOption) {
    status = V().setHeader(*message, VIMSEL_DELIVERY_REPORT, 2, &m->deliveryOption);
    if (accepted(status)) status = 0;
  }
  if (!status) status = V().setHeader(*message, VIMSEL_SAVE_COPY, 2, &m->saveCopy);
  VimRecipient* recipient = nullptr;
  if (!status && !(recipient = static_cast<VimRecipient*>(AllocLockedBlock(&recipientBlock, sizeof(VimRecipient)))))
    own = kErrMemory;
  if (!status && !own && m->toFlag && m->toCount) {
    for (WORD i = 0; i < m->toCount && !status; ++i) {
      FillRecipient(c, recipient, m->to[i]);
      status = V().setRecipient(*message, VIMSEL_TO, recipient);
      // The loop ends on this status, so rejectedIndex names the recipient that was refused.
      if (LOWORD(status) == VIMSTS_NAME_NOT_FOUND) {
        m->rejected = 1;
        m->rejectedIndex = i;
      }
    }
  }
  if (!status && !own && m->ccFlag && m->ccCount) {
    for (WORD i = 0; i < m->ccCount && !status; ++i) {
      FillRecipient(c, recipient, m->cc[i]);
      // A refused cc name fails the send without setting rejectedIndex, which counts places in the
      // To list.
      status = V().setRecipient(*message, VIMSEL_CC, recipient);
    }
  }
  VimItemDescriptor* item = nullptr;
  if (!status && !own && !(item = static_cast<VimItemDescriptor*>(AllocLockedBlock(&itemBlock, sizeof(VimItemDescriptor)))))
    own = kErrMemory;
  if (!status && !own && m->textFlag) {
    // Each line becomes a text item of its own; a null line goes in with length 0.
    for (WORD i = 0; i < m->lineCount && !status; ++i) {
      *item = VimItemDescriptor{static_cast<DWORD>(std::strlen(m->lines[i] ? m->lines[i] : "")), m->lines[i], 0, nullptr};
      status = V().setItem(*message, VIMSEL_NOTE_PART, "VIM_TEXT", 0, "Text Item", item);
    }
  }
  if (!status && !own && m->attachFlag) {
    for (WORD i = 0; i < m->attachCount && !status; ++i) {
      std::string path = m->attachments[i] ? m->attachments[i] : "";
      // C:\FILMER\MOTE.KGM gives MOTE.KGM. The colon is searched for as well, so that A:MOTE.KGM
      // is cut the same way.
      size_t cut = path.find_last_of("\\:");
      std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
      *item = VimItemDescriptor{0, nullptr, 0, m->attachments[i]};
      // An attachment the system cannot take fails the send.
      status = V().setItem(*message, VIMSEL_ATTACH, nullptr, 55, name.c_str(), item);
    }
  }
  WORD result;
  if (!status && !own) {
    if (c->kind == kKindZubra) {
      status = V().sendMessage(*message, m, &SendCallback);
      // An ambiguous name is reported as the library's own kErrNotUnique and not through the VIM
      // table.
      if (LOWORD(status) == VIMSTS_AMBIGUOUS_NAME) {
        own = kErrNotUnique;
        status = 0;
      }
    } else {
      status = V().sendMessage(*message, nullptr, nullptr);
    }
  }
  // Closed after a failure as well as after a send, and before its handle block is freed below.
  if (created) V().closeMessage(*message);
  // The own error goes first, because status is 0 in that case and would be recorded as success.
  if (own) result = RecordMailError(own, kSourceOwn, c);
  else result = RecordMailError(LOWORD(status) ? status : 0, kSourceVim, c);
  FreeLockedBlock(itemBlock);
  FreeLockedBlock(recipientBlock);
  FreeLockedBlock(handleBlock);
  return result;
}

// Tests a name by adding it to a message that is closed again without being sent. The status of
// setRecipient is the answer, so the result of the close is not looked at.
WORD VimCheckName(MailContext* c, LPCSTR name) {
  if (!V().createMessage) return RecordMailError(kErrSession, kSourceOwn, c);
  DWORD message = 0;
  DWORD status = V().createMessage(c->session, "VIM_MAIL", &message);
  if (!status) {
    auto recipient = std::make_unique<VimRecipient>();
    FillRecipient(c, recipient.get(), name);
    status = V().setRecipient(message, VIMSEL_TO, recipient.get());
    V().closeMessage(message);
  }
  return RecordMailError(status, kSourceVim, c);
}

WORD VimStatusText(LPSTR buffer, WORD size, MailContext* c) {
  if (!V().statusText) return kErrUnsupported;
  // With a zero high word there is no extended part, so only the basic text is fetched.
  if (HIWORD(c->errorCode) == 0) {
    V().statusText(c->session, c->errorCode, size, buffer, 0, nullptr);
    return kOk;
  }
  char extended[256] = {};
  // If the call with the extended buffer fails, whatever it left in buffer stands as the text.
  if (V().statusText(c->session, c->errorCode, size, buffer, sizeof extended, extended)) return kOk;
  // The basic text is copied out first, since the joined text, such as "A - B", is written back
  // into the same buffer and cut to its size.
  std::string text = buffer;
  if (!text.empty()) text += " - ";
  text += extended;
  lstrcpyn(buffer, text.c_str(), size);
  return kOk;
}

WORD ShowLoginDialog(MailContext* c, MailLoginRecord* r) {
  // The log-in dialog comes with the mail dialogs; until then the log-in
  // is made with what the record holds.
  WORD source = kSourceOwn;
  // The callback sets source to VIM along with its status; without a callback, source stays own
  // and the result is kErrLogin.
  DWORD code = c->loginCallback ? c->loginCallback(r, &source) : kErrLogin;
  return RecordMailError(code, source, c);
}

}  // namespace mrvpost3

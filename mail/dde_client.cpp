// The DDE client: a hidden window that holds one conversation with the
// mail program on the topic "SendMail", the command language, and the
// send, check and read services built on it.
#include <algorithm>
#include <cstring>
#include <string>

#include "mail.h"
#include "mail_ids.h"

namespace mrvpost3 {
namespace {

constexpr DWORD kWait = 60000;
// GetMessage sleeps until a message comes; this timer supplies one, so that the deadline gets
// checked even in a quiet queue.
constexpr UINT kWakeTimer = 1;
constexpr size_t kHeaderCommand = 150;  // To, CC, Subject, AttachFile
// With the newline and terminator a full piece takes 504 of the 522 bytes in SendLines, which
// leaves 18 for the command prefix.
constexpr size_t kLineLimit = 502;

// kIdle doubles as the completion signal: the waiting loops run until MailWindowProc sets it.
enum : WORD { kIdle = 0, kInitiating = 1, kWaitingAck = 2, kTerminating = 3 };

std::string LoadText(UINT id) {
  char buf[256] = {};
  LoadString(LibraryInstance(), id, buf, sizeof buf);
  return buf;
}

std::string AtomName(ATOM atom) {
  // Same size as the application and topic fields it is compared with.
  char buf[22] = {};
  GlobalGetAtomName(atom, buf, sizeof buf);
  return buf;
}

MailDdeConversation* ConversationOf(HWND hwnd) {
  // Null until DdeConnect has stored the pointer, so messages sent during window creation take the
  // default path.
  return static_cast<MailDdeConversation*>(win16::kernel::PointerFromFarAddress(GetWindowLong(hwnd, 0)));
}

// Names and subjects never carry line breaks into a command.
std::string OneLine(const char* text) {
  std::string s = text ? text : "";
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}

// Looks for a server by broadcast and returns TRUE when one has answered. An existing client
// window is used again, which lets DdeSendMessage call this repeatedly while the program starts.
BOOL DdeConnect(HWND owner, MailDdeConversation* dde) {
  if (!dde->client || !IsWindow(dde->client)) {
    HWND client = CreateWindow("MRV1MAIL", "", WS_CHILD, 0, 0, 0, 0, owner, 0, LibraryInstance(), nullptr);
    if (!client) return FALSE;
    // Has to precede the broadcast; without the pointer MailWindowProc would pass the answer to
    // DefWindowProc.
    SetWindowLong(client, 0, win16::kernel::FarAddressOf(dde));
    dde->client = client;
  }
  dde->server = 0;
  ATOM app = GlobalAddAtom(dde->application);
  ATOM topic = GlobalAddAtom(dde->topic);
  // Set before SendMessage, because the answer arrives inside that call. MailWindowProc then fills
  // in server and returns to kIdle, so a state still at kInitiating afterwards means that nobody
  // matched.
  dde->state = kInitiating;
  SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, dde->client, MAKELPARAM(app, topic));
  GlobalDeleteAtom(app);
  GlobalDeleteAtom(topic);
  if (dde->state == kInitiating) dde->state = kIdle;
  return dde->server != 0;
}

// Whether the conversation can still be answered.
bool Alive(const MailDdeConversation* dde) {
  // Turns false when the server's window vanishes, or when a WM_DDE_TERMINATE from the server has
  // made MailWindowProc set client to 0.
  return dde->client && IsWindow(dde->client) && dde->server && IsWindow(dde->server);
}

// Posts one command and dispatches messages until it is acknowledged. Needs a connected
// conversation. kOk means that an answer came, not that it was positive; the answer itself is left
// in ack, busy and returnCode.
WORD DdeExecuteCommand(MailDdeConversation* dde, const std::string& command) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, command.size() + 1);
  if (!block) return kErrMemory;
  char* p = static_cast<char*>(GlobalLock(block));
  if (!p) {
    GlobalFree(block);
    return kErrMailApp;
  }
  std::memcpy(p, command.c_str(), command.size() + 1);
  GlobalUnlock(block);
  dde->state = kWaitingAck;
  if (!PostMessage(dde->server, WM_DDE_EXECUTE, dde->client, MAKELPARAM(0, block))) {
    // After a failed post no one else holds the block, so it is freed here. The client window goes
    // too, which ends this conversation.
    GlobalFree(block);
    DestroyWindow(dde->client);
    dde->client = 0;
    dde->state = kIdle;
    return kErrSystem;
  }
  std::string attach = LoadText(IDS_CMD_ATTACHFILE);
  // A command starting with the AttachFile word is waited for without a time limit: no timer and
  // no deadline. An acknowledgement, a lost window or WM_QUIT still ends the wait.
  bool unbounded = command.compare(0, 10, attach, 0, 10) == 0;
  DWORD deadline = GetTickCount() + kWait;
  // Copied because dde->client may be set to 0 during the loop, while KillTimer still needs the
  // handle.
  HWND client = dde->client;
  if (!unbounded) SetTimer(client, kWakeTimer, kWait, nullptr);
  MSG m;
  while (dde->state != kIdle) {
    if (!Alive(dde)) break;
    // The signed difference survives the tick counter's wrap: a start at 0xFFFFFFF0 puts the
    // deadline at 0x0000EA50, and the first difference is still -60000, so the wait goes on.
    if (!unbounded && static_cast<LONG>(GetTickCount() - deadline) >= 0) break;
    if (!GetMessage(&m, 0, 0, 0)) {
      PostQuitMessage(static_cast<int>(m.wParam));  // for the host's own loop
      break;
    }
    // During an attachment wait typed characters are dropped instead of reaching a window.
    if (unbounded && m.message == WM_CHAR) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  if (!unbounded && IsWindow(client)) KillTimer(client, kWakeTimer);
  GlobalFree(block);
  // A passed deadline, a lost partner and WM_QUIT all leave the state unchanged, so all three come
  // back as kErrTimeout.
  if (dde->state != kIdle) {
    dde->state = kIdle;
    return kErrTimeout;
  }
  return kOk;
}

// Ends the conversation and clears its handles, also when it was never connected: without a server
// no message is posted and the client window is just destroyed. Otherwise it waits for the
// server's own WM_DDE_TERMINATE, for at most kWait.
void DdeTerminate(MailDdeConversation* dde) {
  if (dde->server && dde->client && IsWindow(dde->client)) {
    dde->state = kTerminating;
    PostMessage(dde->server, WM_DDE_TERMINATE, dde->client, 0);
    DWORD deadline = GetTickCount() + kWait;
    MSG m;
    while (dde->state != kIdle && IsWindow(dde->server) &&
           static_cast<LONG>(GetTickCount() - deadline) < 0) {
      // PeekMessage does not block, so the deadline is checked on each turn without a wake timer.
      if (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
          PostQuitMessage(static_cast<int>(m.wParam));
          break;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
      }
    }
  }
  if (dde->client && IsWindow(dde->client)) DestroyWindow(dde->client);
  dde->client = 0;
  dde->server = 0;
  dde->state = kIdle;
}

WORD Execute(MailContext* c, const std::string& command) { return DdeExecuteCommand(c->dde, command); }

// A command of a send: a negative acknowledgement fails it.
WORD Command(MailContext* c, const std::string& command) {
  WORD r = Execute(c, command);
  if (r == kOk && !c->dde->ack) return kErrMailApp;
  return r;
}

// "To ", "CC ", "Subject " or "AttachFile " with its text, cut to fit the
// 150-byte command buffer, converted where the command wants it.
WORD ExecuteHeader(MailContext* c, UINT commandId, const std::string& text, bool convert) {
  std::string command = LoadText(commandId) + text;
  // Cut before conversion: a 200-character name after "To " makes 203 characters and is shortened
  // to 149 plus the terminator. The converted buffer has three bytes for each of these 150.
  if (command.size() > kHeaderCommand - 1) command.resize(kHeaderCommand - 1);
  if (!convert) return Command(c, command);
  char converted[450];
  ConvertMailText(c, command.c_str(), static_cast<WORD>(command.size() + 1), converted, sizeof converted,
                  static_cast<WORD>(commandId));
  return Command(c, converted);
}

// Sends the body as a series of text commands and stops at the first failure. The loops test at
// their end, so an empty or null line still sends one command holding just a newline.
WORD SendLines(MailContext* c, const MailMessage* m) {
  HGLOBAL commandHandle, convertedHandle;
  char* command = static_cast<char*>(AllocLockedBlock(&commandHandle, 522));
  if (!command) return kErrMemory;
  char* converted = static_cast<char*>(AllocLockedBlock(&convertedHandle, 1566));
  if (!converted) {
    FreeLockedBlock(commandHandle);
    return kErrMemory;
  }
  std::string prefix = LoadText(IDS_CMD_TEXT);
  WORD result = kOk;
  for (WORD i = 0; i < m->lineCount && result == kOk; ++i) {
    std::string all = m->lines[i] ? m->lines[i] : "";
    // A line with line breaks goes out one command per line; a long one
    // in pieces of at most 502 characters, so nothing is lost.
    size_t at = 0;
    do {
      size_t end = all.find_first_of("\r\n", at);
      std::string line = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
      // Steps over a CR LF pair as one break: in "ab\r\ncd" the break is at 2 and the next line
      // starts at 4. A break at the very end adds no further empty line.
      if (end == std::string::npos) at = all.size();
      else at = (all.compare(end, 2, "\r\n") == 0) ? end + 2 : end + 1;
      size_t piece = 0;
      do {
        // A line of 1000 characters goes out as 502 and 498, each piece with its own prefix and
        // newline.
        std::string part = line.substr(piece, kLineLimit);
        piece += kLineLimit;
        std::string text = prefix + part + "\n";
        std::memcpy(command, text.c_str(), text.size() + 1);
        ConvertMailText(c, command, static_cast<WORD>(text.size() + 1), converted, 1566, IDS_CMD_TEXT);
        result = Command(c, converted);
      } while (result == kOk && piece < line.size());
    } while (result == kOk && at < all.size());
  }
  FreeLockedBlock(convertedHandle);
  FreeLockedBlock(commandHandle);
  return result;
}

}  // namespace

win16::Proc<QrTranslateFn> FindQrTranslate() {
  // GetModuleHandle finds a module that is already loaded and does not keep it loaded, so the
  // returned pointer is for immediate use.
  HMODULE core = GetModuleHandle("qrcore.dll");
  if (!core) return nullptr;
  return win16::Proc<QrTranslateFn>(GetProcAddress(core, "QrTranslate"));
}

// Chooses one of three routes: headers for kinds other than kKindZubra are copied unchanged,
// kKindZubra text goes through QrTranslate when present, and the rest is converted from ANSI to
// OEM. The result is terminated and cut to destSize, and the return value is 0 on each route.
WORD ConvertMailText(MailContext* c, LPCSTR source, WORD sourceLength, LPSTR dest, WORD destSize,
                     WORD commandId) {
  if (!destSize) return 0;
  bool header = commandId == IDS_CMD_TO || commandId == IDS_CMD_CC || commandId == IDS_CMD_SUBJECT;
  if (header && c->kind != kKindZubra) {
    lstrcpyn(dest, source, destSize);
    return 0;
  }
  // Looked up at each use: the runtime may have come or gone.
  if (c->kind == kKindZubra) {
    if (auto translate = FindQrTranslate()) {
      translate(0, source, sourceLength, dest, destSize);
      // Guarantees a terminator whatever the translation left in the last byte.
      dest[destSize - 1] = 0;
      return 0;
    }
  }
  std::string oem(std::strlen(source) + 1, '\0');
  AnsiToOem(source, oem.data());
  lstrcpyn(dest, oem.c_str(), destSize);
  return 0;
}

LRESULT MailWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  MailDdeConversation* dde = ConversationOf(hwnd);
  if (!dde) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_DDE_ACK:
      if (dde->state == kInitiating) {
        std::string app = AtomName(LOWORD(lParam)), topic = AtomName(HIWORD(lParam));
        // The answer to an initiate carries atoms that the receiver must delete, so the names are
        // read first and the atoms are released even when they do not match.
        GlobalDeleteAtom(LOWORD(lParam));
        GlobalDeleteAtom(HIWORD(lParam));
        if (lstrcmpi(app.c_str(), dde->application) == 0 && lstrcmpi(topic.c_str(), dde->topic) == 0) {
          dde->server = static_cast<HWND>(wParam);
          dde->state = kIdle;
          return 1;
        }
        // The state stays kInitiating, which lets another server still answer the same broadcast.
        return 0;
      }
      if (dde->state == kWaitingAck && static_cast<HWND>(wParam) == dde->server) {
        // The low word holds the whole answer: 0x8001 gives returnCode 1 with ack set and busy
        // clear.
        WORD status = LOWORD(lParam);
        dde->returnCode = LOBYTE(status);
        dde->busy = (status & DDE_FBUSY) ? 1 : 0;
        dde->ack = (status & DDE_FACK) ? 1 : 0;
        dde->state = kIdle;
        return 1;
      }
      return 0;
    case WM_DDE_TERMINATE:
      if (static_cast<HWND>(wParam) != dde->server) return 0;
      // While kTerminating this is the server's reply to DdeTerminate and completes it. In another
      // state the server is closing first, so it gets a reply and the client window is destroyed;
      // the cleared client then ends a running command wait through Alive.
      if (dde->state == kTerminating) {
        dde->state = kIdle;
      } else {
        PostMessage(dde->server, WM_DDE_TERMINATE, hwnd, 0);
        dde->client = 0;
        DestroyWindow(hwnd);
      }
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// Connects, starting the mail program if nobody answers, then sends new message, recipients,
// subject, text, attachments, clipboard and finally the send command. Result carries the first
// failure that counts and skips the steps after it.
WORD DdeSendMessage(MailContext* c, MailMessage* m) {
  MailDdeConversation* dde = c->dde;
  // Forces a new client window instead of reusing a handle from an earlier conversation.
  dde->client = 0;
  if (!DdeConnect(c->owner, dde)) {
    // WinExec reports failure with values up to 32.
    if (WinExec(dde->program, SW_SHOWMINIMIZED) <= 32) {
      DdeTerminate(dde);
      return kErrDde;
    }
    DWORD deadline = GetTickCount() + kWait;
    std::string module = LoadText(IDS_MODULE_POSTRIX);
    bool connected = false;
    while (!connected) {
      if (static_cast<LONG>(GetTickCount() - deadline) >= 0) {
        DdeTerminate(dde);
        return kErrTimeout;
      }
      // Tried again on each turn until the started program answers; between attempts the queue is
      // emptied so that the host keeps handling its messages.
      connected = DdeConnect(c->owner, dde);
      if (connected) break;
      // The program ended while it was being waited for, for instance
      // because its user cancelled its own log-in.
      if (c->kind == kKindPostrix && !GetModuleHandle(module.c_str())) {
        DdeTerminate(dde);
        return kCancelled;
      }
      MSG msg;
      while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
          PostQuitMessage(static_cast<int>(msg.wParam));
          DdeTerminate(dde);
          return kErrTimeout;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
  }
  c->flags |= kFlagDdeAnswers;
  bool zubra = c->kind == kKindZubra;
  HCURSOR previousCursor = 0;
  HWND previousFocus = 0;
  bool saved = false;
  WORD result = Command(c, LoadText(IDS_CMD_NEWMESSAGE));
  if (result == kOk) {
    // Mouse input and focus stay with the owner while commands run; saved records that this has to
    // be undone below, after a failure as well.
    SetCapture(c->owner);
    previousCursor = SetCursor(LoadCursor(0, IDC_WAIT));
    previousFocus = SetFocus(c->owner);
    saved = true;
    if (m->toFlag && m->toCount)
      for (WORD i = 0; i < m->toCount && result == kOk; ++i)
        result = ExecuteHeader(c, IDS_CMD_TO, OneLine(m->to[i]), true);
    if (result == kOk && m->ccFlag && m->ccCount)
      for (WORD i = 0; i < m->ccCount && result == kOk; ++i)
        result = ExecuteHeader(c, IDS_CMD_CC, OneLine(m->cc[i]), true);
    if (result == kOk && m->subject && *m->subject)
      result = ExecuteHeader(c, IDS_CMD_SUBJECT, OneLine(m->subject), true);
    if (result == kOk && m->textFlag) {
      // The PostrixWin program goes on after lines it did not take in time;
      // a line it refused fails the send.
      WORD r = SendLines(c, m);
      if (r != kOk && (zubra || r == kErrMailApp)) result = r;
    }
    if (result == kOk && m->attachFlag)
      for (WORD i = 0; i < m->attachCount && result == kOk; ++i)
        result = ExecuteHeader(c, IDS_CMD_ATTACHFILE, OneLine(m->attachments[i]), false);
    if (result == kOk && m->pasteFlag && OpenClipboard(c->owner)) {
      bool any = IsClipboardFormatAvailable(CF_BITMAP) || IsClipboardFormatAvailable(CF_TEXT) ||
                 IsClipboardFormatAvailable(CF_METAFILEPICT);
      // Closed before the paste command goes out, since the clipboard can be open in one place at
      // a time and the mail program needs it next.
      CloseClipboard();
      if (any) {
        WORD r = Command(c, LoadText(IDS_CMD_PASTECLIP));
        // A failed paste fails the send for kKindZubra alone; the other program goes on to the
        // send command.
        if (r != kOk && zubra) result = r;
      }
    }
    if (result == kOk) result = Command(c, LoadText(IDS_CMD_SEND));
  }
  if (saved) {
    ReleaseCapture();
    SetCursor(previousCursor);
    if (previousFocus) SetFocus(previousFocus);
  }
  DdeTerminate(dde);
  return result;
}

// Returns 1 when the mail program reports new mail. Every other outcome is 0, errors included, so
// the caller cannot tell no mail from no answer.
WORD MAILCHECK(MailContext* c) {
  if (!c || (c->kind != kKindZubra && c->kind != kKindPostrix) || !c->dde) return 0;
  // The command waits dispatch the host's messages, so the host could call in again midway; the
  // busy flag turns such a call away. An owner that is not the active window also skips the check.
  if (GetActiveWindow() != c->owner || DdeBusy()) return 0;
  DdeBusy() = true;
  MailDdeConversation* dde = c->dde;
  dde->client = 0;
  WORD result = 0;
  if (!DdeConnect(c->owner, dde)) {
    c->flags &= ~kFlagDdeAnswers;
  } else {
    c->flags |= kFlagDdeAnswers;
    bool go = true;
    // kKindZubra is first asked whether it is busy, and a busy answer skips the new-mail query.
    if (c->kind == kKindZubra) go = Execute(c, LoadText(IDS_CMD_BUSYCHECK)) == kOk && !dde->busy;
    if (go && Execute(c, LoadText(IDS_CMD_NEWMAILCHECK)) == kOk && dde->returnCode != 0) result = 1;
  }
  DdeTerminate(dde);
  DdeBusy() = false;
  return result;
}

WORD MAILREAD(MailContext* c) {
  if (!c || (c->kind != kKindZubra && c->kind != kKindPostrix) || !c->dde || DdeBusy()) return 0;
  DdeBusy() = true;
  MailDdeConversation* dde = c->dde;
  dde->client = 0;
  WORD result = 0;
  // An answer is enough for 1, even a negative one, because Execute does not look at ack.
  if (DdeConnect(c->owner, dde) && Execute(c, LoadText(IDS_CMD_DISPLAYMAIL)) == kOk) result = 1;
  DdeTerminate(dde);
  DdeBusy() = false;
  return result;
}

}  // namespace mrvpost3

/*
 * Runs two mail programs as DDE servers, each behind an invisible window with its own message
 * loop. A client's initiate is acknowledged by name and topic; each execute string is then parsed,
 * carried out on the window's state and answered with a status word. A message is built up in a
 * draft from NewMessage to Send, which resolves the names and delivers it. RunServer stores the
 * state under the window handle, where the window procedure finds it, and destroying the window
 * removes it and ends the loop. A post office setting can replace the normal replies.
 */
#include "dde_programs.h"

#include <map>
#include <mutex>

#include "dde_command.h"
#include "post_office.h"
#include "win16.h"
#include "win16/charset.h"
#include "win16/module.h"
#include "win16/task.h"

namespace win16::mail {
namespace {

// Return bytes of a negative acknowledgement.
enum : BYTE {
  // Each value has to be nonzero, because Execute returns 0 for success.
  kBadCommand = 1,
  kNoMessage = 2,
  kNoPostOffice = 3,
  kNotDelivered = 5,
  kUnknownRecipient = 14,
  kAmbiguousRecipient = 15,
  kBadAttachment = 18,
};

// A refused Send leaves the draft as it was, so the client can send again; delivery or a new
// NewMessage clears it.
struct Draft {
  bool open = false;
  std::vector<std::string> to, cc, attachments;
  std::string subject, text;
};

struct Server {
  std::string application;  // "PostrixWin" or "Zubra"
  bool convertHeaders;      // names and subject come in the OEM set too
  Draft draft;
};

std::map<HWND, Server>& Servers() {
  static std::map<HWND, Server> servers;
  return servers;
}

std::string AtomName(ATOM atom) {
  // The zeroed buffer gives an empty name when the lookup fails.
  char buf[64] = {};
  GlobalGetAtomName(atom, buf, sizeof buf);
  return buf;
}

bool SameName(const std::string& a, const std::string& b) {
  return charset::AnsiUpperString(a) == charset::AnsiUpperString(b);
}

std::string FromOem(const std::string& s) {
  // The extra byte holds the terminator that OemToAnsi writes; the resize drops it again.
  std::string out(s.size() + 1, '\0');
  OemToAnsi(s.c_str(), out.data());
  out.resize(s.size());
  return out;
}

// The Zubra client reads its texts back through its runtime when that is
// loaded, else from the OEM set.
std::string FromZubra(const std::string& s) {
  using TranslateFn = WORD(WORD mode, LPCSTR text, WORD length, LPSTR out, WORD size);
  // GetModuleHandle finds the library only if it is already loaded; it never loads it.
  if (HMODULE core = GetModuleHandle("qrcore.dll")) {
    if (auto translate = win16::Proc<TranslateFn>(GetProcAddress(core, "QrTranslate"))) {
      std::string out(s.size() + 1, '\0');
      WORD n = translate(1, s.c_str(), static_cast<WORD>(s.size() + 1), out.data(), static_cast<WORD>(out.size()));
      out.resize(n);
      return out;
    }
  }
  return FromOem(s);
}

// Without a post office the result is empty, which selects the normal path, and Execute then
// refuses with kNoPostOffice.
std::string Behaviour(const PostOffice* office, const std::string& application) {
  return office ? charset::AnsiLowerString(office->Setting(application)) : "";
}

// Carries out one command; returns 0 or the return byte of a refusal.
BYTE Execute(Server& s, HWND self, const DdeCommand& c, BYTE* answer) {
  std::optional<PostOffice> office = PostOffice::Current();
  if (!office) return kNoPostOffice;
  // The log has the number of the kind and the argument before conversion: a To command is logged
  // as "command 2" and the name.
  office->Log(s.application, c.kind == DdeCommand::Invalid ? "?" : "command " + std::to_string(c.kind) + " " + c.argument);
  auto header = [&](const std::string& v) { return s.convertHeaders ? FromZubra(v) : v; };
  // Message text is converted for both programs, names and subject just where convertHeaders is
  // set.
  auto text = [&](const std::string& v) { return s.convertHeaders ? FromZubra(v) : FromOem(v); };
  switch (c.kind) {
    case DdeCommand::Invalid:
      return kBadCommand;
    case DdeCommand::NewMessage:
      s.draft = Draft{};
      s.draft.open = true;
      return 0;
    case DdeCommand::DisplayMail:
    case DdeCommand::BusyCheck:
      return 0;
    case DdeCommand::NewMailcheck: {
      User me;
      if (office->Find(office->DefaultUser(), &me) != Lookup::Found) return kUnknownRecipient;
      *answer = office->NewMail(me.mailbox).empty() ? 0 : 1;
      return 0;
    }
    default:
      break;
  }
  // The commands below need a draft; those handled above work without one.
  if (!s.draft.open) return kNoMessage;
  switch (c.kind) {
    case DdeCommand::To: s.draft.to.push_back(header(c.argument)); return 0;
    case DdeCommand::Cc: s.draft.cc.push_back(header(c.argument)); return 0;
    case DdeCommand::Subject: s.draft.subject = header(c.argument); return 0;
    case DdeCommand::Text: s.draft.text += text(c.argument) + "\r\n"; return 0;
    case DdeCommand::AttachFile: {
      std::string bytes;
      // The file is read here only to refuse a bad path early. Send reads it again, so the message
      // carries the contents of that moment.
      if (!ReadDosFile(c.argument, &bytes)) return kBadAttachment;
      s.draft.attachments.push_back(c.argument);
      return 0;
    }
    case DdeCommand::PasteClip: {
      if (!OpenClipboard(self)) return kBadCommand;
      HANDLE h = GetClipboardData(CF_TEXT);
      if (h) {
        if (const char* p = static_cast<const char*>(GlobalLock(h))) {
          // Clipboard text in CF_TEXT is already ANSI, so it is added without conversion.
          s.draft.text += p;
          s.draft.text += "\r\n";
        }
        GlobalUnlock(h);
      }
      CloseClipboard();
      return 0;
    }
    case DdeCommand::Send: {
      Message m;
      if (office->Find(office->DefaultUser(), &m.from) != Lookup::Found) return kNoPostOffice;
      // Stops at the first name that isn't found exactly once and returns its refusal byte.
      auto resolve = [&](const std::vector<std::string>& names, std::vector<User>* out) -> BYTE {
        for (const std::string& n : names) {
          User u;
          Lookup l = office->Find(n, &u);
          if (l == Lookup::Unknown) return kUnknownRecipient;
          if (l == Lookup::Ambiguous) return kAmbiguousRecipient;
          out->push_back(u);
        }
        return 0;
      };
      if (BYTE r = resolve(s.draft.to, &m.to)) return r;
      if (BYTE r = resolve(s.draft.cc, &m.cc)) return r;
      if (m.to.empty() && m.cc.empty()) return kUnknownRecipient;
      m.subject = s.draft.subject;
      m.text = s.draft.text;
      for (const std::string& path : s.draft.attachments) {
        Attachment a;
        a.fileName = BaseName(path);
        if (!ReadDosFile(path, &a.bytes)) return kBadAttachment;
        m.attachments.push_back(a);
      }
      if (!office->Deliver(m)) return kNotDelivered;
      s.draft = Draft{};
      return 0;
    }
    default:
      return kBadCommand;
  }
}

LRESULT ServerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = Servers().find(hwnd);
  // Messages sent while CreateWindow is still running arrive before RunServer has stored the
  // state, so they get default handling.
  if (it == Servers().end()) return DefWindowProc(hwnd, msg, wParam, lParam);
  Server& s = it->second;
  switch (msg) {
    case WM_DDE_INITIATE: {
      std::string app = LOWORD(lParam) ? AtomName(LOWORD(lParam)) : "";
      std::string topic = HIWORD(lParam) ? AtomName(HIWORD(lParam)) : "";
      // An empty application or topic in the request matches any server.
      if ((app.empty() || SameName(app, s.application)) && (topic.empty() || SameName(topic, "SendMail"))) {
        ATOM a = GlobalAddAtom(s.application.c_str()), t = GlobalAddAtom("SendMail");
        // The reply to an initiate is sent, not posted. If it isn't accepted, the atoms still
        // belong to this side and are deleted here.
        if (!SendMessage(static_cast<HWND>(wParam), WM_DDE_ACK, hwnd, MAKELPARAM(a, t))) {
          GlobalDeleteAtom(a);
          GlobalDeleteAtom(t);
        }
      }
      return 0;
    }
    case WM_DDE_EXECUTE: {
      HWND client = static_cast<HWND>(wParam);
      HGLOBAL block = HIWORD(lParam);
      std::optional<PostOffice> office = PostOffice::Current();
      std::string mode = Behaviour(office ? &*office : nullptr, s.application);
      std::string text;
      // The block size bounds the scan in case the client's string has no terminator.
      if (const char* p = static_cast<const char*>(GlobalLock(block))) text.assign(p, strnlen(p, GlobalSize(block)));
      GlobalUnlock(block);
      if (mode == "silent") {
        if (office) office->Log(s.application, "ignored " + text);
        // No acknowledgement is posted, so the client is left waiting for one.
        return 0;
      }
      WORD status;
      if (mode == "busy") {
        status = DDE_FBUSY;
      } else if (mode == "refuse") {
        status = kBadCommand;
      } else {
        BYTE answer = 0;
        BYTE refusal = Execute(s, hwnd, ParseDdeCommand(text), &answer);
        // New mail gives 0x8001, the acknowledge bit with answer 1; an unknown recipient gives
        // 0x000E, with that bit clear.
        status = refusal ? refusal : static_cast<WORD>(DDE_FACK | answer);
      }
      // The block's handle goes back with the status, since the client that allocated it also
      // frees it.
      PostMessage(client, WM_DDE_ACK, hwnd, MAKELPARAM(status, block));
      return 0;
    }
    case WM_DDE_TERMINATE:
      PostMessage(static_cast<HWND>(wParam), WM_DDE_TERMINATE, hwnd, 0);
      return 0;
    case WM_DESTROY:
      // This ends the life of s, so nothing may use it afterwards.
      Servers().erase(it);
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

int RunServer(HINSTANCE instance, const char* application, bool convertHeaders) {
  std::optional<PostOffice> office = PostOffice::Current();
  if (office) office->Log(application, "started");
  if (Behaviour(office ? &*office : nullptr, application) == "cancel") {
    // The office is present here, because "cancel" can only come from its setting.
    office->Log(application, "log-in cancelled");
    return 0;
  }
  std::string cls = std::string(application) + "Mail";
  WNDCLASS wc{};
  wc.lpfnWndProc = &ServerProc;
  wc.hInstance = instance;
  wc.lpszClassName = cls.c_str();
  RegisterClass(&wc);
  HWND hwnd = CreateWindow(cls.c_str(), application, WS_POPUP, 0, 0, 1, 1, 0, 0, instance, nullptr);
  if (!hwnd) return 1;
  Servers()[hwnd] = Server{application, convertHeaders, {}};
  MSG m;
  while (GetMessage(&m, 0, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return 0;
}

const ResourceTable kNoResources{nullptr, 0};
const ModuleDef kPostrix{"POSTRIX", nullptr, 0, &kNoResources, nullptr, nullptr, true};
const ModuleDef kZubraMail{"ZUBRAML", nullptr, 0, &kNoResources, nullptr, nullptr, true};

}  // namespace

// The names that start the programs differ from those they answer to in DDE: POSTRIX answers as
// "PostrixWin", ZUBRAML as "Zubra".
void RegisterMailPrograms() {
  kernel::RegisterProgram("POSTRIX", &kPostrix, [](HINSTANCE instance, const char*, int) {
    return RunServer(instance, "PostrixWin", false);
  });
  kernel::RegisterProgram("ZUBRAML", &kZubraMail, [](HINSTANCE instance, const char*, int) {
    return RunServer(instance, "Zubra", true);
  });
}

}  // namespace win16::mail

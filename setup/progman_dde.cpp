/*
 * Drives Program Manager through DDE messages sent from one client window. A single static Client
 * record joins the two halves: the window procedure writes the answers into it, and the functions
 * that send and wait read them from there. The caller sets the client window first, lets
 * ProgmanCreateGroup open the conversation, sends further commands to the server it finds, and
 * ends by forgetting the handles. The rest prepares text for those commands.
 */
#include "progman_dde.h"

#include <cstring>
#include <string>

#include "foundation/stringutil.h"

namespace {

constexpr char kServerClass[] = "PROGMAN";
constexpr char kService[] = "PROGMAN";
constexpr DWORD kAnswerTimeout = 60000;
constexpr int kMaxNumber = 29999;

// acknowledged is written by the window procedure when a server answers; server is the handle
// ProgmanCreateGroup keeps from it for later commands.
struct Client {
  HWND window = 0;
  BOOL initiating = FALSE;
  HWND acknowledged = 0;
  WORD ackStatus = 0;
  HWND server = 0;
  BOOL lastAccepted = FALSE;
};

Client& C() {
  static Client client;
  return client;
}

bool IsServerClass(HWND hwnd) {
  char name[32] = {};
  GetClassName(hwnd, name, sizeof name);
  return lstrcmpi(name, kServerClass) == 0;
}

bool FileExists(LPCSTR path) {
  OFSTRUCT of{};
  return OpenFile(path, &of, OF_EXIST) != HFILE_ERROR;
}

// The characters a DOS file name may hold besides letters and digits.
bool IsFileNameChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 0x80) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  // strchr also finds the closing NUL of the list, hence the extra test for c. Blanks and dots are
  // not in the list.
  return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

}  // namespace

namespace progman_dde {
void SetClientWindow(HWND client) { C().window = client; }
HWND GetClientWindow() { return C().window; }
HWND GetConversationServer() { return C().server; }
BOOL LastCommandAccepted() { return C().lastAccepted; }
void EndConversation() {
  C().server = 0;
  C().acknowledged = 0;
}
}  // namespace progman_dde

LRESULT ProgmanDdeWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Client& c = C();
  HWND sender = static_cast<HWND>(wParam);
  switch (message) {
    case WM_DDE_TERMINATE:
      PostMessage(sender, WM_DDE_TERMINATE, static_cast<WPARAM>(hwnd), 0);
      if (sender == c.acknowledged) c.acknowledged = 0;
      return 0;
    case WM_DDE_ACK:
      // WM_DDE_ACK answers both the initiate and a command, and its lParam differs: two atoms in
      // the first case, which the receiver must delete, a status word and the block in the second.
      // The flag tells them apart.
      if (c.initiating) {
        if (IsServerClass(sender)) c.acknowledged = sender;
        GlobalDeleteAtom(LOWORD(lParam));
        GlobalDeleteAtom(HIWORD(lParam));
      } else {
        // The command block named in the high word is freed by its sender.
        c.ackStatus = static_cast<WORD>(LOWORD(lParam) & DDE_FACK);
      }
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

HWND ProgmanDdeInitiate(ATOM application, ATOM topic) {
  Client& c = C();
  HWND progman = FindWindow(kServerClass, nullptr);
  // The flag is needed only around SendMessage, because a server sends its acknowledgement before
  // that call returns.
  c.initiating = TRUE;
  // Program Manager's own window only: a broadcast would wake every
  // server of the system.
  if (progman) SendMessage(progman, WM_DDE_INITIATE, static_cast<WPARAM>(c.window), MAKELPARAM(application, topic));
  c.initiating = FALSE;
  return c.acknowledged;
}

WORD ProgmanDdeWait(HWND server) {
  Client& c = C();
  // The unsigned difference taken from this start stays right when the tick count wraps: from
  // 0xFFFFFF00 to 0x00000100 it gives 512.
  DWORD start = GetTickCount();
  for (;;) {
    MSG m;
    if (PeekMessage(&m, 0, WM_DDE_FIRST, WM_DDE_LAST, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
      // wParam of a DDE message names its sender, so messages from other windows are dispatched
      // without ending the wait. The status is read after the dispatch, which is what stores it.
      if (static_cast<HWND>(m.wParam) == server) {
        if (m.message == WM_DDE_ACK) return c.ackStatus;
        if (m.message == WM_DDE_DATA) return 1;
      }
      continue;
    }
    // A server that went away or keeps silent does not hold the installer.
    if (!IsWindow(server) || GetTickCount() - start >= kAnswerTimeout) return 0;
  }
}

BOOL ProgmanDdeExecute(HWND server, LPCSTR command) {
  Client& c = C();
  // Cleared before the arguments are checked, so a call without a server does not leave the
  // previous command's success behind.
  c.lastAccepted = FALSE;
  if (!server || !command) return FALSE;
  DWORD size = static_cast<DWORD>(std::strlen(command)) + 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, size);
  if (!block) return FALSE;
  BOOL result = FALSE;
  if (char* p = static_cast<char*>(GlobalLock(block))) {
    std::memcpy(p, command, size);
    GlobalUnlock(block);
    c.ackStatus = 0;
    if (PostMessage(server, WM_DDE_EXECUTE, static_cast<WPARAM>(c.window), MAKELPARAM(0, block)))
      result = ProgmanDdeWait(server) != 0;
  }
  // Freed only after the wait, since the server reads the command from this block before it
  // answers.
  GlobalFree(block);
  c.lastAccepted = result;
  return result;
}

CString QuoteDdeArgument(LPCSTR text) {
  CString quoted = "\"";
  for (LPCSTR p = text ? text : ""; *p; ++p)
    if (*p != '"') quoted += *p;
  quoted += "\"";
  return quoted;
}

HWND ProgmanCreateGroup(LPCSTR groupName, LPCSTR groupFile) {
  Client& c = C();
  if (!c.server) {
    ATOM atom = GlobalAddAtom(kService);
    c.server = ProgmanDdeInitiate(atom, atom);
    if (!c.server && WinExec(kServerClass, SW_SHOWNORMAL) > 32) c.server = ProgmanDdeInitiate(atom, atom);
    GlobalDeleteAtom(atom);
  }
  CString path = groupFile;
  // A group of Program Manager's list comes with its full path already.
  if (path.Find(':') < 0 && (path.IsEmpty() || path[0] != '\\')) {
    char dir[65] = {};
    GetWindowsDirectory(dir, sizeof dir);
    CString full = dir;
    CEStringUtil::AddBackslash(full);
    path = full + path;
  }
  CString command = "[creategroup(" + QuoteDdeArgument(groupName) + "," + QuoteDdeArgument(path) + ")]";
  // The command's outcome is not in the return value, which is the server's handle; callers ask
  // LastCommandAccepted.
  ProgmanDdeExecute(c.server, command);
  return c.server;
}

CString MakeGroupFilePath(LPCSTR windowsDir, LPCSTR groupName) {
  CString dir = windowsDir;
  CEStringUtil::AddBackslash(dir);
  std::string base;
  for (LPCSTR p = groupName ? groupName : ""; *p && base.size() < 8; ++p)
    if (IsFileNameChar(*p)) base.push_back(*p);
  if (base.empty()) base = "GROUP";
  CString path = dir + base.c_str() + ".GRP";
  if (!FileExists(path)) return path;
  // Numbers overwrite the end of an eight-character base. "Kino" is tried as Kino.GRP,
  // Kino0000.GRP, then Kino0001.GRP; "Mervo Kinoglyph" as MervoKin.GRP, then MervoKi1.GRP, and
  // MervoK10.GRP at the tenth number.
  base.resize(8, '0');
  path = dir + base.c_str() + ".GRP";
  for (int n = 1; n <= kMaxNumber; ++n) {
    if (!FileExists(path)) break;
    std::string digits = std::to_string(n);
    base.replace(8 - digits.size(), digits.size(), digits);
    path = dir + base.c_str() + ".GRP";
  }
  return path;
}

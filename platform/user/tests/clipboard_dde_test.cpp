// The clipboard between tasks, and a DDE conversation between two tasks
// with global atoms and shared blocks.
#include <cstring>

#include "dialog_test_util.h"

using namespace usertest;

namespace {

// Tests the clipboard and DDE by running small tasks against each other and checking what they
// left in statics and globals. Data travels as global memory blocks that Shared fills and Read
// copies out. OwnerProc supplies clipboard formats that were promised without data, while
// ServerProc and ClientProc carry one DDE conversation and record its steps in g_dde. A started
// task gets to run when the test calls RunUntilIdle, so that call has to come before its results
// are checked.
HGLOBAL Shared(const void* data, size_t n) {
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, n);
  // A moveable block has a usable address only while locked, so the copy sits between lock and
  // unlock.
  std::memcpy(GlobalLock(g), data, n);
  GlobalUnlock(g);
  return g;
}

// Copies exactly n bytes, zeros included, so n must not exceed the block. The block is not freed
// here, since a handle from GetClipboardData still belongs to the clipboard.
std::string Read(HANDLE h, size_t n) {
  const char* p = static_cast<const char*>(GlobalLock(h));
  std::string s = p ? std::string(p, n) : "";
  GlobalUnlock(h);
  return s;
}

int g_renders;
UINT g_late;

int g_renderAlls;
UINT g_never;  // promised, never rendered

// Renders promised formats in two ways, and the differing texts "sist" and "sen" tell a test which
// way was taken.
LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_RENDERALLFORMATS) {
    ++g_renderAlls;
    // The owner is going away and nobody holds the clipboard open, so it must be opened here.
    // Emptying it as well would throw away the text already on it.
    OpenClipboard(hwnd);
    SetClipboardData(g_late, Shared("sist", 5));
    CloseClipboard();
    return 0;
  }
  if (msg == WM_RENDERFORMAT && wParam == g_late) {
    ++g_renders;
    // The task asking for the data has the clipboard open at this moment, so the data is set
    // without opening it.
    SetClipboardData(g_late, Shared("sen", 4));
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND MakeWindow(const char* cls) {
  WNDCLASS wc{};
  wc.lpfnWndProc = &OwnerProc;
  wc.lpszClassName = cls;
  RegisterClass(&wc);
  return CreateWindow(cls, cls, WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
}

TEST_F(UserTest, ClipboardTextAndARegisteredFormatRoundTripBetweenTasks) {
  static HWND writer;
  g_renders = 0;
  StartLoopTask("WRITER", [] {
    writer = MakeWindow("WRITER");
    UINT info = RegisterClipboardFormat("ZubraDocInfo");
    g_late = RegisterClipboardFormat("ZubrahNote");
    OpenClipboard(writer);
    // Emptying makes the window that opened the clipboard its owner, and the owner is who gets
    // asked to render g_late later.
    EmptyClipboard();
    SetClipboardData(CF_TEXT, Shared("Hej d\xE5", 7));
    // The zero in the middle would end a string copy after two bytes, so this checks that the
    // block is carried by size.
    BYTE record[5] = {1, 2, 0, 0xFF, 9};
    SetClipboardData(info, Shared(record, sizeof record));
    SetClipboardData(g_late, 0);  // rendered when asked
    CloseClipboard();
  });
  win16::kernel::RunUntilIdle();

  static std::string text, record, late, name;
  static UINT order[4];
  static BOOL dib, bitmap;
  static UINT infoHere;
  StartLoopTask("READER", [] {
    HWND reader = MakeWindow("READER");
    // Format names ignore case, so this gives the id the writer got for "ZubraDocInfo".
    infoHere = RegisterClipboardFormat("ZUBRADOCINFO");
    dib = IsClipboardFormatAvailable(CF_DIB);
    bitmap = IsClipboardFormatAvailable(CF_BITMAP);
    OpenClipboard(reader);
    // Enumeration starts from 0, continues from the format last returned, follows the order the
    // formats were set in, and ends with 0.
    order[0] = EnumClipboardFormats(0);
    order[1] = EnumClipboardFormats(order[0]);
    order[2] = EnumClipboardFormats(order[1]);
    order[3] = EnumClipboardFormats(order[2]);
    text = Read(GetClipboardData(CF_TEXT), 7);
    record = Read(GetClipboardData(infoHere), 5);
    // Fetching this format makes the system send WM_RENDERFORMAT to the writer's window, and the
    // data is there when the call returns.
    late = Read(GetClipboardData(g_late), 4);
    char buf[32] = {};
    GetClipboardFormatName(infoHere, buf, sizeof buf);
    name = buf;
    CloseClipboard();
  });
  win16::kernel::RunUntilIdle();
  EXPECT_EQ(infoHere, RegisterClipboardFormat("ZubraDocInfo"));
  EXPECT_GE(infoHere, 0xC000);
  EXPECT_EQ(text, std::string("Hej d\xE5", 7));
  EXPECT_EQ(record, std::string("\x01\x02\x00\xFF\x09", 5));
  EXPECT_EQ(late, std::string("sen", 4));
  EXPECT_EQ(g_renders, 1);
  // The name keeps the spelling of its first registration, not the reader's capitals.
  EXPECT_EQ(name, "ZubraDocInfo");
  EXPECT_EQ(order[0], static_cast<UINT>(CF_TEXT));
  EXPECT_EQ(order[1], infoHere);
  EXPECT_EQ(order[2], g_late);
  EXPECT_EQ(order[3], 0u);
  EXPECT_FALSE(dib);
  EXPECT_FALSE(bitmap);
  EXPECT_EQ(GetClipboardOwner(), writer);
}

TEST_F(UserTest, AnOwnerThatGoesRendersWhatItPromisedFirst) {
  g_renderAlls = 0;
  g_late = RegisterClipboardFormat("ZubrahNote");
  g_never = RegisterClipboardFormat("ZubrahNever");
  HWND owner = MakeWindow("OWNER");
  OpenClipboard(owner);
  EmptyClipboard();
  SetClipboardData(CF_TEXT, Shared("text", 5));
  SetClipboardData(g_late, 0);
  SetClipboardData(g_never, 0);
  CloseClipboard();
  // Destroying the owner sends WM_RENDERALLFORMATS before the call returns, so the count can be
  // checked without running other tasks.
  DestroyWindow(owner);
  EXPECT_EQ(g_renderAlls, 1);
  EXPECT_EQ(GetClipboardOwner(), 0);
  // What it rendered stays, with the text; what it left out is gone.
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(g_never));
  ASSERT_TRUE(OpenClipboard(0));
  EXPECT_EQ(Read(GetClipboardData(g_late), 5), std::string("sist", 5));
  CloseClipboard();

  // An owner with nothing delayed hears nothing.
  HWND plain = MakeWindow("OWNER");
  OpenClipboard(plain);
  EmptyClipboard();
  SetClipboardData(CF_TEXT, Shared("text", 5));
  CloseClipboard();
  DestroyWindow(plain);
  EXPECT_EQ(g_renderAlls, 1);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
}

TEST_F(UserTest, TheClipboardRefusesASecondOpenerAndCallsWithoutOpening) {
  HWND a = MakeWindow("A");
  EXPECT_FALSE(EmptyClipboard());
  EXPECT_EQ(SetClipboardData(CF_TEXT, Shared("x", 2)), 0);
  ASSERT_TRUE(OpenClipboard(a));
  static BOOL other;
  StartLoopTask("OTHER", [] { other = OpenClipboard(0); });
  win16::kernel::RunUntilIdle();
  EXPECT_FALSE(other);
  EXPECT_EQ(GetOpenClipboardWindow(), a);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());
}

// DDE: the client broadcasts INITIATE with its atoms, the server answers
// with an ACK carrying them, the client posts EXECUTE with a shared block,
// the server acknowledges it with the status word and the same block.
struct Dde {
  // While partner is 0 the client takes an ACK as the answer to INITIATE; afterwards an ACK
  // belongs to EXECUTE.
  HWND server = 0, client = 0, partner = 0;
  std::string executed;
  WORD ackStatus = 0;
  HGLOBAL ackBlock = 0, sentBlock = 0;
  bool terminated = false;
  bool serverTerminated = false;
};
Dde g_dde;

LRESULT ServerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DDE_INITIATE: {
      char app[32] = {}, topic[32] = {};
      GlobalGetAtomName(LOWORD(lParam), app, sizeof app);
      GlobalGetAtomName(HIWORD(lParam), topic, sizeof topic);
      if (std::string(app) == "Zubra" && std::string(topic) == "SendMail") {
        // Global atoms are counted. The server adds its own references for the reply, and the
        // client deletes them when the ACK arrives.
        ATOM a = GlobalAddAtom("Zubra"), t = GlobalAddAtom("SendMail");
        // The reply is sent, not posted, so partner is set before the client's broadcast returns.
        SendMessage(static_cast<HWND>(wParam), WM_DDE_ACK, hwnd, MAKELPARAM(a, t));
      }
      return 0;
    }
    case WM_DDE_EXECUTE: {
      HGLOBAL h = HIWORD(lParam);
      const char* p = static_cast<const char*>(GlobalLock(h));
      g_dde.executed = p ? p : "";
      GlobalUnlock(h);
      // The block goes back with the ACK for the client to free. The low byte 3 is the
      // application's own return code beside the DDE_FACK bit.
      PostMessage(static_cast<HWND>(wParam), WM_DDE_ACK, hwnd, MAKELPARAM(DDE_FACK | 3, h));
      return 0;
    }
    case WM_DDE_TERMINATE:
      g_dde.serverTerminated = true;
      PostMessage(static_cast<HWND>(wParam), WM_DDE_TERMINATE, hwnd, 0);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

LRESULT ClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DDE_ACK:
      if (!g_dde.partner) {
        // The answer to INITIATE: the atoms are the client's to delete.
        g_dde.partner = static_cast<HWND>(wParam);
        GlobalDeleteAtom(LOWORD(lParam));
        GlobalDeleteAtom(HIWORD(lParam));
      } else {
        g_dde.ackStatus = LOWORD(lParam);
        g_dde.ackBlock = HIWORD(lParam);
        // The client allocated this block and has it back, so it frees it here; the kept handle is
        // later only compared.
        GlobalFree(g_dde.ackBlock);
        PostMessage(g_dde.partner, WM_DDE_TERMINATE, hwnd, 0);
      }
      return 0;
    case WM_DDE_TERMINATE:
      // This is the server's answer to the client's own TERMINATE, so replying again would keep
      // the two posting to each other.
      g_dde.terminated = true;
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

TEST_F(UserTest, ADdeConversationBetweenTwoTasksDeliversAnExecuteAndItsAck) {
  g_dde = Dde{};
  StartLoopTask("POSTRIX", [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = &ServerProc;
    wc.lpszClassName = "MAILSERVER";
    RegisterClass(&wc);
    g_dde.server = CreateWindow("MAILSERVER", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
  });
  // The server's window must exist before the client broadcasts, or nobody answers.
  win16::kernel::RunUntilIdle();
  StartLoopTask("CLIENT", [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = &ClientProc;
    wc.lpszClassName = "ddeClass";
    RegisterClass(&wc);
    g_dde.client = CreateWindow("ddeClass", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    ATOM app = GlobalAddAtom("Zubra"), topic = GlobalAddAtom("SendMail");
    SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, g_dde.client, MAKELPARAM(app, topic));
    // The count for "Zubra" runs 1 from the client, 2 from the server's reply, 1 after the ACK,
    // and 0 here.
    GlobalDeleteAtom(app);
    GlobalDeleteAtom(topic);
    if (!g_dde.partner) return;
    const char cmd[] = "[NewMessage][Send]";
    g_dde.sentBlock = Shared(cmd, sizeof cmd);
    PostMessage(g_dde.partner, WM_DDE_EXECUTE, g_dde.client, MAKELPARAM(0, g_dde.sentBlock));
  });
  win16::kernel::RunUntilIdle();
  EXPECT_EQ(g_dde.partner, g_dde.server);
  EXPECT_EQ(g_dde.executed, "[NewMessage][Send]");
  EXPECT_EQ(g_dde.ackStatus, DDE_FACK | 3);
  EXPECT_EQ(g_dde.ackBlock, g_dde.sentBlock);
  EXPECT_TRUE(g_dde.serverTerminated);
  EXPECT_TRUE(g_dde.terminated);
  // Every atom of the conversation was given back.
  EXPECT_EQ(GlobalFindAtom("Zubra"), 0);
}

}  // namespace

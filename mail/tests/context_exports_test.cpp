// Registration, detection from WIN.INI, the error record and its text,
// through the library's exports.
#include <cstring>

#include "mail_fixture.h"
#include "win16/faults.h"
#include "win16/ver.h"

using namespace mailtest;
using win16::mail::MailSystem;

namespace {

// Checks what a context holds from registration to release: the detected mail kind, the error
// record and its text, and behaviour when memory runs out. It also checks the export table and the
// version resource. The set-up installs only the library and no mail system, so the tests write
// the WIN.INI keys they need. Most calls go through the loaded library, and values are copied out
// before the context is unregistered.
class ContextTest : public MailTest {
 protected:
  void SetUp() override { libraryPath_ = session.InstallModule("MRVPOST3.DLL", "C:\\KINO"); }
};

// The cases fix the order of detection. A known application name counts in any letter case but
// needs a program; without one the [Mail] keys decide, PXI before MAPI, and only the value 1
// switches a key on. An unknown name that has a program ends the search, even with both keys set.
TEST_F(ContextTest, TheMailKindComesFromWinIni) {
  struct Case {
    const char* application;
    const char* program;
    const char* pxi;
    const char* mapi;
    WORD result;
    WORD kind;
  } cases[] = {
      {"postrixwin", "C:\\P\\POSTRIX.EXE", "", "", 0, kKindPostrix},
      {"ZUBRA", "C:\\Z\\ZUBRAML.EXE", "1", "1", 0, kKindZubra},
      {"PostrixWin", "", "", "1", 0, kKindMapi},  // no program: the [Mail] keys decide
      {"", "C:\\P\\POSTRIX.EXE", "1", "", 0, kKindPxi},
      {"", "", "1", "1", 0, kKindPxi},
      {"", "", "2", "", kKindNotFound, kKindNone},
      {"", "", "", "", kKindNotFound, kKindNone},
      {"Other", "C:\\O\\OTHER.EXE", "1", "1", kKindNotFound, kKindNone},
      {"PostrixWinXXXXXXXXXXXX", "C:\\P\\POSTRIX.EXE", "", "", kKindNotFound, kKindNone},
  };
  for (const Case& c : cases) {
    WriteProfileString("MervoMail", "Application", c.application);
    WriteProfileString("MervoMail", "Program", c.program);
    WriteProfileString("Mail", "PXI", c.pxi);
    WriteProfileString("Mail", "MAPI", c.mapi);
    static WORD result, kind, flags;
    static bool dde;
    static std::string app;
    InApp([&](HWND owner) {
      MailContext* ctx = nullptr;
      result = Register(&ctx, owner);
      // A context is handed out even when no mail system is found, so the caller must still
      // unregister it.
      ASSERT_NE(ctx, nullptr);
      kind = ctx->kind, flags = ctx->flags, dde = ctx->dde != nullptr;
      // Copied as a string now, because the conversation block goes away with the context.
      app = dde ? ctx->dde->application : "";
      if (dde) {
        EXPECT_STREQ(ctx->dde->topic, "SendMail");
      }
      EXPECT_EQ(Unregister(&ctx), 0);
      // Unregistering also clears the caller's pointer.
      EXPECT_EQ(ctx, nullptr);
    });
    EXPECT_EQ(result, c.result) << c.application;
    EXPECT_EQ(kind, c.kind) << c.application;
    EXPECT_EQ(flags & kFlagRegistered, c.result == 0 ? kFlagRegistered : 0) << c.application;
    // A long name is cut to 21 characters before it is compared.
    if (std::string(c.application).size() > 21) {
      EXPECT_EQ(app, "PostrixWinXXXXXXXXXXX");
    }
  }
}

TEST_F(ContextTest, TheErrorTextIsGivenOnceAndAnEmptyRecordGivesNothing) {
  static std::string first, second, cancelled;
  static WORD result, none;
  InApp([&](HWND owner) {
    MailContext* c = nullptr;
    none = Register(&c, owner);
    Outgoing o = StandardMessage();
    result = Send(c, o.Build());  // no mail system
    RecordMailError(kErrTimeout, kSourceOwn, c);
    c->errorId = kErrTimeout;
    first = ErrorText(c);
    // The first call emptied the record, so the same error is not shown twice.
    second = ErrorText(c);
    // A cancel is the user's own choice and gives no text.
    c->errorId = kCancelled;
    cancelled = ErrorText(c);
    Unregister(&c);
  });
  EXPECT_EQ(none, kKindNotFound);
  EXPECT_EQ(result, kErrNotInstalled);
  EXPECT_EQ(first, "Timeout waiting for mail application to respond");
  EXPECT_EQ(second, "");
  EXPECT_EQ(cancelled, "");
}

// The message claims two attachments while its array pointer is null. MAILSEND checks this before
// choosing a back end, so no MAPI library has to be present.
TEST_F(ContextTest, ACountWithoutItsArrayIsAnInvalidParameter) {
  WriteProfileString("Mail", "MAPI", "1");
  static WORD result;
  static std::string text;
  InApp([&](HWND owner) {
    MailContext* c = nullptr;
    Register(&c, owner);
    MailMessage m{};
    m.attachFlag = 1;
    m.attachCount = 2;
    result = Send(c, &m);
    text = ErrorText(c);
    Unregister(&c);
  });
  EXPECT_EQ(result, kErrParameter);
  EXPECT_EQ(text, "An invalid parameter was detected");
}

TEST_F(ContextTest, RegistrationWithoutMemoryIsRefused) {
  WriteProfileString("MervoMail", "Application", "PostrixWin");
  WriteProfileString("MervoMail", "Program", "C:\\POSTRIX\\POSTRIX.EXE");
  static WORD first, second;
  static bool firstNull, secondKept;
  InApp([&](HWND owner) {
    // Starts as a non-null dummy value, so a null afterwards proves that the failed registration
    // wrote it.
    MailContext* c = reinterpret_cast<MailContext*>(1);
    win16::faults::FailNthGlobalAlloc(1);
    first = Register(&c, owner);
    firstNull = c == nullptr;
    win16::faults::FailNthGlobalAlloc(2);  // the conversation block
    second = Register(&c, owner);
    // When only the conversation block fails, the context survives without it and still has to be
    // released below.
    secondKept = c != nullptr && c->dde == nullptr;
    Unregister(&c);
  });
  EXPECT_EQ(first, kErrMemory);
  EXPECT_TRUE(firstNull);
  EXPECT_EQ(second, kErrMemory);
  EXPECT_TRUE(secondKept);
}

TEST_F(ContextTest, TheMailErrorBoxShowsTheRecordedText) {
  static WORD id;
  // Cleared first so that the later count of one box refers to this test alone.
  win16::user::MessageBoxLog().clear();
  win16::user::AnswerNextBox(IDOK);
  InApp([&](HWND owner) {
    // MailErrorBox is called directly here, so it must be told which module holds its strings.
    SetLibraryInstance(library_);
    MailContext c{};
    c.owner = owner;
    // The code 4 is read as MAPI's because of the source given with it, and becomes kErrDisk.
    id = MailErrorBox(owner, 4, kSourceMapi, &c);
    EXPECT_EQ(c.errorId, 0);  // the text consumed the record
  });
  EXPECT_EQ(id, kErrDisk);
  ASSERT_EQ(win16::user::MessageBoxLog().size(), 1u);
  const auto& box = win16::user::MessageBoxLog()[0];
  EXPECT_EQ(box.text, "Your disk does not have enough room to complete this operation");
  EXPECT_EQ(box.caption, "Mail Error");
  EXPECT_EQ(box.type & MB_ICONEXCLAMATION, static_cast<UINT>(MB_ICONEXCLAMATION));
}

TEST_F(ContextTest, TheLibraryExportsItsTableByOrdinal) {
  // Slots 0 to 9 hold the ordinals 1 to 10, while slots 19 to 21 are numbered by the ordinal
  // itself.
  static bool same[30];
  InApp([&](HWND) {
    const char* names[] = {"WEP", "MAILREGISTER", "MAILUNREGISTER", "MAILCHECK", "MAILREAD", "MAILSEND",
                           "MAILVERSION", "MAILLOGIN", "MAILLOGOUT", "MAILSENDDLG"};
    // The final lookup must be non-null, since two failed lookups would also compare equal.
    for (int i = 0; i < 10; ++i)
      same[i] = GetProcAddress(library_, names[i]) == GetProcAddress(library_, MAKEINTRESOURCE(i + 1)) &&
                GetProcAddress(library_, names[i]);
    same[19] = GetProcAddress(library_, "MAILERRORTEXT") == GetProcAddress(library_, MAKEINTRESOURCE(19));
    same[20] = GetProcAddress(library_, "MAILLOADMAPI") == GetProcAddress(library_, MAKEINTRESOURCE(20));
    // Ordinal 21 is a gap in the table and must not resolve.
    same[21] = !GetProcAddress(library_, MAKEINTRESOURCE(21));
  });
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(same[i]) << i + 1;
  EXPECT_TRUE(same[19]);
  EXPECT_TRUE(same[20]);
  EXPECT_TRUE(same[21]);
}

}  // namespace

namespace {

TEST_F(ContextTest, TheVersionIsTheLibraryFilesOwn) {
  static WORD result;
  static DWORD high, low;
  static std::vector<BYTE> block;
  InApp([&](HWND) {
    // Preset to a value that matches neither expected number, so an output left unwritten fails
    // the test.
    high = low = 0xDEAD;
    result = Entry<decltype(MAILVERSION)>("MAILVERSION")(&high, &low);
    DWORD size = GetFileVersionInfoSize(libraryPath_.c_str(), nullptr);
    block.assign(size, 0);
    GetFileVersionInfo(libraryPath_.c_str(), 0, size, block.data());
  });
  EXPECT_EQ(result, 0);
  // Each DWORD packs two parts of the version: 0x00030000 is 3 and 0, and 0x00000001 is 0 and 1,
  // together 3.0.0.1.
  EXPECT_EQ(high, 0x00030000u);
  EXPECT_EQ(low, 0x00000001u);
  // The root block, byte for byte: size, value size 52, the key padded to
  // 4 bytes, then the fixed part.
  ASSERT_GE(block.size(), 72u);
  const BYTE head[] = {52, 0, 'V', 'S', '_', 'V', 'E', 'R', 'S', 'I', 'O', 'N', '_', 'I', 'N', 'F', 'O', 0};
  // Two bytes of value size and sixteen of key with its terminator fill offsets 2 to 19. That ends
  // on a multiple of 4, so the fixed part follows at 20 without padding and runs to 72.
  EXPECT_EQ(std::vector<BYTE>(block.begin() + 2, block.begin() + 20), std::vector<BYTE>(head, head + 18));
  // The block begins with its own total length as a little-endian WORD.
  EXPECT_EQ(block[0] | block[1] << 8, static_cast<int>(block.size()));
  const BYTE fixed[] = {0xBD, 0x04, 0xEF, 0xFE, 0, 0, 1, 0, 0, 0, 3, 0, 1, 0, 0, 0, 0, 0, 3, 0, 1, 0, 0, 0,
                        0x3F, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<BYTE>(block.begin() + 20, block.begin() + 72), std::vector<BYTE>(fixed, fixed + 52));
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValue(block.data(), "\\StringFileInfo\\040904E4\\FileVersion", &value, &length));
  EXPECT_STREQ(static_cast<const char*>(value), "3.0.0.1");
  ASSERT_TRUE(VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &value, &length));
  EXPECT_EQ(length, 4u);
  // The two little-endian WORDs are 0x0409 and 0x04E4, the same pair that names the string block
  // 040904E4 queried above.
  EXPECT_EQ(std::memcmp(value, "\x09\x04\xE4\x04", 4), 0);
}

}  // namespace

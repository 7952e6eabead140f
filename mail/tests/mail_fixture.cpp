/*
 * Builds the standard message and its attachments, and runs test code inside a simulated host
 * program. Install must come before InApp, because it sets the library path that the host task
 * loads. InApp then drives the scheduler until the task ends, while the body calls the exports
 * through the loaded library. Afterwards Calls picks one program's lines out of the post office's
 * log.
 */
#include "mail_fixture.h"

#include <cstring>

namespace mailtest {

using win16::mail::PostOffice;

Outgoing StandardMessage() {
  Outgoing o;
  o.to = {"Bo \xC5kesson", "Cecilia Dahl"};
  o.cc = {"David Ek"};
  o.subject = "Filmen fr\xE5n m\xF6tet";
  o.lines = {"Hej!", "H\xE4r \xE4r filmerna fr\xE5n i g\xE5r."};
  o.attachments = {"C:\\FILMER\\MOTE.KGM", "C:\\FILMER\\DEMO.KGM", "C:\\FILMER\\LJUD.WAV"};
  return o;
}

std::string AttachmentBytes(int i) {
  std::string bytes;
  // Length and content both depend on i, so mixed-up files are noticed: files 0, 1 and 2 have 300,
  // 377 and 454 bytes, and file 1 starts with 7, then 38.
  for (int k = 0; k < 300 + i * 77; ++k) bytes += static_cast<char>((k * 31 + i * 7) & 0xFF);
  return bytes;
}

void WriteStandardAttachments(win16::testing::TempSession& session) {
  Outgoing o = StandardMessage();
  for (size_t i = 0; i < o.attachments.size(); ++i)
    session.WriteFile(o.attachments[i], AttachmentBytes(static_cast<int>(i)));
}

PostOffice MailTest::Install(win16::mail::MailSystem kind) {
  PostOffice office = win16::mail::InstallMailSystem(session, kind);
  libraryPath_ = session.InstallModule("MRVPOST3.DLL", "C:\\KINO");
  WriteStandardAttachments(session);
  return office;
}

void MailTest::InApp(std::function<void(HWND owner)> body, DWORD advanceMs) {
  // The task entry captures nothing, so the body and the fixture reach it through these statics.
  static std::function<void(HWND)> run;
  static MailTest* self;
  run = std::move(body);
  self = this;
  HTASK task = win16::kernel::StartTask("HOSTAPP", 0, [] {
    self->library_ = LoadLibrary(self->libraryPath_.c_str());
    EXPECT_GT(self->library_, 32);
    WNDCLASS wc{};
    wc.lpfnWndProc = &DefWindowProc;
    wc.lpszClassName = "HostApp";
    RegisterClass(&wc);
    HWND owner = CreateWindow("HostApp", "Host", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 100, 0, 0, 0, nullptr);
    SetActiveWindow(owner);
    if (self->library_ > 32) run(owner);
    DestroyWindow(owner);
    return 0;
  });
  for (int i = 0; i < 5000 && IsTask(task); ++i) {
    win16::kernel::RunUntilIdleBounded(50, 200000);
    // The clock moves only when the host is still there after a round, so a body that finishes at
    // once sees no time pass.
    if (advanceMs && IsTask(task)) win16::clock::Advance(advanceMs);
  }
  EXPECT_FALSE(IsTask(task)) << "the host program did not finish";
}

std::vector<std::string> MailTest::Calls(const std::string& who) const {
  std::vector<std::string> out;
  auto office = PostOffice::Current();
  if (!office) return out;
  for (const std::string& line : office->CallLog())
    if (line.rfind(who + ": ", 0) == 0) out.push_back(line.substr(who.size() + 2));
  return out;
}

MailLoginRecord FullLogin() {
  MailLoginRecord r{};
  std::strcpy(r.name, "Anna Berg");
  std::strcpy(r.path, "C:\\POSTOFF");
  std::strcpy(r.password, win16::mail::InstalledUsers::kPassword);
  return r;
}

}  // namespace mailtest

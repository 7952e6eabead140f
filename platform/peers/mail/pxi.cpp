// PXI.DLL: the mail product's simple interface over the post office. It
// sends as the workstation's user (the post office's default user).
#include <iterator>

#include "post_office.h"
#include "standin_ui.h"
#include "win16/mailsys.h"
#include "win16/module.h"

namespace win16::mail {
namespace {

// Results: 0 sent, 1 cancelled, 3 an attachment unreadable, 8 no memory,
// 15 a name unknown or not unique, 130 too many recipients, 5 not delivered.
constexpr DWORD kMaxRecipients = 100;

HINSTANCE g_module = 0;

DWORD PXISendMail(HWND ui, DWORD recipCount, PxiRecipient* recipients, DWORD fileCount, PxiFile* files,
                  LPCSTR subject, LPCSTR text, DWORD, DWORD flags, DWORD) {
  std::optional<PostOffice> office = PostOffice::Current();
  if (!office) return 5;
  std::string line = "PXISendMail recipients=" + std::to_string(recipCount) + " files=" +
                     std::to_string(fileCount) + " flags=" + std::to_string(flags);
  auto done = [&](DWORD r) {
    office->Log("PXI", line + " -> " + std::to_string(r));
    return r;
  };
  // A test can make the interface answer with a code of its choice.
  std::string forced = office->Setting("PxiResult");
  if (!forced.empty()) return done(static_cast<DWORD>(std::stoul(forced)));
  Message m;
  if (office->Find(office->DefaultUser(), &m.from) != Lookup::Found) return done(5);
  if (recipCount > kMaxRecipients) return done(130);
  std::vector<std::string> to, cc;
  for (DWORD i = 0; i < recipCount && recipients; ++i) {
    if (!recipients[i].name) continue;
    if (recipients[i].recipClass == 1) to.push_back(recipients[i].name);
    else if (recipients[i].recipClass == 2) cc.push_back(recipients[i].name);
  }
  if (flags & 1) {
    std::vector<std::string> moreTo, moreCc;
    if (!AskAddresses(g_module, ui, &moreTo, &moreCc)) return done(1);
    to.insert(to.end(), moreTo.begin(), moreTo.end());
    cc.insert(cc.end(), moreCc.begin(), moreCc.end());
  }
  for (auto* list : {&to, &cc}) {
    for (const std::string& n : *list) {
      User u;
      if (office->Find(n, &u) != Lookup::Found) return done(15);
      (list == &to ? m.to : m.cc).push_back(u);
    }
  }
  if (m.to.empty() && m.cc.empty()) return done(15);
  m.subject = subject ? subject : "";
  m.text = text ? text : "";
  for (DWORD i = 0; i < fileCount && files; ++i) {
    Attachment a;
    std::string path = files[i].path ? files[i].path : "";
    a.fileName = BaseName(files[i].fileName ? files[i].fileName : path);
    if (!ReadDosFile(path, &a.bytes)) return done(3);
    line += " file=" + path;
    m.attachments.push_back(a);
  }
  if (!office->Deliver(m)) return done(5);
  return done(0);
}

int LibMain(HINSTANCE instance, WORD, WORD, LPSTR) {
  g_module = instance;
  return 1;
}

const ExportDef kExports[] = {
    Export(2, "PXISENDMAIL", &PXISendMail),
};

}  // namespace
}  // namespace win16::mail

WIN16_LIBRARY(win16::mail::kExports, &win16::mail::LibMain, nullptr)

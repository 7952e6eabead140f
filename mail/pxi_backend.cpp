// The PXI back end (mail kind 3 without a VIM session): PXI.DLL loaded,
// bound and freed within each send.
#include <cstring>
#include <string>
#include <vector>

#include "mail.h"
#include "mail_ids.h"
#include "win16/mailsys.h"

namespace mrvpost3 {
namespace {

// Sends one message through PXISendMail and keeps nothing between calls. SendByPxi loads the
// library, copies recipients, text and file records into global blocks, makes the call and
// translates the reply into a mail error. A local Library object owns the module and the blocks,
// so each return releases both. Errors are only returned here; MAILSEND records them in the
// context.
std::string LoadText(UINT id) {
  char buf[256] = {};
  LoadString(LibraryInstance(), id, buf, sizeof buf);
  return buf;
}

struct Library {
  HINSTANCE h = 0;
  std::vector<HGLOBAL> blocks;
  ~Library() {
    for (HGLOBAL b : blocks) FreeLockedBlock(b);
    // Values up to 32 are load failures rather than handles and must not be freed.
    if (h > 32) FreeLibrary(h);
  }
  void* Take(DWORD size, WORD* error) {
    HGLOBAL g = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size);
    if (!g) {
      *error = kErrMemory;
      return nullptr;
    }
    void* p = GlobalLock(g);
    if (!p) {
      GlobalFree(g);
      *error = kErrMailApp;
      return nullptr;
    }
    blocks.push_back(g);
    return p;
  }
};

}  // namespace

WORD SendByPxi(MailContext* c, MailMessage* m) {
  std::string file = LoadText(IDS_PXI_DLL);
  OFSTRUCT of{};
  if (OpenFile(file.c_str(), &of, OF_EXIST) == HFILE_ERROR) return kErrSystem;
  // Declared before the load, so each later return, early ones included, runs its destructor.
  Library lib;
  lib.h = LoadLibrary(file.c_str());
  if (lib.h <= 32) return kErrSystem;
  auto send = win16::Proc<PxiSendMailFn>(GetProcAddress(lib.h, "PXISendMail"));
  if (!send) return kErrSystem;
  WORD error = kOk;
  DWORD n = DWORD(m->toCount) + m->ccCount;
  PxiRecipient* recips = nullptr;
  if (n > 0 && !(recips = static_cast<PxiRecipient*>(lib.Take(n * sizeof(PxiRecipient), &error)))) return error;
  DWORD filled = 0;
  if (m->toFlag)
    for (WORD i = 0; i < m->toCount; ++i) {
      recips[filled].recipClass = 1;
      recips[filled++].name = m->to[i];
    }
  if (m->ccFlag)
    for (WORD i = 0; i < m->ccCount; ++i) {
      recips[filled].recipClass = 2;
      recips[filled++].name = m->cc[i];
    }
  // Stays null when the message has no text, and is passed on that way.
  char* text = nullptr;
  if (m->textFlag) {
    std::string all;
    for (WORD i = 0; i < m->lineCount; ++i) all += std::string(m->lines[i] ? m->lines[i] : "") + "\r\n";
    if (!(text = static_cast<char*>(lib.Take(all.size() + 1, &error)))) return error;
    std::memcpy(text, all.c_str(), all.size() + 1);
  }
  // One file record per attachment: nothing is left behind.
  DWORD fileCount = m->attachFlag ? m->attachCount : 0;
  PxiFile* files = nullptr;
  if (fileCount && !(files = static_cast<PxiFile*>(lib.Take(fileCount * sizeof(PxiFile), &error)))) return error;
  for (DWORD i = 0; i < fileCount; ++i) files[i] = PxiFile{m->attachments[i], m->attachments[i], 0};
  // Flag 1 goes with an empty recipient list and has the mail system ask for the addresses.
  DWORD flags = n > 0 ? 0 : 1;
  DWORD r = send(GetActiveWindow(), n, recips, fileCount, files, m->subject, text, 0, flags, 0);
  // Tested before the low word: 65536 has a low word of 0 and would otherwise count as success.
  if (HIWORD(r)) return kErrMailApp;
  switch (LOWORD(r)) {
    case 0:
    // 131 is accepted as success just like 0.
    case 131:
      return kOk;
    case 8:
      return kErrMemory;
    case 15:
      return kErrNotUnique;
    case 130:
      return kErrTooManyRecipients;
    default:
      return kErrMailApp;
  }
}

}  // namespace mrvpost3

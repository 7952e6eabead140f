// The per-host context, the mail-system detection from WIN.INI, the
// library's version and the last error with its text.
#include <cstring>

#include "mail.h"
#include "mail_ids.h"

namespace mrvpost3 {
namespace {

// The module whose string table LoadText and MAILERRORTEXT read, so it has to be set before either
// is used.
HINSTANCE g_instance = 0;

struct ErrorRow {
  WORD code;
  WORD id;
};

// Pairs a mail system's own code with a message id from mail.h: code 23 gives 22,
// kErrNeedPassword. Id 0 is kOk and leads to no text from the string table.
const ErrorRow kVimErrors[] = {
    {0, 0},   {1, 2},   {2, 2},   {3, 2},   {4, 18},  {5, 21},  {6, 11},  {7, 12},  {8, 3},   {9, 13},
    {10, 19}, {11, 14}, {12, 2},  {13, 15}, {14, 10}, {15, 10}, {16, 12}, {17, 2},  {18, 19}, {19, 2},
    {20, 15}, {21, 12}, {22, 2},  {23, 22}, {24, 16}, {25, 12}, {26, 17}, {27, 16},
};

// Disk full gives the disk text, not the memory one.
const ErrorRow kMapiErrors[] = {
    {0, 0},   {1, 20},  {2, 2},   {3, 8},   {4, 6},   {5, 3},   {6, 2},   {8, 2},   {9, 2},
    {10, 9},  {11, 18}, {12, 18}, {13, 16}, {14, 10}, {15, 10}, {16, 0},  {17, 2},  {18, 11},
    {19, 2},  {20, 12}, {21, 10}, {22, 2},  {23, 1},  {24, 2},  {25, 10}, {26, 12},
};

// Compares the low word alone and falls back to kErrMailApp for a code without a row. Code 7 has
// none in kMapiErrors, so it yields 2.
template <size_t N>
WORD Translate(const ErrorRow (&table)[N], DWORD code) {
  for (const ErrorRow& r : table)
    if (r.code == LOWORD(code)) return r.id;
  return kErrMailApp;
}

std::string LoadText(UINT id, int size = 256) {
  std::string buf(size, '\0');
  // LoadString returns the length without the terminator, or 0 for a missing string, so the result
  // is trimmed to the text or left empty.
  int n = LoadString(g_instance, id, buf.data(), size);
  buf.resize(n > 0 ? n : 0);
  return buf;
}

std::string ReadWinIni(const char* section, const char* key, int maxChars) {
  char buf[260] = {};
  // The size includes the terminator. maxChars must stay below 260; the limits in use, 21 and 156,
  // match the application and program fields less their terminators.
  GetProfileString(section, key, "", buf, maxChars + 1);
  return buf;
}

}  // namespace

HINSTANCE LibraryInstance() { return g_instance; }
void SetLibraryInstance(HINSTANCE instance) { g_instance = instance; }

bool& DdeBusy() {
  static bool busy = false;
  return busy;
}

// Returns a zeroed block locked once, to be released through FreeLockedBlock. On failure the
// result is null and the handle is 0. MAILREGISTER counts on the zeros: they make kind kKindNone
// and terminate the copied names.
void* AllocLockedBlock(HGLOBAL* handle, DWORD size) {
  *handle = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size);
  if (!*handle) return nullptr;
  void* p = GlobalLock(*handle);
  if (!p) {
    GlobalFree(*handle);
    *handle = 0;
  }
  return p;
}

void FreeLockedBlock(HGLOBAL handle) {
  if (!handle) return;
  GlobalUnlock(handle);
  // A block that is still locked after the one unlock is not freed; the beep reports that, or a
  // failed free.
  if ((GlobalFlags(handle) & GMEM_LOCKCOUNT) != 0 || GlobalFree(handle) != 0) MessageBeep(0);
}

// A VIM or MAPI code is translated and also kept raw: code 4 from MAPI stores errorId 6 and
// errorCode 4. With another source the code is taken as a message id already, and the source is
// stored as 0.
WORD RecordMailError(DWORD code, WORD source, MailContext* context) {
  if (source == kSourceVim || source == kSourceMapi) {
    context->errorSource = source;
    context->errorId = source == kSourceVim ? Translate(kVimErrors, code) : Translate(kMapiErrors, code);
    context->errorCode = code;
    return context->errorId;
  }
  context->errorSource = 0;
  context->errorId = static_cast<WORD>(code);
  context->errorCode = 0;
  return context->errorId;
}

WORD MailErrorBox(HWND window, DWORD code, WORD source, MailContext* context) {
  MessageBeep(0);
  // Kept in a local because MAILERRORTEXT clears errorId, and the caller still needs the id as the
  // result.
  WORD id = RecordMailError(code, source, context);
  char text[256];
  MAILERRORTEXT(text, sizeof text, context);
  std::string caption = LoadText(IDS_MAIL_ERROR);
  if (!caption.empty()) MessageBox(window, text, caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
  return id;
}

// Picks the mail system. An application and a program in WIN.INI select the DDE route, where the
// application's name decides the kind; otherwise the Mail section is asked for PXI first, then
// MAPI. Once the context is allocated, it stays in *out even when the result is not kOk, so it
// must still be given to MAILUNREGISTER.
WORD MAILREGISTER(MailContext** out, HWND owner) {
  HGLOBAL handle;
  auto* c = static_cast<MailContext*>(AllocLockedBlock(&handle, sizeof(MailContext)));
  *out = c;
  if (!c) return kErrMemory;
  c->self = handle;
  c->owner = owner;
  std::string application = ReadWinIni(LoadText(IDS_SECTION_MERVOMAIL).c_str(),
                                        LoadText(IDS_KEY_APPLICATION).c_str(), 21);
  std::string program;
  if (!application.empty())
    program = ReadWinIni(LoadText(IDS_SECTION_MERVOMAIL).c_str(), LoadText(IDS_KEY_PROGRAM).c_str(), 156);
  if (!application.empty() && !program.empty()) {
    HGLOBAL ddeHandle;
    auto* dde = static_cast<MailDdeConversation*>(AllocLockedBlock(&ddeHandle, sizeof(MailDdeConversation)));
    if (!dde) return kErrMemory;
    c->ddeHandle = ddeHandle;
    c->dde = dde;
    std::strncpy(dde->application, application.c_str(), sizeof dde->application - 1);
    std::strncpy(dde->program, program.c_str(), sizeof dde->program - 1);
    std::strncpy(dde->topic, LoadText(IDS_TOPIC_SENDMAIL).c_str(), sizeof dde->topic - 1);
    if (lstrcmpi(application.c_str(), LoadText(IDS_APP_ZUBRA).c_str()) == 0) c->kind = kKindZubra;
    else if (lstrcmpi(application.c_str(), LoadText(IDS_APP_POSTRIXWIN).c_str()) == 0) c->kind = kKindPostrix;
  } else {
    std::string mail = LoadText(IDS_SECTION_MAIL);
    if (GetProfileInt(mail.c_str(), LoadText(IDS_KEY_PXI).c_str(), 0) == 1) c->kind = kKindPxi;
    else if (GetProfileInt(mail.c_str(), LoadText(IDS_KEY_MAPI).c_str(), 0) == 1) c->kind = kKindMapi;
  }
  if (c->kind == kKindNone) return kKindNotFound;
  c->flags |= kFlagRegistered;
  return kOk;
}

WORD MAILUNREGISTER(MailContext** context) {
  if (!context || !*context) return kOk;
  MailContext* c = *context;
  // The conversation goes first, because its handle is stored in the context block freed next.
  if (c->dde) FreeLockedBlock(c->ddeHandle);
  FreeLockedBlock(c->self);
  *context = nullptr;
  return kOk;
}

// Asks VIM for its text when it was the source and a session is open, and turns to the string
// table if the buffer is still empty. Cancelling gives no table text. The recorded id and code are
// cleared afterwards, so a text should be fetched once and kept.
WORD MAILERRORTEXT(LPSTR buffer, WORD size, MailContext* context) {
  if (!buffer || size == 0 || !context) return 1;
  buffer[0] = 0;
  if (context->errorSource == kSourceVim && context->session) VimStatusText(buffer, size, context);
  if (!buffer[0] && context->errorId != kOk && context->errorId != kCancelled)
    LoadString(g_instance, context->errorId, buffer, size);
  context->errorId = 0;
  context->errorCode = 0;
  return 1;
}

// Tests counts without looking at the flags: a toCount of 2 with a null list is refused even when
// toFlag is 0. Single entries may be null.
bool MessageArraysValid(const MailMessage* m) {
  if (m->toCount && !m->to) return false;
  if (m->ccCount && !m->cc) return false;
  if (m->lineCount && !m->lines) return false;
  if (m->attachCount && !m->attachments) return false;
  return true;
}

}  // namespace mrvpost3

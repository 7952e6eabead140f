// MRVPOST3, the mail library: the records a host fills, the per-host
// context, and the operations the library's parts share.
#pragma once

#include "win16.h"

namespace mrvpost3 {

enum MailKind : WORD {
  kKindNone = 0,
  kKindZubra = 1,
  kKindPostrix = 2,
  kKindPxi = 3,
  kKindMapi = 4,
  kKindNotFound = 5,  // a MAILREGISTER result only
};

// Sources of a recorded error.
enum : WORD { kSourceOwn = 5, kSourceVim = 3, kSourceMapi = 4 };

// Message ids of the string table.
enum : WORD {
  kOk = 0,
  kErrSystem = 1,
  kErrMailApp = 2,
  kErrMemory = 3,
  kErrDde = 4,
  kErrNotInstalled = 5,
  kErrDisk = 6,
  kErrTimeout = 7,
  kErrLogin = 8,
  kErrTooManyRecipients = 9,
  kErrNotUnique = 10,
  kErrTextTooLong = 11,
  kErrUnsupported = 12,
  kErrConfig = 13,
  kErrPassword = 14,
  kErrSignature = 15,
  kErrFile = 16,
  kErrVersion = 17,
  kErrAttach = 18,
  kErrSession = 19,
  kCancelled = 20,
  kErrParameter = 21,
  kErrNeedPassword = 22,
  kErrNoVim = 23,
  kErrServerBusy = 24,
};

enum : WORD { kFlagRegistered = 0x0001, kFlagDdeAnswers = 0x0008 };

struct MailDdeConversation {
  char application[22];
  char topic[22];
  char program[157];
  HWND client;
  HWND server;
  WORD state;  // 0 idle, 1 initiating, 2 waiting for an acknowledgement, 3 terminating
  BYTE returnCode;
  BYTE busy;
  BYTE ack;  // the last acknowledgement was positive
};

struct MailLoginRecord;
// The log-in dialog's callback: opens the session, reports the source.
using LoginCallback = DWORD(MailLoginRecord* record, WORD* source);

struct MailContext {
  WORD reserved0;
  HWND owner;
  WORD kind;
  WORD flags;
  WORD reserved8;
  MailDdeConversation* dde;
  HGLOBAL self;
  HGLOBAL ddeHandle;
  DWORD session;
  win16::Proc<LoginCallback> loginCallback;
  HGLOBAL sendDialogBlocks[12];
  WORD errorSource;
  WORD errorId;
  DWORD errorCode;
};

struct MailMessage {
  WORD toFlag;
  WORD toCount;
  LPSTR* to;
  WORD ccFlag;
  WORD ccCount;
  LPSTR* cc;
  LPSTR subject;
  WORD textFlag;
  WORD lineCount;
  LPSTR* lines;
  WORD pasteFlag;
  WORD attachFlag;
  WORD attachCount;
  LPSTR* attachments;
  LPSTR* titles;
  LPSTR* seconds;
  WORD routing;
  WORD returnToOriginator;
  WORD saveCopy;
  WORD readOnlyText;
  WORD reserved54;
  WORD returnReceipt;
  WORD deliveryOption;
  WORD priority;
  WORD rejected;       // out: a To recipient was not accepted
  WORD rejectedIndex;  // out: its index in the To list
  WORD okButton;
};

struct MailLoginRecord {
  WORD reserved;
  WORD pathRequired;
  WORD nameRequired;
  WORD passwordRequired;
  char name[128];
  char path[128];
  char password[50];
  MailContext* context;
};

// ---- context.cpp ----
HINSTANCE LibraryInstance();
void SetLibraryInstance(HINSTANCE instance);
WORD RecordMailError(DWORD code, WORD source, MailContext* context);
WORD MailErrorBox(HWND window, DWORD code, WORD source, MailContext* context);
void* AllocLockedBlock(HGLOBAL* handle, DWORD size);
void FreeLockedBlock(HGLOBAL handle);
// The library-wide flag that keeps DDE conversations from overlapping.
bool& DdeBusy();

// ---- exports ----
WORD MAILREGISTER(MailContext** out, HWND owner);
WORD MAILUNREGISTER(MailContext** context);
WORD MAILCHECK(MailContext* context);
WORD MAILREAD(MailContext* context);
WORD MAILSEND(MailContext* context, MailMessage* message);
WORD MAILVERSION(DWORD* high, DWORD* low);
WORD MAILLOGIN(MailContext* context, MailLoginRecord* record);
WORD MAILLOGOUT(MailContext* context);
WORD MAILERRORTEXT(LPSTR buffer, WORD size, MailContext* context);
WORD MAILLOADMAPI(MailContext* context);

// ---- dde_client.cpp ----
LRESULT MailWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
WORD DdeSendMessage(MailContext* context, MailMessage* message);

// ---- back ends ----
WORD MapiLogon(MailContext* context, MailLoginRecord* record);
WORD MapiLogoff(MailContext* context);
WORD MapiSendMessage(MailContext* context, MailMessage* message);
WORD MapiCheckName(MailContext* context, LPCSTR name);
WORD SendByPxi(MailContext* context, MailMessage* message);
WORD VimLogin(MailContext* context, MailLoginRecord* record);
WORD VimLogout(MailContext* context);
WORD VimSendMessage(MailContext* context, MailMessage* message);
WORD VimCheckName(MailContext* context, LPCSTR name);
WORD VimStatusText(LPSTR buffer, WORD size, MailContext* context);
WORD CheckRecipientName(MailContext* context, LPCSTR name);
// Shows the log-in dialog with the record; until the mail dialogs are
// built, it calls the context's log-in callback with what the record holds.
WORD ShowLoginDialog(MailContext* context, MailLoginRecord* record);

// Converts a text for the mail system of a kind-1 context (command 0 for
// VIM, else the DDE command id).
WORD ConvertMailText(MailContext* context, LPCSTR source, WORD sourceLength, LPSTR dest, WORD destSize,
                     WORD commandId);
// The kind-1 runtime's QrTranslate, looked up afresh; null when absent.
using QrTranslateFn = WORD(WORD mode, LPCSTR source, WORD sourceLength, LPSTR dest, WORD destSize);
win16::Proc<QrTranslateFn> FindQrTranslate();

// Valid arrays for the counts a message claims (a count above 0 with a
// null array is refused).
bool MessageArraysValid(const MailMessage* m);

}  // namespace mrvpost3

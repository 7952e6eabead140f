// The messaging interfaces of the mail systems a workstation may have:
// Simple MAPI (MAPI.DLL), the mail product's simple interface (PXI.DLL)
// and vendor-independent messaging (VIM.DLL). The libraries are outside
// products; callers bind their entries by name and call them through
// these signatures.
#pragma once

#include "proc.h"
#include "types.h"

// ---- Simple MAPI --------------------------------------------------------------------
#define SUCCESS_SUCCESS 0
// Nonzero results of the Simple MAPI entries. The numbers belong to the external library, so they
// are matched as they stand and can't be renumbered to close the gaps.
#define MAPI_USER_ABORT 1
#define MAPI_E_FAILURE 2
#define MAPI_E_LOGIN_FAILURE 3
#define MAPI_E_DISK_FULL 4
#define MAPI_E_INSUFFICIENT_MEMORY 5
#define MAPI_E_TOO_MANY_RECIPIENTS 10
#define MAPI_E_ATTACHMENT_NOT_FOUND 11
#define MAPI_E_ATTACHMENT_OPEN_FAILURE 12
#define MAPI_E_UNKNOWN_RECIPIENT 14
#define MAPI_E_INVALID_SESSION 19
#define MAPI_E_AMBIGUOUS_RECIPIENT 21

// Values for ulRecipClass. A message points to its originator separately, through lpOriginator,
// while To and CC entries share the lpRecips array and are told apart by this class alone.
#define MAPI_ORIG 0
#define MAPI_TO 1
#define MAPI_CC 2

#define MAPI_LOGON_UI 0x00000001
#define MAPI_NEW_SESSION 0x00000002
#define MAPI_DIALOG 0x00000008
// Shares the value 2 with MAPI_NEW_SESSION without a clash: this bit goes in a message's flFlags,
// the other in the flags argument of a logon.
#define MAPI_RECEIPT_REQUESTED 0x00000002

// The pointers are native and the record is not packed, so its size follows the build's pointer
// width. ulEIDSize is the byte length of the data at lpEntryID, which is opaque and not a string.
struct MapiRecipDesc {
  DWORD ulReserved;
  DWORD ulRecipClass;
  LPSTR lpszName;
  LPSTR lpszAddress;
  DWORD ulEIDSize;
  void* lpEntryID;
};

struct MapiFileDesc {
  DWORD ulReserved;
  DWORD flFlags;
  // Counts from 0: with the note text "ab*cd", position 2 puts the attachment in place of the
  // asterisk, so the text needs a character there to give up.
  DWORD nPosition;  // character of the note text the attachment replaces
  LPSTR lpszPathName;
  LPSTR lpszFileName;
  void* lpFileType;
};

// Each count must match its array, since nothing in the arrays marks their end: nRecipCount goes
// with lpRecips, nFileCount with lpFiles.
struct MapiMessage {
  DWORD ulReserved;
  LPSTR lpszSubject;
  LPSTR lpszNoteText;
  LPSTR lpszMessageType;
  LPSTR lpszDateReceived;
  LPSTR lpszConversationID;
  DWORD flFlags;
  MapiRecipDesc* lpOriginator;
  DWORD nRecipCount;
  MapiRecipDesc* lpRecips;
  DWORD nFileCount;
  MapiFileDesc* lpFiles;
};

using MapiLogonFn = DWORD(DWORD uiParam, LPSTR profile, LPSTR password, DWORD flags, DWORD reserved,
                          DWORD* session);
using MapiLogoffFn = DWORD(DWORD session, DWORD uiParam, DWORD flags, DWORD reserved);
using MapiSendMailFn = DWORD(DWORD session, DWORD uiParam, MapiMessage* message, DWORD flags,
                             DWORD reserved);
using MapiSaveMailFn = DWORD(DWORD session, DWORD uiParam, MapiMessage* message, DWORD flags,
                             DWORD reserved, LPSTR messageId);
using MapiResolveNameFn = DWORD(DWORD session, DWORD uiParam, LPSTR name, DWORD flags, DWORD reserved,
                                MapiRecipDesc** recipient);
using MapiFreeBufferFn = DWORD(void* memory);

// ---- PXI ----------------------------------------------------------------------------
struct PxiRecipient {
  // Same numbers as MAPI_TO and MAPI_CC, but the class comes before the reserved field here, so an
  // array of MapiRecipDesc can't be passed in its place.
  DWORD recipClass;  // 1 To, 2 CC
  DWORD reserved;
  LPSTR name;
  BYTE zero[8];
};

// Unlike MapiFileDesc, this has no position field, so a place in the note text can't be carried
// over.
struct PxiFile {
  LPSTR path;
  LPSTR fileName;
  DWORD reserved;
};

// Flags: 1 asks the user for the recipients.
using PxiSendMailFn = DWORD(HWND ui, DWORD recipCount, PxiRecipient* recipients, DWORD fileCount,
                            PxiFile* files, LPCSTR subject, LPCSTR text, DWORD reserved1, DWORD flags,
                            DWORD reserved2);

// ---- VIM ----------------------------------------------------------------------------
// Status values the callers look at.
#define VIMSTS_SUCCESS 0
// These overlap the MAPI codes with other meanings: 11 is a bad password here but a missing
// attachment there. A status has to be read against the system that returned it.
#define VIMSTS_FAILURE 1
#define VIMSTS_BAD_PARAM 5
#define VIMSTS_INVALID_PASSWORD 11
#define VIMSTS_NAME_NOT_FOUND 14
#define VIMSTS_UNSUPPORTED 16
#define VIMSTS_INVALID_SESSION 18
#define VIMSTS_PASSWORD_REQUIRED 23
#define VIMSTS_AMBIGUOUS_NAME 261

// Capability selectors, 2-byte answers.
#define VIMSEL_PASSWORD_REQUIRED 68
#define VIMSEL_PATH_REQUIRED 69
#define VIMSEL_NAME_REQUIRED 54

// Message header selectors.
#define VIMSEL_PRIORITY 71
#define VIMSEL_RETURN_RECEIPT 79
#define VIMSEL_DELIVERY_REPORT 60
#define VIMSEL_SAVE_COPY 81
#define VIMSEL_SUBJECT 91

// Recipient classes and item classes.
#define VIMSEL_TO 97
// VIM's own class numbers: To is 97 and CC is 10, so the 1 and 2 used by MAPI and PXI must be
// translated first.
#define VIMSEL_CC 10
#define VIMSEL_NOTE_PART 62
#define VIMSEL_ATTACH 6

// Address-book items.
#define VIMSEL_NAME 53
#define VIMSEL_DISPLAY_NAME 22
#define VIMSEL_ENTRY_REF 76
#define VIMSEL_ENTRY_TYPE 14
// Above 255, so it needs at least a WORD; VimDescriptor's item field is a DWORD.
#define VIMSEL_TOTAL_ENTRIES 269

#pragma pack(push, 1)
// The texts are held inline, so each must fit its array with its terminator: at most 255
// characters for typeName and 1023 for name and address.
struct VimRecipient {
  WORD nameType;  // 26
  WORD reserved1;
  WORD addressType;  // 55
  WORD reserved2;
  char typeName[256];
  char name[1024];
  WORD nameAddressType;  // 63, 11 or 55 by mail system
  WORD reserved3;
  char address[1024];
};
#pragma pack(pop)
// Four WORDs take 8 bytes, so typeName starts at 8, name at 264, nameAddressType at 1288 and
// address at 1292; 1292 + 1024 = 2316. A changed field size stops the build here.
static_assert(sizeof(VimRecipient) == 2316);

// Declared after the packing ends, so the compiler may pad before each pointer.
struct VimItemDescriptor {
  DWORD size;  // a text item's length
  const char* text;
  DWORD reserved;
  const char* path;  // an attachment's file
};

// Describes one column of an enumeration's answer. With size 128, value 3 starts at byte 384, and
// the buffer must hold size times the number of values asked for.
struct VimDescriptor {
  DWORD item;
  DWORD size;    // bytes per value
  void* buffer;  // value k at k * size
};

using VimInitializeFn = DWORD();
using VimTerminateFn = DWORD();
using VimQueryCapabilityFn = DWORD(WORD selector, WORD size, void* value);
using VimGetDefaultSessionInfoFn = DWORD(WORD pathSize, LPSTR path, WORD nameSize, LPSTR name);
using VimOpenSessionFn = DWORD(LPCSTR path, LPCSTR name, LPCSTR password, DWORD version,
                               DWORD charset, DWORD* session);
using VimCloseSessionFn = DWORD(DWORD session);
using VimCreateMessageFn = DWORD(DWORD session, LPCSTR type, DWORD* message);
using VimSetMessageHeaderFn = DWORD(DWORD message, WORD selector, WORD size, const void* value);
using VimSetMessageRecipientFn = DWORD(DWORD message, WORD recipClass, const VimRecipient* recipient);
using VimSetMessageItemFn = DWORD(DWORD message, WORD itemClass, LPCSTR type, WORD flags, LPCSTR name,
                                  const VimItemDescriptor* item);
// Called for each recipient the system could not resolve.
using VimSendCallbackFn = DWORD(void* data, const VimRecipient* recipient);
using VimSendMessageFn = DWORD(DWORD message, void* data, win16::Proc<VimSendCallbackFn> callback);
using VimCloseMessageFn = DWORD(DWORD message);
using VimStatusTextFn = DWORD(DWORD session, DWORD status, WORD size, LPSTR text, WORD extendedSize,
                              LPSTR extended);
using VimEnumerateAddressBooksFn = DWORD(DWORD session, BYTE* position, WORD w0, WORD w1, WORD w2,
                                         const VimDescriptor* items, WORD* count, WORD* more);
using VimOpenAddressBookFn = DWORD(DWORD session, LPCSTR name, DWORD* book);
using VimCloseAddressBookFn = DWORD(DWORD book);
using VimEnumerateAddressBookEntriesFn = DWORD(DWORD book, uint64_t filter, WORD w0, WORD w1,
                                               BYTE* position, int32_t skip, WORD itemCount,
                                               const VimDescriptor* items, WORD* count, WORD w2,
                                               WORD w3, WORD w4, WORD w5, WORD* more);

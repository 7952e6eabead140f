// KGZUBRA1's globals, the runtime entries it bound at load, and the call
// discipline of its exports: arguments into the globals, a switch to the
// private stack, the worker, the switch back.
#pragma once

#include <kgzubra1.h>
#include <zubra/runtime.h>

namespace zubrafx {

constexpr UINT kStackSize = 13312;

// The runtime's entries, bound by module name and ordinal.
struct Runtime {
  HINSTANCE api = 0, core = 0, store = 0;
  win16::Proc<zubra::QrApiInitFn> apiInit;              // QRAPI 1
  win16::Proc<zubra::QrApiTermFn> apiTerm;              // QRAPI 3
  win16::Proc<zubra::QrItemAppendFn> itemAppend;        // QRSTORE 6
  win16::Proc<zubra::QrItemInfoFn> itemInfo;            // QRSTORE 62
  win16::Proc<zubra::QrNoteCopyFn> noteCopy;            // QRSTORE 154
  win16::Proc<zubra::QrGetTextFn> getText;              // QRSTORE 194
  win16::Proc<zubra::QrTextListCountFn> textListCount;  // QRSTORE 195
  win16::Proc<zubra::QrGetTextListEntryFn> textListEntry;  // QRSTORE 196
  win16::Proc<zubra::QrGetTimeFn> getTime;              // QRSTORE 197
  win16::Proc<zubra::QrGetNumberFn> getNumber;          // QRSTORE 198
  win16::Proc<zubra::QrGetLongFn> getLong;              // QRSTORE 199
  win16::Proc<zubra::QrSetNumberFn> setNumber;          // QRSTORE 202
  win16::Proc<zubra::QrCreateTextListFn> createTextList;   // QRSTORE 203
  win16::Proc<zubra::QrAppendTextListFn> appendTextList;   // QRSTORE 204
  win16::Proc<zubra::QrGetZoneFn> getZone;              // QRCORE 65
  win16::Proc<zubra::QrLockPoolFn> lockPool;            // QRCORE 80
  win16::Proc<zubra::QrUnlockPoolFn> unlockPool;        // QRCORE 81
  win16::Proc<zubra::QrTimeFn> timeFromFields;          // QRCORE 131
  win16::Proc<zubra::QrTimeFn> fieldsFromTime;          // QRCORE 132
  win16::Proc<zubra::QrTranslateFn> translate;          // QRCORE 310
  win16::Proc<zubra::QrErrorTextFn> errorText;          // QRCORE 614
};

// One set for every caller: a call must end before the next begins.
struct Globals {
  HINSTANCE LibInstance = 0;
  WORD dataSegment = 0;
  HLOCAL LocalStack = 0;
  BYTE* stackBlock = nullptr;  // LocalStack's bytes
  UINT StackStart = 0;
  UINT StackEnd = 0;
  Runtime runtime;

  WORD ihNote = 0;
  LPCSTR iFieldName = nullptr;
  WORD iId = 0;
  LONG iLong = 0;
  WORD iInt = 0;
  WORD iFlag = 0;
  double iNum = 0;
  void* iphNote = nullptr;
  void* iPtr1 = nullptr;
  void* iPtr2 = nullptr;
  void* iPtr3 = nullptr;
  void* iPtr4 = nullptr;
  void* iPtr5 = nullptr;
  void* iPtr6 = nullptr;
  void* iPtr7 = nullptr;
  void* iPtr8 = nullptr;
  WORD iRet = 0;
  const char* pEmptyString = "";
};

Globals& G();

// False once ZubraFriendlyTerm has freed the stack: the export must not run.
bool HasStack();
void EnterStack();
void LeaveStack();
// The field name of a string id, loaded into a 256-byte buffer at the top
// of the private stack; null for an id outside the library's table.
LPCSTR LoadFieldName(WORD id);
// The runtime's error text for a status, fetched and not used further.
void FetchErrorText(WORD status);

}  // namespace zubrafx

// The native functions behind the runtime's exports (module.cpp lists
// them by module and ordinal).
#pragma once

#include <zubra/runtime.h>

namespace zubra {

// QRAPI
WORD QrApiInit();
void QrApiTerm();

// QRSTORE
WORD QrItemAppend(WORD note, WORD flags, LPCSTR name, WORD nameLength, WORD type,
                  const void* value, DWORD length);
// Each call that passes a value pointer gets a new global memory block. The note owns it and
// CloseNote frees it, so callers lock and unlock it but leave the freeing alone. length includes
// the type word: an 8-byte number reports 10.
WORD QrItemInfo(WORD note, LPCSTR name, WORD nameLength, ZubraBlockId* item, WORD* type,
                ZubraBlockId* value, DWORD* length);
WORD QrNoteCopy(WORD note, void* copy);
WORD QrGetText(WORD note, LPCSTR name, LPSTR buffer, WORD size);
WORD QrTextListCount(WORD note, LPCSTR name);
// index counts from 0. A result of 0 can mean an unknown note, a missing item, an index past the
// end or an entry that is empty.
WORD QrGetTextListEntry(WORD note, LPCSTR name, WORD index, LPSTR buffer, WORD size);
WORD QrGetTime(WORD note, LPCSTR name, double* time);
WORD QrGetNumber(WORD note, LPCSTR name, double* number);
// There is no status to check: an unknown note, a missing item and an item of another type all
// come back as defaultValue.
DWORD QrGetLong(WORD note, LPCSTR name, DWORD defaultValue);
WORD QrSetNumber(WORD note, LPCSTR name, const double* number);
WORD QrCreateTextList(WORD note, LPCSTR name, LPCSTR text, WORD length);
WORD QrAppendTextList(WORD note, LPCSTR name, LPCSTR text, WORD length, WORD allowDuplicates);

// QRCORE
WORD QrInitTask(WORD reserved);
void QrTermTask();
void QrGetZone(SHORT* zone, SHORT* daylight);
void* QrLockPool(WORD pool);
void QrUnlockPool(WORD pool);
WORD QrTimeFromFields(ZubraTimeRecord* record);
WORD QrFieldsFromTime(ZubraTimeRecord* record);
void QrRegisterCode(WORD codeSegment);
WORD QrTranslate(WORD mode, LPCSTR text, WORD length, LPSTR out, WORD size);
WORD QrErrorText(WORD reserved, WORD status, LPSTR buffer, WORD size);
WORD QrNameSplit(const void* reserved1, const void* reserved2, LPCSTR fullName, void* parts,
                 WORD partsSize);

// QRSECURE
WORD QrUserName(WORD kind, LPSTR buffer, WORD reserved1, WORD reserved2);
WORD QrSecureCallback();
void QrSetCallback(FARPROC callback);

// LibMain of QRCORE: the runtime finds its directory through it.
void SetCoreInstance(HINSTANCE instance);

}  // namespace zubra

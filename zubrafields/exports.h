// KGZUBRA1's exports (module.cpp lists them by ordinal).
#pragma once

#include <kgzubra1.h>

// Declares the library's start and stop functions and the calls that read and write typed fields
// of a note. A name ending in 1 marks a call that takes a string-table id instead of a field name.
// Success is not reported uniformly: the string readers return 1 for a field that exists, while
// the type and list readers return the runtime's 0.
int KgzLibMain(HINSTANCE instance, WORD dataSegment, WORD heapSize, LPSTR cmdLine);
int KgzWep(int exitType);
WORD ZubraFriendlyInit();
WORD ZubraFriendlyTerm();
void NoteCopy(WORD note, void* block);

void SetZubraNumberField1(WORD note, WORD id, LONG value);
void SetZubraNumberField(WORD note, LPCSTR name, LONG value);
void SetZubraTimeField1(WORD note, WORD id, LONG seconds);
void SetZubraTimeField(WORD note, LPCSTR name, LONG seconds);
void SetZubraStringField1(WORD note, WORD id, LPCSTR text);
void SetZubraStringField(WORD note, LPCSTR name, LPCSTR text);
// The text must be writable: splitting puts a zero over the separator that ends an entry.
void SetZubraTextList1(WORD note, WORD id, LPSTR text, WORD allowDuplicates);
void SetZubraTextList(WORD note, LPCSTR name, LPSTR text, WORD allowDuplicates);
LONG GetZubraNumberField(WORD note, LPCSTR name);
WORD GetZubraStringField1(WORD note, WORD id, LPSTR buffer, WORD size);
WORD GetZubraStringField(WORD note, LPCSTR name, LPSTR buffer, WORD size);
WORD GetZubraTextList1(WORD note, WORD id, LPSTR buffer, WORD size);
WORD GetZubraTextList(WORD note, LPCSTR name, LPSTR buffer, WORD size);
WORD GetZubraFieldType(WORD note, LPCSTR name, WORD* type);
WORD GetZubraNumericValue(WORD note, LPCSTR name, double* number);
WORD SetZubraNumericValue(WORD note, LPCSTR name, const double* number);
// The year counts from 1900, so 95 means 1995.
WORD GetZubraDateTime(WORD note, LPCSTR name, WORD* second, WORD* minute, WORD* hour, WORD* day,
                      WORD* month, WORD* year, WORD* weekday);
WORD SetZubraDateTime(WORD note, LPCSTR name, WORD* second, WORD* minute, WORD* hour, WORD* day,
                      WORD* month, WORD* year, WORD* weekday);
// A block handed out through memory is unlocked and belongs to the caller, who must free it.
WORD GetZubraNumericList(WORD note, LPCSTR name, WORD* count, HGLOBAL* memory);
WORD SetZubraNumericlist(WORD note, LPCSTR name, const double* numbers, WORD count);
WORD ItemGetTextListEntries(WORD note, LPCSTR name);
WORD ItemGetTextListEntry(WORD note, LPCSTR name, WORD index, LPSTR buffer, WORD size);
WORD ItemCreateTextList(WORD note, LPCSTR name, LPCSTR text, WORD length);
WORD ItemAppendTextList(WORD note, LPCSTR name, LPCSTR text, WORD length, WORD allowDuplicates);
WORD GetZubraDateTimeList(WORD note, LPCSTR name, WORD* count, HGLOBAL* memory);
// Changes the caller's records: 1900 is added to each year, and weekday, zone and daylight are
// overwritten.
WORD SetZubraDateTimeList(WORD note, LPCSTR name, zubra::ZubraTimeRecord* records, WORD count);

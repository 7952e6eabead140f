// KGZUBRA1's exports as a host calls them: the signatures of its entries.
#pragma once

#include <win16.h>
#include <zubra/runtime.h>

namespace kgzubra1 {

using SetNumberField1Fn = void(WORD note, WORD id, LONG value);                // 1
using SetNumberFieldFn = void(WORD note, LPCSTR name, LONG value);             // 2
using SetTimeField1Fn = void(WORD note, WORD id, LONG seconds);                // 3
using SetTimeFieldFn = void(WORD note, LPCSTR name, LONG seconds);             // 4
using SetStringField1Fn = void(WORD note, WORD id, LPCSTR text);               // 5
using SetStringFieldFn = void(WORD note, LPCSTR name, LPCSTR text);            // 6
using SetTextList1Fn = void(WORD note, WORD id, LPSTR text, WORD allowDuplicates);     // 7
using SetTextListFn = void(WORD note, LPCSTR name, LPSTR text, WORD allowDuplicates);  // 8
using GetNumberFieldFn = LONG(WORD note, LPCSTR name);                          // 9
using GetStringField1Fn = WORD(WORD note, WORD id, LPSTR buffer, WORD size);    // 10
using GetStringFieldFn = WORD(WORD note, LPCSTR name, LPSTR buffer, WORD size); // 11
using GetTextList1Fn = WORD(WORD note, WORD id, LPSTR buffer, WORD size);       // 12
using GetTextListFn = WORD(WORD note, LPCSTR name, LPSTR buffer, WORD size);    // 13
using FriendlyInitFn = WORD();                                                  // 14
using FriendlyTermFn = WORD();                                                  // 15
using GetFieldTypeFn = WORD(WORD note, LPCSTR name, WORD* type);                // 16
using GetNumericValueFn = WORD(WORD note, LPCSTR name, double* number);         // 17
using SetNumericValueFn = WORD(WORD note, LPCSTR name, const double* number);   // 18
// Second, minute, hour, day of month, month (1-12), year - 1900, day of
// week (1 = Sunday).
using DateTimeFn = WORD(WORD note, LPCSTR name, WORD* second, WORD* minute, WORD* hour,
                        WORD* day, WORD* month, WORD* year, WORD* weekday);     // 19, 20
using GetListFn = WORD(WORD note, LPCSTR name, WORD* count, HGLOBAL* memory);   // 21, 28
using SetNumericListFn = WORD(WORD note, LPCSTR name, const double* numbers, WORD count);  // 22
using NoteCopyFn = void(WORD note, void* block);                                // 23
using TextListEntriesFn = WORD(WORD note, LPCSTR name);                         // 24
using TextListEntryFn = WORD(WORD note, LPCSTR name, WORD index, LPSTR buffer, WORD size);  // 25
using CreateTextListFn = WORD(WORD note, LPCSTR name, LPCSTR text, WORD length);           // 26
using AppendTextListFn = WORD(WORD note, LPCSTR name, LPCSTR text, WORD length,
                              WORD allowDuplicates);                                       // 27
using SetDateTimeListFn = WORD(WORD note, LPCSTR name, zubra::ZubraTimeRecord* records,
                               WORD count);                                                // 29

// The string table's field names: ids 1705 to 1724 (1707 and 1713 unused).
constexpr WORD kFirstNameId = 1705;
// Both ends are inclusive. LoadFieldName answers a null pointer for an id below 1705 or above this
// one, so 1704 and 1725 are refused while 1705 and 1724 are looked up. An id inside the range that
// has no string is not refused: it gives an empty name, and SetZubraStringField1 with 1707 writes
// a field whose name is empty. A name added past 1724 cannot be loaded until this bound is raised
// with it.
constexpr WORD kLastNameId = 1724;
// The separator's id lies inside the range of the field names, so the range check in LoadFieldName
// does not tell the two apart. LoadFieldName has a single buffer: a field name loaded first is
// overwritten if the separator is then loaded through it, so code that needs both at once has to
// copy the first. A renumbering must keep this id in step with the string table.
constexpr WORD kSeparatorId = 1717;

}  // namespace kgzubra1

// The typed field readers and writers: each export copies its arguments
// into the globals, switches to the private stack, runs its worker with
// the globals' values and switches back.
#include <cstring>
#include <ctime>

#include "exports.h"
#include "zubrafx.h"

using namespace zubrafx;
using zubra::ZubraTimeRecord;

namespace {

// Converts between plain C values and the typed items of a note, using the runtime's function
// table. On the write side most workers build a value and pass it to one append helper, while text
// lists go entry by entry to the runtime's own list calls. On the read side the item's presence or
// type is checked before anything is copied out. Exports that take an id differ from their by-name
// twins only in where the name comes from. The globals and the splitter position are shared, so
// each call overwrites what an earlier one left there.
constexpr UINT kConvertSize = 512;
constexpr UINT kEntrySize = 256;
constexpr UINT kSeparatorSize = 10;

// The runtime takes a 16-bit length. Without the cap a name of 65536 characters would wrap to
// length 0.
WORD NameLength(LPCSTR name) { return static_cast<WORD>(std::min<size_t>(std::strlen(name), 0xFFFF)); }

WORD AppendItem(WORD note, LPCSTR name, WORD type, const void* value, DWORD length) {
  return G().runtime.itemAppend(note, zubra::kSummaryItem, name, NameLength(name), type, value, length);
}

// ---- Workers ----------------------------------------------------------

void WorkSetString(WORD note, LPCSTR name, LPCSTR text) {
  Runtime& r = G().runtime;
  if (!text) text = G().pEmptyString;
  char converted[kConvertSize];
  // The count includes the terminator, so the zero is converted with the text and strlen can
  // measure the result. The item itself is stored without it.
  WORD length = static_cast<WORD>(std::min<size_t>(std::strlen(text) + 1, 0xFFFF));
  r.translate(0, text, length, converted, sizeof converted);
  AppendItem(note, name, zubra::kTypeText, converted, static_cast<DWORD>(std::strlen(converted)));
}

// A value of -1 passes through DWORD and is stored as 4294967295; a direct cast to double would
// have kept the sign.
void WorkSetNumber(WORD note, LPCSTR name, LONG value) {
  // The number is taken as unsigned.
  double number = static_cast<double>(static_cast<DWORD>(value));
  AppendItem(note, name, zubra::kTypeNumber, &number, sizeof number);
}

// Fills the zone and daylight fields, converts and appends a time item.
WORD AppendTime(WORD note, LPCSTR name, ZubraTimeRecord& record) {
  Runtime& r = G().runtime;
  // Zone and daylight must be in the record before the conversion, which turns local fields into
  // the stored value. If the fields do not convert, nothing is appended.
  r.getZone(&record.zone, &record.daylight);
  if (r.timeFromFields(&record) != 0) return 0;
  return AppendItem(note, name, zubra::kTypeTime, &record.value, sizeof record.value);
}

void WorkSetTime(WORD note, LPCSTR name, LONG seconds) {
  std::time_t t = seconds;
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return;
  ZubraTimeRecord record{};
  // The C library counts years from 1900 and months and weekdays from 0, while the record wants a
  // full year and counts from 1. January 1995 arrives as 95 and 0 and leaves as 1995 and 1.
  record.year = static_cast<SHORT>(tm.tm_year + 1900);
  record.month = static_cast<SHORT>(tm.tm_mon + 1);
  record.day = static_cast<SHORT>(tm.tm_mday);
  record.weekday = static_cast<SHORT>(tm.tm_wday + 1);
  record.hour = static_cast<SHORT>(tm.tm_hour);
  record.minute = static_cast<SHORT>(tm.tm_min);
  record.second = static_cast<SHORT>(tm.tm_sec);
  AppendTime(note, name, record);
}

WORD WorkSetDateTime(WORD note, LPCSTR name, WORD* second, WORD* minute, WORD* hour, WORD* day,
                     WORD* month, WORD* year, WORD* weekday) {
  // All seven parts are required; one null pointer means nothing is written to the note. Unlike
  // WorkSetTime, only the year is shifted here, since month and weekday are expected to count from
  // 1 already.
  if (!second || !minute || !hour || !day || !month || !year || !weekday) return 0;
  ZubraTimeRecord record{};
  record.year = static_cast<SHORT>(*year + 1900);
  record.month = static_cast<SHORT>(*month);
  record.day = static_cast<SHORT>(*day);
  record.weekday = static_cast<SHORT>(*weekday);
  record.hour = static_cast<SHORT>(*hour);
  record.minute = static_cast<SHORT>(*minute);
  record.second = static_cast<SHORT>(*second);
  return AppendTime(note, name, record);
}

// The splitter's position lives with the library's data for one call.
char* splitNext = nullptr;

// Works like strtok: pass the text once, then null for each further entry. The separators are a
// set of single characters, and runs of them are skipped, so "a,,b," with a comma yields a, then
// b, then null. The entries point into the caller's text.
char* NextEntry(char* start, const char* separators) {
  if (start) splitNext = start;
  if (!splitNext) return nullptr;
  while (*splitNext && std::strchr(separators, *splitNext)) ++splitNext;
  // Clearing the position makes a further call with null return null again instead of scanning old
  // text.
  if (!*splitNext) {
    splitNext = nullptr;
    return nullptr;
  }
  char* entry = splitNext;
  while (*splitNext && !std::strchr(separators, *splitNext)) ++splitNext;
  // Ends the entry in place and steps past the separator. At the end of the text the position
  // stays on the terminator, so the next call finds nothing.
  if (*splitNext) *splitNext++ = 0;
  return entry;
}

// Taking the array by reference keeps sizeof at 11, ten characters and the terminator; with a
// pointer parameter it would be the pointer's size. A missing or empty resource string falls back
// to a comma.
void LoadSeparator(char (&separator)[kSeparatorSize + 1]) {
  if (LoadString(G().LibInstance, kgzubra1::kSeparatorId, separator, sizeof separator) <= 0)
    std::strcpy(separator, ",");
}

WORD EntryLength(const char* entry) { return static_cast<WORD>(std::min<size_t>(std::strlen(entry), 0xFFFF)); }

void WorkSetTextList(WORD note, LPCSTR name, LPSTR text, WORD allowDuplicates) {
  Runtime& r = G().runtime;
  // Null or empty text still creates the field, as a list made from an empty string of length 0.
  if (!text || !*text) {
    if (WORD status = r.createTextList(note, name, G().pEmptyString, 0)) FetchErrorText(status);
    return;
  }
  char separator[kSeparatorSize + 1];
  LoadSeparator(separator);
  bool first = true;
  for (char* entry = NextEntry(text, separator); entry; entry = NextEntry(nullptr, separator)) {
    // The first entry creates the list and the others are appended to it, so allowDuplicates
    // matters only from the second entry on. An error has its text fetched, and the loop carries
    // on with the next entry.
    WORD status = first ? r.createTextList(note, name, entry, EntryLength(entry))
                        : r.appendTextList(note, name, entry, EntryLength(entry), allowDuplicates);
    if (status) FetchErrorText(status);
    first = false;
  }
  splitNext = nullptr;
}

WORD WorkGetString(WORD note, LPCSTR name, LPSTR buffer, WORD size) {
  Runtime& r = G().runtime;
  if (!buffer || size == 0) return 0;
  // With no outputs requested, this call only asks whether the item exists. The result 1 therefore
  // means the field was found, not that its text fitted the buffer.
  if (r.itemInfo(note, name, NameLength(name), nullptr, nullptr, nullptr, nullptr) != 0) return 0;
  r.getText(note, name, buffer, size);
  return 1;
}

WORD WorkGetTextList(WORD note, LPCSTR name, LPSTR buffer, WORD size) {
  Runtime& r = G().runtime;
  if (r.itemInfo(note, name, NameLength(name), nullptr, nullptr, nullptr, nullptr) != 0) return 0;
  // Without a buffer the call is a pure existence test, answered once the item has been found.
  if (!buffer || size == 0) return 1;
  WORD n = r.textListCount(note, name);
  char separator[kSeparatorSize + 1];
  LoadSeparator(separator);
  size_t sepLength = std::strlen(separator);
  buffer[0] = 0;
  size_t used = 0;
  for (WORD i = 0; i < n; ++i) {
    char entry[kEntrySize];
    WORD length = r.textListEntry(note, name, i, entry, sizeof entry);
    // Trusts the shorter of the reported length and the string's own, so an entry with a zero
    // inside is cut there.
    length = static_cast<WORD>(std::min<size_t>(length, std::strlen(entry)));
    // The strict comparison reserves a byte for the terminator. With size 10 and 5 bytes used, an
    // entry of 4 fits and one of 5 is left out whole, not truncated.
    if (used + length < size) {
      std::memcpy(buffer + used, entry, length);
      used += length;
      buffer[used] = 0;
    }
    // The separator goes between entries only; the last index gets none.
    if (used + sepLength < size && i + 1 < n) {
      std::memcpy(buffer + used, separator, sepLength);
      used += sepLength;
      buffer[used] = 0;
    }
  }
  return 1;
}

WORD WorkGetFieldType(WORD note, LPCSTR name, WORD* type) {
  WORD found = 0;
  // Hands back the runtime's status, so 0 means found here, the reverse of the string readers. If
  // the lookup fails without setting a type, the caller sees 0.
  WORD status = G().runtime.itemInfo(note, name, NameLength(name), nullptr, &found, nullptr, nullptr);
  if (type) *type = found;
  return status;
}

WORD WorkGetDateTime(WORD note, LPCSTR name, WORD* second, WORD* minute, WORD* hour, WORD* day,
                     WORD* month, WORD* year, WORD* weekday) {
  Runtime& r = G().runtime;
  ZubraTimeRecord record{};
  if (r.getTime(note, name, &record.value) != 0) return 0;
  r.getZone(&record.zone, &record.daylight);
  // The parts are written together or not at all. The result is still 1 in either case, because it
  // reports that the time item could be read.
  if (r.fieldsFromTime(&record) == 0 && second && minute && hour && day && month && year && weekday) {
    *second = static_cast<WORD>(record.second);
    *minute = static_cast<WORD>(record.minute);
    *hour = static_cast<WORD>(record.hour);
    *day = static_cast<WORD>(record.day);
    *month = static_cast<WORD>(record.month);
    *year = static_cast<WORD>(record.year - 1900);
    *weekday = static_cast<WORD>(record.weekday);
  }
  return 1;
}

// A list value: 16-bit count, 16-bit 0, then the 8-byte entries.
HGLOBAL NewList(WORD count, BYTE** bytes) {
  // Zeroed memory already supplies the second header word, so only the count is written below, low
  // byte first. Widening to DWORD keeps the size whole: 65535 entries need 524284 bytes. On
  // success the block is returned locked, and AppendList relies on that.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD{count} * 8 + 4);
  *bytes = memory ? static_cast<BYTE*>(GlobalLock(memory)) : nullptr;
  if (memory && !*bytes) {
    GlobalFree(memory);
    return 0;
  }
  if (*bytes) {
    (*bytes)[0] = static_cast<BYTE>(count);
    (*bytes)[1] = static_cast<BYTE>(count >> 8);
  }
  return memory;
}

WORD AppendList(WORD note, LPCSTR name, WORD type, HGLOBAL memory, WORD count) {
  WORD status = AppendItem(note, name, type, GlobalLock(memory), DWORD{count} * 8 + 4);
  // Two unlocks match two locks: the one NewList left in place and the one taken for the append
  // above. Only then is the block freed, whether or not the append worked.
  GlobalUnlock(memory);
  GlobalUnlock(memory);
  GlobalFree(memory);
  return status;
}

WORD WorkSetNumericList(WORD note, LPCSTR name, const double* numbers, WORD count) {
  // A null pointer is accepted with a count of 0, which stores an empty list; with any other count
  // it is refused.
  if (!numbers && count) return 1;
  BYTE* list = nullptr;
  HGLOBAL memory = NewList(count, &list);
  if (!memory) return 1;
  if (count) std::memcpy(list + 4, numbers, DWORD{count} * 8);
  return AppendList(note, name, zubra::kTypeNumberList, memory, count);
}

WORD WorkSetDateTimeList(WORD note, LPCSTR name, ZubraTimeRecord* records, WORD count) {
  Runtime& r = G().runtime;
  if (!records && count) return 1;
  BYTE* list = nullptr;
  HGLOBAL memory = NewList(count, &list);
  if (!memory) return 1;
  for (WORD i = 0; i < count; ++i) {
    ZubraTimeRecord& record = records[i];
    // The conversion works on the caller's own records, so the shifted year and the zone fields
    // remain there after the call. Passing the same array again would add 1900 a second time.
    record.year = static_cast<SHORT>(record.year + 1900);
    record.weekday = 0;
    record.zone = 0;
    record.daylight = 0;
    r.getZone(&record.zone, &record.daylight);
    r.timeFromFields(&record);
    std::memcpy(list + 4 + DWORD{i} * 8, &record.value, 8);
  }
  return AppendList(note, name, zubra::kTypeTimeList, memory, count);
}

WORD WorkGetList(WORD note, LPCSTR name, WORD* count, HGLOBAL* handle, bool times) {
  Runtime& r = G().runtime;
  WORD type = 0;
  zubra::ZubraBlockId value{};
  DWORD length = 0;
  if (WORD status = r.itemInfo(note, name, NameLength(name), nullptr, &type, &value, &length)) return status;
  // The item must be of exactly the list type asked for; a single number or time is refused with
  // 1, as is a value without a pool block.
  if (type != (times ? zubra::kTypeTimeList : zubra::kTypeNumberList) || value.pool == 0) return 1;
  auto* pool = static_cast<BYTE*>(r.lockPool(value.pool));
  if (!pool) return 1;
  // The list header starts two bytes into the value. Those 2 bytes and the 4-byte header make up
  // the 6 in the length check below, so a list of 3 entries needs at least 30 bytes.
  const BYTE* p = pool + value.offset + 2;
  WORD n = static_cast<WORD>(p[0] | p[1] << 8);
  WORD ranges = static_cast<WORD>(p[2] | p[3] << 8);
  WORD result = 1;
  // A list with ranges, or one shorter than its count says, is not copied.
  if (ranges == 0 && length >= 6 + DWORD{n} * 8 && count && handle) {
    // Numbers keep their 8 bytes, but each stored time expands into a full record, so the output
    // can be much larger than the item.
    DWORD entrySize = times ? sizeof(ZubraTimeRecord) : 8;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD{n} * entrySize);
    auto* out = memory ? static_cast<BYTE*>(GlobalLock(memory)) : nullptr;
    if (out) {
      for (WORD i = 0; i < n; ++i) {
        const BYTE* entry = p + 4 + DWORD{i} * 8;
        if (!times) {
          std::memcpy(out + DWORD{i} * 8, entry, 8);
          continue;
        }
        ZubraTimeRecord record{};
        std::memcpy(&record.value, entry, 8);
        r.getZone(&record.zone, &record.daylight);
        if (r.fieldsFromTime(&record) == 0) {
          // A part the runtime reports as -1 is absent and becomes 0. An absent weekday becomes 1
          // instead, the lowest value of a count that starts at 1, and a year of 1995 is returned
          // as 95.
          for (SHORT* f : {&record.hundredths, &record.second, &record.minute, &record.hour,
                           &record.day, &record.month})
            if (*f == -1) *f = 0;
          record.year = static_cast<SHORT>(record.year == -1 ? 0 : record.year - 1900);
          if (record.weekday == -1) record.weekday = 1;
        }
        std::memcpy(out + DWORD{i} * entrySize, &record, sizeof record);
      }
      // From here the block belongs to the caller, unlocked. Count and handle are set only on this
      // path, so a refused list leaves both as they were.
      GlobalUnlock(memory);
      *count = n;
      *handle = memory;
      result = 0;
    } else if (memory) {
      GlobalFree(memory);
    }
  }
  // Reached on every path once the pool is locked; the earlier returns all happen before the lock
  // or after it failed.
  r.unlockPool(value.pool);
  return result;
}

// Runs a worker on the private stack; nothing runs once the stack is gone.
template <class Worker>
void OnStack(Worker worker) {
  if (!HasStack()) return;
  EnterStack();
  worker();
  LeaveStack();
}

template <class Worker>
WORD OnStackWord(Worker worker) {
  if (!HasStack()) return 0;
  EnterStack();
  // The result is stored in the globals before the switch back and read from there afterwards, so
  // it does not depend on anything left on the private stack.
  G().iRet = worker();
  LeaveStack();
  return G().iRet;
}

// The ...1 exports: the name from the string table, loaded on the stack;
// an id outside the table runs nothing.
template <class Worker>
void OnStackById(WORD id, Worker worker) {
  if (!HasStack()) return;
  G().iId = id;
  EnterStack();
  if (LPCSTR name = LoadFieldName(G().iId)) worker(name);
  LeaveStack();
}

template <class Worker>
WORD OnStackWordById(WORD id, Worker worker) {
  if (!HasStack()) return 0;
  G().iId = id;
  EnterStack();
  LPCSTR name = LoadFieldName(G().iId);
  // An id without a name gives 0 and the worker is not run; the stack is still left in the normal
  // way.
  G().iRet = name ? worker(name) : 0;
  LeaveStack();
  return G().iRet;
}

}  // namespace

// ---- Writers -------------------------------------------------------------

void SetZubraNumberField1(WORD note, WORD id, LONG value) {
  Globals& g = G();
  g.ihNote = note, g.iLong = value;
  OnStackById(id, [&](LPCSTR name) { WorkSetNumber(g.ihNote, name, g.iLong); });
}

void SetZubraNumberField(WORD note, LPCSTR name, LONG value) {
  Globals& g = G();
  g.ihNote = note, g.iFieldName = name, g.iLong = value;
  OnStack([&] { WorkSetNumber(g.ihNote, g.iFieldName, g.iLong); });
}

void SetZubraTimeField1(WORD note, WORD id, LONG seconds) {
  Globals& g = G();
  g.ihNote = note, g.iLong = seconds;
  OnStackById(id, [&](LPCSTR name) { WorkSetTime(g.ihNote, name, g.iLong); });
}

void SetZubraTimeField(WORD note, LPCSTR name, LONG seconds) {
  Globals& g = G();
  g.ihNote = note, g.iFieldName = name, g.iLong = seconds;
  OnStack([&] { WorkSetTime(g.ihNote, g.iFieldName, g.iLong); });
}

void SetZubraStringField1(WORD note, WORD id, LPCSTR text) {
  Globals& g = G();
  // The pointer slots are untyped and not const, so constness is cast away here and put back when
  // the worker is called. WorkSetString only reads the text.
  g.ihNote = note, g.iPtr1 = const_cast<char*>(text);
  OnStackById(id, [&](LPCSTR name) { WorkSetString(g.ihNote, name, static_cast<LPCSTR>(g.iPtr1)); });
}

void SetZubraStringField(WORD note, LPCSTR name, LPCSTR text) {
  Globals& g = G();
  g.ihNote = note, g.iFieldName = name, g.iPtr1 = const_cast<char*>(text);
  OnStack([&] { WorkSetString(g.ihNote, g.iFieldName, static_cast<LPCSTR>(g.iPtr1)); });
}

void SetZubraTextList1(WORD note, WORD id, LPSTR text, WORD allowDuplicates) {
  Globals& g = G();
  g.ihNote = note, g.iPtr1 = text, g.iFlag = allowDuplicates;
  OnStackById(id, [&](LPCSTR name) { WorkSetTextList(g.ihNote, name, static_cast<LPSTR>(g.iPtr1), g.iFlag); });
}

void SetZubraTextList(WORD note, LPCSTR name, LPSTR text, WORD allowDuplicates) {
  Globals& g = G();
  g.ihNote = note, g.iFieldName = name, g.iPtr1 = text, g.iFlag = allowDuplicates;
  OnStack([&] { WorkSetTextList(g.ihNote, g.iFieldName, static_cast<LPSTR>(g.iPtr1), g.iFlag); });
}

WORD SetZubraDateTime(WORD note, LPCSTR name, WORD* second, WORD* minute, WORD* hour, WORD* day,
                      WORD* month, WORD* year, WORD* weekday) {
  Globals& g = G();
  g.ihNote = note, g.iFieldName = name;
  // The slots follow the parameter order, from second to weekday, and must match the casts below.
  // All of them are WORD pointers, so the compiler would not notice two that were swapped.
  g.iPtr1 = second, g.iPtr2 = minute, g.iPtr3 = hour, g.iPtr4 = day;
  g.iPtr5 = month, g.iPtr6 = year, g.iPtr7 = weekday;
  return OnStackWord([&] {
    return WorkSetDateTime(g.ihNote, g.iFieldName, static_cast<WORD*>(g.iPtr1), static_cast<WORD*>(g.iPtr2),
                           static_cast<WORD*>(g.iPtr3), static_cast<WORD*>(g.iPtr4),
                           static_cast<WORD*>(g.iPtr5), static_cast<WORD*>(g.iPtr6),
                           static_cast<WORD*>(g.iPtr7));
  });
}

WORD SetZubraNumericValue(WORD note, LPCSTR name, const double* number) {
  Globals& g = G();
  // Tested before the dereference and before any global changes. The runtime is then given the
  // address of the global copy, not the caller's number.
  if (!number) return 0;
  g.ihNote = note, g.iFieldName = name, g.iNum = *number;
  return OnStackWord([&] { return g.runtime.setNumber(g.ihNote, g.iFieldName, &g.iNum); });
}

WORD SetZubraNumericlist(WORD note, LPCSTR name, const double* numbers, WORD count) {
  Globals& g = G();
  g.ihNote = note, g.iFieldName = name, g.iPtr1 = const_cast<double*>(numbers), g.iInt = count;
  return OnStackWord([&] {
    return WorkSetNumericList(g.ihNote, g.iFieldName, static_cast<const double*>(g.iPtr1), g.iInt);
  });
}

WORD SetZubraDateTimeList(WORD note, LPCSTR name, ZubraTimeRecord* records, WORD count) {
  Globals& g = G();
  g.ihNote = note, g.iFieldName = name, g.iPtr1 = records, g.iInt = count;
  return OnStackWord([&] {
    return WorkSetDateTimeList(g.ihNote, g.iFieldName, static_cast<ZubraTimeRecord*>(g.iPtr1), g.iInt);
  });
}

WORD ItemCreateTextList(WORD note, LPCSTR name, LPCSTR text, WORD length) {
  Globals& g = G();
  g.ihNote = note, g.iFieldName = name, g.iPtr1 = const_cast<char*>(text), g.iInt = length;
  return OnStackWord([&] {
    return g.runtime.createTextList(g.ihNote, g.iFieldName, static_cast<LPCSTR>(g.iPtr1), g.iInt);
  });
}

WORD ItemAppendTextList(WORD note, LPCSTR name, LPCSTR text, WORD length, WORD allowDuplicates) {
  Globals& g = G();
  g.ihNote = note, g.iFieldName = name, g.iPtr1 = const_cast<char*>(text), g.iInt = length;
  g.iFlag = allowDuplicates;
  return OnStackWord([&] {
    return g.runtime.appendTextList(g.ihNote, g.iFieldName, static_cast<LPCSTR>(g.iPtr1), g.iInt, g.iFlag);
  });
}

// ---- Readers -------------------------------------------------------------

LONG GetZubraNumberField(WORD note, LPCSTR name) {
  Globals& g = G();
  // Written out rather than using OnStackWord, because that helper returns a WORD and would cut a
  // LONG to 16 bits. The result is 0 when there is no stack, the same as the default passed to
  // getLong.
  if (!HasStack()) return 0;
  g.ihNote = note, g.iFieldName = name;
  EnterStack();
  g.iLong = static_cast<LONG>(g.runtime.getLong(g.ihNote, g.iFieldName, 0));
  LeaveStack();
  return g.iLong;
}

WORD GetZubraStringField1(WORD note, WORD id, LPSTR buffer, WORD size) {
  Globals& g = G();
  g.ihNote = note, g.iPtr1 = buffer, g.iInt = size;
  return OnStackWordById(id, [&](LPCSTR name) {
    return WorkGetString(g.ihNote, name, static_cast<LPSTR>(g.iPtr1), g.iInt);
  });
}

WORD GetZubraStringField(WORD note, LPCSTR name, LPSTR buffer, WORD size) {
  Globals& g = G();
  g.ihNote = note, g.iFieldName = name, g.iPtr1 = buffer, g.iInt = size;
  return OnStackWord([&] { return WorkGetString(g.ihNote, g.iFieldName, static_cast<LPSTR>(g.iPtr1), g.iInt); });
}

WORD GetZubraTextList1(WORD note, WORD id, LPSTR buffer, WORD size) {
  Globals& g = G();
  g.ihNote = note, g.iPtr1 = buffer, g.iInt = size;
  return OnStackWordById(id, [&](LPCSTR name) {
    return WorkGetTextList(g.ihNote, name, static_cast<LPSTR>(g.iPtr1), g.iInt);
  });
}

WORD GetZubraTextList(WORD note, LPCSTR name, LPSTR buffer, WORD size) {
  Globals& g = G();
  g.ihNote = note, g.iFieldName = name, g.iPtr1 = buffer, g.iInt = size;
  return OnStackWord([&] { return WorkGetTextList(g.ihNote, g.iFieldName, static_cast<LPSTR>(g.iPtr1), g.iInt); });
}

WORD GetZubraFieldType(WORD note, LPCSTR name, WORD* type) {
  Globals& g = G();
  g.ihNote = note, g.iFieldName = name, g.iPtr1 = type;
  return OnStackWord([&] { return WorkGetFieldType(g.ihNote, g.iFieldName, static_cast<WORD*>(g.iPtr1)); });
}

WORD GetZubraNumericValue(WORD note, LPCSTR name, double* number) {
  Globals& g = G();
  if (!number) return 0;
  // Seeds the global with the caller's value, so a read that leaves its output alone gives that
  // value back unchanged.
  g.ihNote = note, g.iFieldName = name, g.iNum = *number;
  // Turns the runtime's status round: its 0 for success becomes 1, and any error becomes 0.
  WORD result = OnStackWord([&] { return g.runtime.getNumber(g.ihNote, g.iFieldName, &g.iNum) == 0 ? 1 : 0; });
  if (HasStack()) *number = g.iNum;
  return result;
}

WORD GetZubraDateTime(WORD note, LPCSTR name, WORD* second, WORD* minute, WORD* hour, WORD* day,
                      WORD* month, WORD* year, WORD* weekday) {
  Globals& g = G();
  g.ihNote = note, g.iFieldName = name;
  g.iPtr1 = second, g.iPtr2 = minute, g.iPtr3 = hour, g.iPtr4 = day;
  g.iPtr5 = month, g.iPtr6 = year, g.iPtr7 = weekday;
  return OnStackWord([&] {
    return WorkGetDateTime(g.ihNote, g.iFieldName, static_cast<WORD*>(g.iPtr1), static_cast<WORD*>(g.iPtr2),
                           static_cast<WORD*>(g.iPtr3), static_cast<WORD*>(g.iPtr4),
                           static_cast<WORD*>(g.iPtr5), static_cast<WORD*>(g.iPtr6),
                           static_cast<WORD*>(g.iPtr7));
  });
}

WORD GetZubraNumericList(WORD note, LPCSTR name, WORD* count, HGLOBAL* memory) {
  Globals& g = G();
  g.ihNote = note, g.iFieldName = name, g.iPtr1 = count, g.iPtr2 = memory;
  // The final argument picks the list kind: false accepts only number lists and copies plain
  // doubles, while the date version passes true and gets time records.
  return OnStackWord([&] {
    return WorkGetList(g.ihNote, g.iFieldName, static_cast<WORD*>(g.iPtr1), static_cast<HGLOBAL*>(g.iPtr2), false);
  });
}

WORD GetZubraDateTimeList(WORD note, LPCSTR name, WORD* count, HGLOBAL* memory) {
  Globals& g = G();
  g.ihNote = note, g.iFieldName = name, g.iPtr1 = count, g.iPtr2 = memory;
  return OnStackWord([&] {
    return WorkGetList(g.ihNote, g.iFieldName, static_cast<WORD*>(g.iPtr1), static_cast<HGLOBAL*>(g.iPtr2), true);
  });
}

WORD ItemGetTextListEntries(WORD note, LPCSTR name) {
  Globals& g = G();
  g.ihNote = note, g.iFieldName = name;
  // A count of 0 is also what comes back when the private stack is gone, so 0 alone does not prove
  // that the list is empty.
  return OnStackWord([&] { return g.runtime.textListCount(g.ihNote, g.iFieldName); });
}

WORD ItemGetTextListEntry(WORD note, LPCSTR name, WORD index, LPSTR buffer, WORD size) {
  Globals& g = G();
  // The index borrows the flag slot, because iInt already carries the buffer size. It is passed on
  // unchanged, counting from 0 as WorkGetTextList does.
  g.ihNote = note, g.iFieldName = name, g.iFlag = index, g.iPtr1 = buffer, g.iInt = size;
  return OnStackWord([&] {
    return g.runtime.textListEntry(g.ihNote, g.iFieldName, g.iFlag, static_cast<LPSTR>(g.iPtr1), g.iInt);
  });
}

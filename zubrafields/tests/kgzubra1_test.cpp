// KGZUBRA1 loaded as a host loads it, writing into and reading from a note
// of the Zubra runtime stand-in; what it wrote is read back with SQL.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <kgzubra1.h>
#include <win16.h>
#include <win16/faults.h>
#include <win16/module.h>
#include <zubra_install.h>

namespace {

using zubra::testing::NewestItem;
using zubra::testing::ReadItems;
using zubra::testing::TextListEntries;

// Each test gets a session with the runtime installed, one note, and the library loaded and
// started. Entries are called through GetProcAddress, and results are checked in the stored items
// as well as through the library's own getters.
class Kgzubra1Test : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    // Central European time with its summer rule, spelled out so that the expected hours do not
    // depend on the machine's zone. The C library takes it up at tzset.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    // Has to come before the library is loaded: KgzLibMain binds the runtime's modules and refuses
    // the load when one is missing.
    note = zubra::testing::InstallZubra(session);
    ASSERT_NE(note, 0);
    path = session.InstallModule("KGZUBRA1.DLL", "C:\\KINOGLYF");
    library = LoadLibrary(path.c_str());
    ASSERT_GT(library, 32);
    ASSERT_EQ(Entry<kgzubra1::FriendlyInitFn>("ZubraFriendlyInit")(), 1);
  }
  // The failure hook would otherwise outlive a test that stops before clearing it, and fail
  // allocations in the next one.
  void TearDown() override { win16::faults::SetGlobalAllocFailure(nullptr); }

  template <class Sig>
  win16::Proc<Sig> Entry(const char* name) {
    auto entry = win16::Proc<Sig>(GetProcAddress(library, name));
    // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void. A
    // missing entry is reported here by name.
    EXPECT_TRUE(entry) << name;
    return entry;
  }

  // Kept so that a test can free the library and load the same module again.
  std::string path;
  HINSTANCE library = 0;
  WORD note = 0;
};

TEST_F(Kgzubra1Test, ExportsEveryEntryByOrdinalUnderItsUpperCaseName) {
  const char* names[] = {"SETZUBRANUMBERFIELD1", "SETZUBRANUMBERFIELD", "SETZUBRATIMEFIELD1",
                         "SETZUBRATIMEFIELD", "SETZUBRASTRINGFIELD1", "SETZUBRASTRINGFIELD",
                         "SETZUBRATEXTLIST1", "SETZUBRATEXTLIST", "GETZUBRANUMBERFIELD",
                         "GETZUBRASTRINGFIELD1", "GETZUBRASTRINGFIELD", "GETZUBRATEXTLIST1",
                         "GETZUBRATEXTLIST", "ZUBRAFRIENDLYINIT", "ZUBRAFRIENDLYTERM",
                         "GETZUBRAFIELDTYPE", "GETZUBRANUMERICVALUE", "SETZUBRANUMERICVALUE",
                         "GETZUBRADATETIME", "SETZUBRADATETIME", "GETZUBRANUMERICLIST",
                         "SETZUBRANUMERICLIST", "NOTECOPY", "ITEMGETTEXTLISTENTRIES",
                         "ITEMGETTEXTLISTENTRY", "ITEMCREATETEXTLIST", "ITEMAPPENDTEXTLIST",
                         "GETZUBRADATETIMELIST", "SETZUBRADATETIMELIST", "WEP", "LIBMAIN"};
  const auto* def = win16::kernel::ModuleDefOf(library);
  ASSERT_TRUE(def);
  ASSERT_EQ(def->exportCount, 31u);
  for (WORD i = 0; i < 31; ++i) {
    EXPECT_EQ(def->exports[i].ordinal, i + 1);
    EXPECT_STREQ(def->exports[i].name, names[i]);
  }
  // The lookup ignores case, so the odd lower-case l in the function's name makes no difference to
  // a host.
  EXPECT_EQ(GetProcAddress(library, "SetZubraNumericlist"), GetProcAddress(library, MAKEINTRESOURCE(22)));
}

TEST_F(Kgzubra1Test, EveryCallRunsOnThePrivateStackAndSwitchesBack) {
  DWORD before = win16::kernel::GetStackSwitchLog().switches;
  Entry<kgzubra1::SetNumberFieldFn>("SetZubraNumberField")(note, "SizeInK", 3);
  win16::kernel::StackSwitchLog log = win16::kernel::GetStackSwitchLog();
  // One call makes exactly one switch, and a depth of 0 afterwards shows that it was undone.
  EXPECT_EQ(log.switches, before + 1);
  EXPECT_EQ(log.depth, 0);
  EXPECT_EQ(log.segment, library);
  // The block is 13312 bytes and the stack starts at its last word: 13312 - 2 = 13310 above the
  // limit.
  EXPECT_EQ(log.pointer, log.limit + 13310);
}

TEST_F(Kgzubra1Test, StringFieldsAreConvertedToTheRuntimesCharacterSet) {
  auto set = Entry<kgzubra1::SetStringFieldFn>("SetZubraStringField");
  set(note, "MovieAuthor", "Ok\xE4nt");
  set(note, "Subject", nullptr);
  // Two rows for two calls: a null text is stored as an empty item, not skipped.
  auto rows = ReadItems(note);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].type, zubra::kTypeText);
  EXPECT_EQ(rows[0].flags, zubra::kSummaryItem);
  // The host's single byte E4 becomes the two bytes C3 A4 in the store, and the getter below turns
  // them back.
  EXPECT_EQ(rows[0].bytes, "Ok\xC3\xA4nt");
  EXPECT_EQ(rows[1].name, "Subject");
  EXPECT_EQ(rows[1].bytes, "");
  char text[32] = "untouched";
  auto get = Entry<kgzubra1::GetStringFieldFn>("GetZubraStringField");
  EXPECT_EQ(get(note, "MovieAuthor", text, sizeof text), 1);
  EXPECT_STREQ(text, "Ok\xE4nt");
  std::strcpy(text, "untouched");
  // The buffer is refilled first, so that a getter which cleared it for a missing field would be
  // noticed.
  EXPECT_EQ(get(note, "Missing", text, sizeof text), 0);
  EXPECT_STREQ(text, "untouched");
}

TEST_F(Kgzubra1Test, ALongTextIsCutAtACharacterBoundary) {
  std::string text(300, '\xE4');  // 600 bytes in UTF-8
  Entry<kgzubra1::SetStringFieldFn>("SetZubraStringField")(note, "Subject", text.c_str());
  std::string stored = NewestItem(note, "Subject").bytes;
  // 510 bytes are 255 whole characters of two bytes each. An odd length would end in half a
  // character, which the next check on the last two bytes would also show.
  EXPECT_EQ(stored.size(), 510u);
  EXPECT_EQ(stored.substr(508), "\xC3\xA4");
}

TEST_F(Kgzubra1Test, NumbersAreTakenAsUnsigned) {
  auto set = Entry<kgzubra1::SetNumberFieldFn>("SetZubraNumberField");
  set(note, "SizeInCharacters", -1);
  set(note, "SizeInK", 1234);
  // The LONG -1 has all 32 bits set, which read as unsigned is 4294967295; a signed conversion
  // would store -1.
  EXPECT_EQ(NewestItem(note, "SizeInCharacters").real, 4294967295.0);
  EXPECT_EQ(NewestItem(note, "SizeInK").type, zubra::kTypeNumber);
  EXPECT_EQ(Entry<kgzubra1::GetNumberFieldFn>("GetZubraNumberField")(note, "SizeInK"), 1234);
  EXPECT_EQ(Entry<kgzubra1::GetNumberFieldFn>("GetZubraNumberField")(note, "Missing"), 0);
  double value = 0;
  // This getter answers 1 for success, while SetZubraNumericValue and GetZubraFieldType answer 0,
  // so a caller cannot test them all alike.
  EXPECT_EQ(Entry<kgzubra1::GetNumericValueFn>("GetZubraNumericValue")(note, "SizeInK", &value), 1);
  EXPECT_EQ(value, 1234);
  double replaced = 2.5;
  EXPECT_EQ(Entry<kgzubra1::SetNumericValueFn>("SetZubraNumericValue")(note, "SizeInK", &replaced), 0);
  EXPECT_EQ(NewestItem(note, "SizeInK").real, 2.5);
  // Still two items after three writes: the second write to SizeInK replaced the first instead of
  // adding another.
  EXPECT_EQ(ReadItems(note).size(), 2u);
  WORD type = 0xFFFF;
  EXPECT_EQ(Entry<kgzubra1::GetFieldTypeFn>("GetZubraFieldType")(note, "SizeInK", &type), 0);
  EXPECT_EQ(type, zubra::kTypeNumber);
  EXPECT_NE(Entry<kgzubra1::GetFieldTypeFn>("GetZubraFieldType")(note, "Missing", &type), 0);
}

TEST_F(Kgzubra1Test, NameIdsComeFromTheStringTable) {
  Entry<kgzubra1::SetNumberField1Fn>("SetZubraNumberField1")(note, 1714, 7);
  Entry<kgzubra1::SetStringField1Fn>("SetZubraStringField1")(note, 1711, "om film");
  // 1707 is within the range but has no string, so the item is written under an empty name; it is
  // the third row below.
  Entry<kgzubra1::SetStringField1Fn>("SetZubraStringField1")(note, 1707, "utan namn");
  // Ids outside the table are refused.
  Entry<kgzubra1::SetStringField1Fn>("SetZubraStringField1")(note, 1704, "x");
  // 1704 and 1725 are the nearest ids outside the two bounds, so an off-by-one in either
  // comparison would add a row.
  Entry<kgzubra1::SetNumberField1Fn>("SetZubraNumberField1")(note, 1725, 1);
  auto rows = ReadItems(note);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, "SizeInK");
  EXPECT_EQ(rows[1].name, "Subject");
  EXPECT_EQ(rows[2].name, "");
  char text[16] = "untouched";
  EXPECT_EQ(Entry<kgzubra1::GetStringField1Fn>("GetZubraStringField1")(note, 1711, text, sizeof text), 1);
  EXPECT_STREQ(text, "om film");
  // A refused id reads as a missing field does: the answer is 0.
  EXPECT_EQ(Entry<kgzubra1::GetStringField1Fn>("GetZubraStringField1")(note, 1800, text, sizeof text), 0);
  EXPECT_EQ(Entry<kgzubra1::GetTextList1Fn>("GetZubraTextList1")(note, 1700, text, sizeof text), 0);
}

TEST_F(Kgzubra1Test, TextListsSplitAtTheSeparator) {
  struct Case {
    const char* text;
    std::vector<std::string> entries;
    // False where the text holds separators only. An empty text differs: it is written, as a list
    // with one empty entry.
    bool written;
  } cases[] = {
      {"a,,b", {"a", "b"}, true},
      {",a,", {"a"}, true},
      {"", {""}, true},
      {",", {}, false},
  };
  auto set = Entry<kgzubra1::SetTextListFn>("SetZubraTextList");
  for (const Case& c : cases) {
    // Each case has a field name of its own, so NewestItem cannot pick up the list of an earlier
    // case.
    std::string name = std::string("List") + c.text;
    // The entry takes a writable LPSTR, so it gets a copy and not the literal.
    std::string text = c.text;
    size_t before = ReadItems(note).size();
    set(note, name.c_str(), text.data(), 1);
    EXPECT_EQ(ReadItems(note).size(), before + (c.written ? 1 : 0)) << c.text;
    if (c.written) {
      auto row = NewestItem(note, name);
      EXPECT_EQ(row.type, zubra::kTypeTextList);
      EXPECT_EQ(TextListEntries(row), c.entries) << c.text;
    }
  }
  // Duplicates are dropped unless allowed.
  std::string dup = "x,x";
  set(note, "Dup", dup.data(), 0);
  // The last argument, 0 here and 1 in the cases above, is what drops the second x.
  EXPECT_EQ(TextListEntries(NewestItem(note, "Dup")), (std::vector<std::string>{"x"}));
}

TEST_F(Kgzubra1Test, TextListsJoinWithinTheBuffer) {
  auto create = Entry<kgzubra1::CreateTextListFn>("ItemCreateTextList");
  auto append = Entry<kgzubra1::AppendTextListFn>("ItemAppendTextList");
  EXPECT_EQ(create(note, "Categories", "abcd", 4), 0);
  EXPECT_EQ(append(note, "Categories", "efghij", 6, 1), 0);
  EXPECT_EQ(Entry<kgzubra1::TextListEntriesFn>("ItemGetTextListEntries")(note, "Categories"), 2);
  char entry[16];
  // Indexes count from 0, so 1 is the second entry. The result is the text's length without the
  // terminating zero.
  EXPECT_EQ(Entry<kgzubra1::TextListEntryFn>("ItemGetTextListEntry")(note, "Categories", 1, entry, sizeof entry), 6);
  EXPECT_STREQ(entry, "efghij");
  auto get = Entry<kgzubra1::GetTextListFn>("GetZubraTextList");
  char small[10];
  EXPECT_EQ(get(note, "Categories", small, sizeof small), 1);
  // The whole list needs 11 characters and a zero, 12 bytes. In 10 bytes the second entry does not
  // fit and is left out whole, but the separator after the first stays, and the answer is still 1.
  EXPECT_STREQ(small, "abcd,");
  char big[32];
  EXPECT_EQ(get(note, "Categories", big, sizeof big), 1);
  EXPECT_STREQ(big, "abcd,efghij");
  EXPECT_EQ(get(note, "Missing", big, sizeof big), 0);
}

TEST_F(Kgzubra1Test, DateTimesKeepYearsSince1900BothWays) {
  auto set = Entry<kgzubra1::DateTimeFn>("SetZubraDateTime");
  auto get = Entry<kgzubra1::DateTimeFn>("GetZubraDateTime");
  struct Case {
    WORD year;  // since 1900
    double utc;
  } cases[] = {{95, 804594615.0}, {105, 1120213815.0}};
  for (const Case& c : cases) {
    // 1 July, 12:30:15 summer time in Stockholm.
    WORD second = 15, minute = 30, hour = 12, day = 1, month = 7, year = c.year, weekday = 1;
    // The weekday passed in is 1, a Sunday, although 1 July 1995 was a Saturday; the stored time
    // is right all the same, so it follows from the date.
    EXPECT_EQ(set(note, "LastRevisionDate", &second, &minute, &hour, &day, &month, &year, &weekday), 0);
    auto row = NewestItem(note, "LastRevisionDate");
    EXPECT_EQ(row.type, zubra::kTypeTime);
    EXPECT_EQ(row.real, c.utc);
    WORD s = 0, mi = 0, h = 0, d = 0, mo = 0, y = 0, w = 0;
    EXPECT_EQ(get(note, "LastRevisionDate", &s, &mi, &h, &d, &mo, &y, &w), 1);
    EXPECT_EQ(y, c.year);
    EXPECT_EQ(mo, 7);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(h, 12);
    EXPECT_EQ(mi, 30);
    EXPECT_EQ(s, 15);
  }
  // A missing field leaves the outputs alone.
  WORD s = 99, mi = 99, h = 99, d = 99, mo = 99, y = 99, w = 99;
  EXPECT_EQ(get(note, "Missing", &s, &mi, &h, &d, &mo, &y, &w), 0);
  EXPECT_EQ(y, 99);
  // A date that cannot be converted is not written.
  WORD second = 0, minute = 0, hour = 0, day = 31, month = 2, year = 95, weekday = 1;
  // 31 February. The answer is 0 here as well, just as for a field that was written, so only the
  // store shows the difference.
  EXPECT_EQ(set(note, "Bad", &second, &minute, &hour, &day, &month, &year, &weekday), 0);
  // A sequence of 0 is how NewestItem reports that no such item exists.
  EXPECT_EQ(NewestItem(note, "Bad").sequence, 0);
}

TEST_F(Kgzubra1Test, TimeFieldsBreakSecondsDownInLocalTime) {
  Entry<kgzubra1::SetTimeFieldFn>("SetZubraTimeField")(note, "Date", 804594615);
  // Id 1705 names LastRevisionDate, which is why the value is read back under that name. Zero
  // seconds is the start of 1970 in UTC.
  Entry<kgzubra1::SetTimeField1Fn>("SetZubraTimeField1")(note, 1705, 0);
  EXPECT_EQ(NewestItem(note, "Date").real, 804594615.0);
  EXPECT_EQ(NewestItem(note, "LastRevisionDate").real, 0.0);
  WORD s, mi, h = 0, d, mo, y = 0, w = 0;
  Entry<kgzubra1::DateTimeFn>("GetZubraDateTime")(note, "LastRevisionDate", &s, &mi, &h, &d, &mo, &y, &w);
  EXPECT_EQ(y, 70);
  EXPECT_EQ(h, 1);  // midnight UTC is 01:00 in Stockholm's winter
  EXPECT_EQ(w, 5);  // a Thursday
}

TEST_F(Kgzubra1Test, NumberListsRoundTrip) {
  double numbers[] = {1.5, -2, 1e9};
  EXPECT_EQ(Entry<kgzubra1::SetNumericListFn>("SetZubraNumericlist")(note, "Numbers", numbers, 3), 0);
  auto row = NewestItem(note, "Numbers");
  EXPECT_EQ(row.type, zubra::kTypeNumberList);
  // A header of 4 bytes and three doubles of 8 make 28. The header's first word is the count, low
  // byte first, and its second word is 0 in a plain list.
  ASSERT_EQ(row.bytes.size(), 28u);
  EXPECT_EQ(row.bytes.substr(0, 4), std::string("\x03\x00\x00\x00", 4));
  WORD count = 0;
  HGLOBAL memory = 0;
  ASSERT_EQ(Entry<kgzubra1::GetListFn>("GetZubraNumericList")(note, "Numbers", &count, &memory), 0);
  ASSERT_EQ(count, 3);
  ASSERT_NE(memory, 0);
  // The header is stripped: only the 3 * 8 bytes of the numbers are handed over, with the count
  // returned separately.
  EXPECT_EQ(GlobalSize(memory), 24u);
  EXPECT_EQ(std::memcmp(GlobalLock(memory), numbers, 24), 0);
  GlobalUnlock(memory);
  // The memory belongs to the caller, who unlocks and frees it.
  GlobalFree(memory);
  // Not a number list.
  EXPECT_EQ(Entry<kgzubra1::GetListFn>("GetZubraDateTimeList")(note, "Numbers", &count, &memory), 1);
}

TEST_F(Kgzubra1Test, ListsWithRangesAreRefusedWithTheOutputsUntouched) {
  // The second word of the header is 1 instead of 0, which makes this a list with a range; 8 zero
  // bytes follow as its data.
  BYTE list[4 + 8] = {1, 0, 1, 0};
  // The item is appended through the runtime's own entry, the one BindRuntime binds as itemAppend,
  // so that its bytes are stored exactly as built here.
  auto append = win16::Proc<zubra::QrItemAppendFn>(GetProcAddress(LoadLibrary("QRSTORE.DLL"), MAKEINTRESOURCE(6)));
  ASSERT_EQ(append(note, 4, "Ranged", 6, zubra::kTypeNumberList, list, sizeof list), 0);
  // 77 is a marker: a getter that fails must return before it stores into either output.
  WORD count = 77;
  HGLOBAL memory = 77;
  EXPECT_EQ(Entry<kgzubra1::GetListFn>("GetZubraNumericList")(note, "Ranged", &count, &memory), 1);
  EXPECT_EQ(count, 77);
  EXPECT_EQ(memory, 77);
  EXPECT_NE(Entry<kgzubra1::GetListFn>("GetZubraNumericList")(note, "Missing", &count, &memory), 0);
  // The copy's memory cannot be had.
  double one = 1;
  Entry<kgzubra1::SetNumericListFn>("SetZubraNumericlist")(note, "One", &one, 1);
  // One number takes 8 bytes, so only the allocation of that size fails, and the item itself can
  // still be read.
  win16::faults::SetGlobalAllocFailure([](DWORD bytes) { return bytes == 8; });
  EXPECT_EQ(Entry<kgzubra1::GetListFn>("GetZubraNumericList")(note, "One", &count, &memory), 1);
  EXPECT_EQ(count, 77);
  // Writing one number needs 4 + 8 = 12 bytes for header and value. When that fails the setter
  // answers 1 and nothing reaches the store.
  win16::faults::SetGlobalAllocFailure([](DWORD bytes) { return bytes == 12; });
  EXPECT_EQ(Entry<kgzubra1::SetNumericListFn>("SetZubraNumericlist")(note, "Two", &one, 1), 1);
  win16::faults::SetGlobalAllocFailure(nullptr);
  EXPECT_EQ(NewestItem(note, "Two").sequence, 0);
}

TEST_F(Kgzubra1Test, DateTimeListsRoundTripAsRecords) {
  zubra::ZubraTimeRecord records[2] = {{95, 7, 1, 3, 12, 30, 15, 0, 5, 5, 0},
                                       {105, 1, 2, 3, 0, 0, 0, 0, 5, 5, 0}};
  EXPECT_EQ(Entry<kgzubra1::SetDateTimeListFn>("SetZubraDateTimeList")(note, "Dates", records, 2), 0);
  // The year is rewritten in place, 95 + 1900 = 1995, and the zone and value are filled in. A
  // caller that uses the array again has to expect full years in it.
  EXPECT_EQ(records[0].year, 1995);  // the caller's records keep the changes
  EXPECT_EQ(records[0].zone, -60);
  EXPECT_EQ(records[0].value, 804594615.0);
  WORD count = 0;
  HGLOBAL memory = 0;
  ASSERT_EQ(Entry<kgzubra1::GetListFn>("GetZubraDateTimeList")(note, "Dates", &count, &memory), 0);
  ASSERT_EQ(count, 2);
  // Two records of 28 bytes each.
  EXPECT_EQ(GlobalSize(memory), 56u);
  auto* back = static_cast<zubra::ZubraTimeRecord*>(GlobalLock(memory));
  // Back in the host's zone, years since 1900.
  EXPECT_EQ(back[0].year, 95);
  EXPECT_EQ(back[0].month, 7);
  EXPECT_EQ(back[0].hour, 12);
  // Saturday, counting from Sunday as 1.
  EXPECT_EQ(back[0].weekday, 7);
  EXPECT_EQ(back[0].value, 804594615.0);
  EXPECT_EQ(back[1].year, 105);
  EXPECT_EQ(back[1].month, 1);
  EXPECT_EQ(back[1].day, 2);
  EXPECT_EQ(back[1].hour, 0);
  GlobalUnlock(memory);
  GlobalFree(memory);
}

TEST_F(Kgzubra1Test, NoteCopyFillsTheBlock) {
  BYTE block[14] = {};
  Entry<kgzubra1::NoteCopyFn>("NoteCopy")(note, block);
  // Words lie low byte first, so the byte at offset 5 is shifted up. The last byte looked at is
  // offset 13, hence a block of 14.
  EXPECT_EQ(block[4] | block[5] << 8, static_cast<int>(zubra::NoteIdOf(note)));
  EXPECT_EQ(block[12] | block[13] << 8, note);
  BYTE untouched[14] = {};
  // A handle that belongs to no note. NoteCopy returns nothing, so a failed copy shows only in the
  // block, which keeps its zeros.
  Entry<kgzubra1::NoteCopyFn>("NoteCopy")(static_cast<WORD>(note + 50), untouched);
  EXPECT_EQ(untouched[12], 0);
}

TEST_F(Kgzubra1Test, NothingRunsAfterTerm) {
  EXPECT_EQ(Entry<kgzubra1::FriendlyTermFn>("ZubraFriendlyTerm")(), 0);
  // Taken after the term call, which itself switches stacks. From here on the count must stand
  // still, since each entry has to return before EnterStack.
  DWORD switches = win16::kernel::GetStackSwitchLog().switches;
  Entry<kgzubra1::SetNumberFieldFn>("SetZubraNumberField")(note, "SizeInK", 1);
  Entry<kgzubra1::SetStringFieldFn>("SetZubraStringField")(note, "Subject", "x");
  Entry<kgzubra1::SetStringField1Fn>("SetZubraStringField1")(note, 1711, "x");
  WORD second = 0, minute = 0, hour = 0, day = 1, month = 1, year = 95, weekday = 1;
  EXPECT_EQ(Entry<kgzubra1::DateTimeFn>("SetZubraDateTime")(note, "D", &second, &minute, &hour, &day,
                                                            &month, &year, &weekday),
            0);
  EXPECT_EQ(ReadItems(note).size(), 0u);
  EXPECT_EQ(Entry<kgzubra1::GetNumberFieldFn>("GetZubraNumberField")(note, "SizeInK"), 0);
  // 0 means failure for this entry: the stack is gone and a new init does not bring it back.
  EXPECT_EQ(Entry<kgzubra1::FriendlyInitFn>("ZubraFriendlyInit")(), 0);
  EXPECT_EQ(Entry<kgzubra1::FriendlyTermFn>("ZubraFriendlyTerm")(), 0);
  EXPECT_EQ(win16::kernel::GetStackSwitchLog().switches, switches);
  // The stack is allocated in KgzLibMain alone, so the library must be unloaded before a load can
  // run it again.
  FreeLibrary(library);
  // Loaded again, the library has a stack again.
  library = LoadLibrary(path.c_str());
  ASSERT_GT(library, 32);
  EXPECT_EQ(Entry<kgzubra1::FriendlyInitFn>("ZubraFriendlyInit")(), 1);
}

TEST_F(Kgzubra1Test, LibMainRefusesAnEmptyHeap) {
  using LibMainFn = int(HINSTANCE, WORD, WORD, LPSTR);
  char cmd[1] = {0};
  // KgzLibMain checks the heap size before it allocates or touches G(), so this direct call leaves
  // the loaded library as it was.
  EXPECT_EQ(Entry<LibMainFn>("LIBMAIN")(library, library, 0, cmd), 0);
  // KgzWep clears the handles it frees, so a second run at unload finds nothing left to free.
  EXPECT_EQ(Entry<int(int)>("WEP")(0), 1);
}

// Stands outside the fixture, whose SetUp installs the runtime and insists on a successful load;
// here the order of these steps is the subject.
TEST(Kgzubra1LoadTest, LoadFailsWithoutTheRuntimeOrTheStack) {
  win16::testing::TempSession session;
  std::string path = session.InstallModule("KGZUBRA1.DLL", "C:\\KINOGLYF");
  EXPECT_LE(LoadLibrary(path.c_str()), 32);  // Zubra is not installed
  zubra::testing::InstallZubra(session);
  // 13312 is the size of the stack block, so the runtime is present this time and the allocation
  // alone makes the load fail.
  win16::faults::SetGlobalAllocFailure([](DWORD bytes) { return bytes == 13312; });
  EXPECT_LE(LoadLibrary(path.c_str()), 32);
  win16::faults::SetGlobalAllocFailure(nullptr);
  HINSTANCE h = LoadLibrary(path.c_str());
  EXPECT_GT(h, 32);
  // The runtime's modules are held while the library is loaded.
  EXPECT_NE(GetModuleHandle("QRSTORE"), 0);
  FreeLibrary(h);
  // Unloading runs KgzWep, whose FreeRuntime gives up the reference; a handle still found here
  // would mean that one had been kept.
  EXPECT_EQ(GetModuleHandle("QRSTORE"), 0);
}

}  // namespace

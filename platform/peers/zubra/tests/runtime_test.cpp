// The Zubra runtime stand-in through its modules, as callers bind it, with
// what it stored read back from the SQLite file with plain SQL.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <win16.h>
#include <win16/dos.h>
#include <win16/task.h>
#include <zubra_install.h>

namespace {

using namespace zubra;

// Binds an exported function by its ordinal. Nothing checks Sig against the function found, so the
// type and the ordinal must be kept in step by hand. LoadLibrary reports errors as values up to
// 32, hence the comparison. The check is an EXPECT because ASSERT can't be used in a function that
// returns a value.
template <class Sig>
win16::Proc<Sig> Entry(const char* module, WORD ordinal) {
  HINSTANCE h = LoadLibrary(module);
  EXPECT_GT(h, 32) << module;
  return win16::Proc<Sig>(GetProcAddress(h, MAKEINTRESOURCE(ordinal)));
}

using zubra::testing::ReadItems;

// Each test starts with its own installation and a new note. The setup is a member so that a
// derived fixture can change it before this SetUp uses it.
class ZubraRuntimeTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    // A fixed zone keeps the time tests independent of the machine. In this POSIX notation CET-1
    // lies one hour east of UTC, with summer time from the last Sunday in March to the last in
    // October.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    note = zubra::testing::InstallZubra(session, setup);
    ASSERT_NE(note, 0);
  }
  // Goes through the module's export like a real caller. The name's length leaves out its NUL, and
  // every item is stored with the summary flag.
  WORD Append(const char* name, WORD type, const void* value, DWORD length) {
    return Entry<QrItemAppendFn>("QRSTORE.DLL", 6)(note, kSummaryItem, name,
                                                   static_cast<WORD>(std::strlen(name)), type, value, length);
  }
  zubra::testing::ZubraSetup setup;
  WORD note = 0;
};

TEST_F(ZubraRuntimeTest, ModulesAreFoundOnPathAndNamedExportsMatchTheirOrdinals) {
  char path[260];
  GetModuleFileName(LoadLibrary("QRCORE.DLL"), path, sizeof path);
  EXPECT_STREQ(path, "C:\\ZUBRA\\QRCORE.DLL");
  HINSTANCE core = LoadLibrary("QRCORE.DLL");
  // The same address by name and by number shows that both lead to one function.
  EXPECT_EQ(GetProcAddress(core, "QrTranslate"), GetProcAddress(core, MAKEINTRESOURCE(310)));
  EXPECT_TRUE(GetProcAddress(core, "QRNAMESPLIT"));
  for (WORD ordinal : {6, 62, 154, 194, 195, 196, 197, 198, 199, 202, 203, 204})
    EXPECT_TRUE(GetProcAddress(LoadLibrary("QRSTORE.DLL"), MAKEINTRESOURCE(ordinal))) << ordinal;
  for (WORD ordinal : {25, 26, 65, 80, 81, 131, 132, 288, 310, 614})
    EXPECT_TRUE(GetProcAddress(core, MAKEINTRESOURCE(ordinal))) << ordinal;
  for (WORD ordinal : {19, 20, 21})
    EXPECT_TRUE(GetProcAddress(LoadLibrary("QRSECURE.DLL"), MAKEINTRESOURCE(ordinal))) << ordinal;
  EXPECT_EQ(Entry<QrApiInitFn>("QRAPI.DLL", 1)(), 0);
}

TEST_F(ZubraRuntimeTest, AppendedItemsAreKeptAndReadableWithPlainSql) {
  char utf8[64];
  // The length 6 counts five characters and the NUL, where translation stops. The result is also
  // 6, but for another reason: ä grows to two bytes and the NUL isn't counted.
  WORD n = Entry<QrTranslateFn>("QRCORE.DLL", 310)(0, "Ok\xE4nt", 6, utf8, sizeof utf8);
  EXPECT_EQ(n, 6);
  EXPECT_EQ(Append("Subject", kTypeText, utf8, n), 0);
  // This is 2 to the power 32 less 1, which a signed 32-bit integer couldn't hold.
  double number = 4294967295.0;
  EXPECT_EQ(Append("SizeInK", kTypeNumber, &number, 8), 0);
  // Appending under a name already in use adds a row and leaves the earlier one alone, so three
  // rows are expected below.
  number = 12;
  EXPECT_EQ(Append("SizeInK", kTypeNumber, &number, 8), 0);
  std::vector<zubra::testing::ItemRow> rows = ReadItems(note);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, "Subject");
  EXPECT_EQ(rows[0].type, kTypeText);
  EXPECT_EQ(rows[0].flags, kSummaryItem);
  EXPECT_EQ(rows[0].sqlType, "text");
  EXPECT_EQ(rows[0].bytes, "Ok\xC3\xA4nt");
  EXPECT_EQ(rows[1].sqlType, "real");
  EXPECT_EQ(rows[1].real, 4294967295.0);
  EXPECT_EQ(rows[2].sequence, 3);
  // Lookups find the newest of a name, whatever its case.
  EXPECT_EQ(Entry<QrGetLongFn>("QRSTORE.DLL", 199)(note, "sizeink", 7), 12u);
  char text[16];
  // The length is that of the text in the Windows code page, 5, although 6 bytes are stored.
  EXPECT_EQ(Entry<QrGetTextFn>("QRSTORE.DLL", 194)(note, "Subject", text, sizeof text), 5);
  EXPECT_STREQ(text, "Ok\xE4nt");
}

TEST_F(ZubraRuntimeTest, ItemInfoHandsOutTheValueInAPoolBlock) {
  // The list is a count of 2 in the first word, a second word of 0, then two doubles: 4 + 16 = 20
  // bytes.
  BYTE list[4 + 16] = {2, 0, 0, 0};
  double a = 1.5, b = -2;
  std::memcpy(list + 4, &a, 8);
  std::memcpy(list + 12, &b, 8);
  ASSERT_EQ(Append("Numbers", kTypeNumberList, list, sizeof list), 0);
  ZubraBlockId item{}, value{};
  WORD type = 0;
  DWORD length = 0;
  auto info = Entry<QrItemInfoFn>("QRSTORE.DLL", 62);
  ASSERT_EQ(info(note, "Numbers", 7, &item, &type, &value, &length), 0);
  EXPECT_EQ(type, kTypeNumberList);
  // The value handed out begins with a two-byte type word that the appended bytes didn't have, so
  // 20 bytes become 22.
  EXPECT_EQ(length, 2u + sizeof list);
  ASSERT_NE(value.pool, 0);
  // A block is named by a pool and an offset. Locking gives the start of the pool, and the offset
  // must be added to reach the value. The pointer is used only until the unlock below.
  auto* p = static_cast<BYTE*>(Entry<QrLockPoolFn>("QRCORE.DLL", 80)(value.pool)) + value.offset;
  ASSERT_TRUE(p);
  EXPECT_EQ(p[0] | p[1] << 8, kTypeNumberList);
  EXPECT_EQ(std::memcmp(p + 2, list, sizeof list), 0);
  Entry<QrUnlockPoolFn>("QRCORE.DLL", 81)(value.pool);
  // The output pointers may all be null, which turns the call into a test for whether the item
  // exists.
  EXPECT_EQ(info(note, "Missing", 7, nullptr, nullptr, nullptr, nullptr), kErrNoItem);
  EXPECT_EQ(info(note, "Numbers", 7, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(ZubraRuntimeTest, UnknownNoteHandlesGetAnError) {
  // Only one note has been opened, so a handle 100 higher belongs to none.
  WORD bad = static_cast<WORD>(note + 100);
  double d = 1;
  BYTE copy[14];
  char buffer[8];
  EXPECT_NE(Entry<QrItemAppendFn>("QRSTORE.DLL", 6)(bad, 4, "A", 1, kTypeNumber, &d, 8), 0);
  EXPECT_NE(Entry<QrItemInfoFn>("QRSTORE.DLL", 62)(bad, "A", 1, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_NE(Entry<QrNoteCopyFn>("QRSTORE.DLL", 154)(bad, copy), 0);
  EXPECT_NE(Entry<QrGetTimeFn>("QRSTORE.DLL", 197)(bad, "A", &d), 0);
  EXPECT_NE(Entry<QrGetNumberFn>("QRSTORE.DLL", 198)(bad, "A", &d), 0);
  EXPECT_NE(Entry<QrSetNumberFn>("QRSTORE.DLL", 202)(bad, "A", &d), 0);
  EXPECT_NE(Entry<QrCreateTextListFn>("QRSTORE.DLL", 203)(bad, "A", "x", 1), 0);
  EXPECT_NE(Entry<QrAppendTextListFn>("QRSTORE.DLL", 204)(bad, "A", "x", 1, 1), 0);
  // These two have no status to return. The number lookup gives back the caller's default, 9, and
  // the text lookup a length of 0.
  EXPECT_EQ(Entry<QrGetLongFn>("QRSTORE.DLL", 199)(bad, "A", 9), 9u);
  EXPECT_EQ(Entry<QrGetTextFn>("QRSTORE.DLL", 194)(bad, "A", buffer, sizeof buffer), 0);
  char text[64];
  Entry<QrErrorTextFn>("QRCORE.DLL", 614)(0, kErrBadNote, text, sizeof text);
  EXPECT_STREQ(text, "Invalid note handle");
}

TEST_F(ZubraRuntimeTest, TextListsGrowAndKeepDuplicatesOnlyWhenAllowed) {
  auto create = Entry<QrCreateTextListFn>("QRSTORE.DLL", 203);
  auto append = Entry<QrAppendTextListFn>("QRSTORE.DLL", 204);
  // The literal is split because d is a hexadecimal digit and would otherwise be read as part of
  // the \xF6 escape.
  EXPECT_EQ(create(note, "Categories", "r\xF6" "d", 3), 0);
  EXPECT_EQ(append(note, "Categories", "bl\xE5", 3, 0), 0);
  // With a last argument of 0 a duplicate is dropped but still reported as success. With 1 it is
  // kept, so the list ends as röd, blå, röd and the count is 3.
  EXPECT_EQ(append(note, "Categories", "r\xF6" "d", 3, 0), 0);
  EXPECT_EQ(append(note, "Categories", "r\xF6" "d", 3, 1), 0);
  EXPECT_EQ(Entry<QrTextListCountFn>("QRSTORE.DLL", 195)(note, "Categories"), 3);
  char entry[8];
  auto get = Entry<QrGetTextListEntryFn>("QRSTORE.DLL", 196);
  // Entries are numbered from 0, so 1 is blå and 3 is just past the end. Asking past the end
  // returns 0 and empties the buffer, which still held the previous entry.
  EXPECT_EQ(get(note, "Categories", 1, entry, sizeof entry), 3);
  EXPECT_STREQ(entry, "bl\xE5");
  EXPECT_EQ(get(note, "Categories", 3, entry, sizeof entry), 0);
  EXPECT_STREQ(entry, "");
  // One item, rewritten in place.
  EXPECT_EQ(ReadItems(note).size(), 1u);
}

TEST_F(ZubraRuntimeTest, SetNumberReplacesTheNewestNumber) {
  double one = 1, two = 2, out = 0;
  Append("NumberOfEdits", kTypeNumber, &one, 8);
  EXPECT_EQ(Entry<QrSetNumberFn>("QRSTORE.DLL", 202)(note, "NumberOfEdits", &two), 0);
  EXPECT_EQ(Entry<QrGetNumberFn>("QRSTORE.DLL", 198)(note, "NumberOfEdits", &out), 0);
  EXPECT_EQ(out, 2);
  // Still one row: setting replaces the value, where a second append would have added a row.
  EXPECT_EQ(ReadItems(note).size(), 1u);
  EXPECT_EQ(Entry<QrGetTimeFn>("QRSTORE.DLL", 197)(note, "NumberOfEdits", &out), kErrWrongType);
}

TEST_F(ZubraRuntimeTest, NoteCopyNamesTheNote) {
  double one = 1;
  Append("A", kTypeNumber, &one, 8);
  BYTE copy[14] = {};
  ASSERT_EQ(Entry<QrNoteCopyFn>("QRSTORE.DLL", 154)(note, copy), 0);
  // The note's id and its handle are both stored low byte first. Only 16 bits of the id are
  // compared, which is enough while ids stay below 65536.
  EXPECT_EQ(copy[4] | copy[5] << 8, static_cast<int>(NoteIdOf(note)));
  EXPECT_EQ(copy[8], 1);
  EXPECT_EQ(copy[12] | copy[13] << 8, note);
}

TEST_F(ZubraRuntimeTest, TranslateConvertsBothWaysAndCutsOnlyBetweenCharacters) {
  auto translate = Entry<QrTranslateFn>("QRCORE.DLL", 310);
  struct Case {
    WORD mode;
    std::string in;
    WORD size;
    std::string out;
  } cases[] = {
      {0, "\xC5sa", 16, "\xC3\x85sa"},
      {0, "\xC5sa", 2, ""},            // Å needs two bytes and the NUL a third
      {0, "a\xC5", 3, "a"},
      {0, "\x80", 8, "\xE2\x82\xAC"},  // the euro sign
      {1, "\xC3\x85sa", 16, "\xC5sa"},
      {1, "\xE2\x82\xAC", 8, "\x80"},
      {1, "a\xC3", 8, "a?"},            // a broken sequence
      {1, "\xF0\x9F\x98\x80", 8, "?"},  // outside the code page
  };
  for (const Case& c : cases) {
    char out[32];
    // The filler makes a write beyond the given size visible: the byte at out[c.size] must still
    // be 'x' afterwards.
    std::memset(out, 'x', sizeof out);
    // The length passed includes the NUL, yet the returned count must not.
    WORD n = translate(c.mode, c.in.c_str(), static_cast<WORD>(c.in.size() + 1), out, c.size);
    EXPECT_EQ(std::string(out), c.out) << c.in;
    EXPECT_EQ(n, c.out.size());
    EXPECT_EQ(out[c.size], 'x');
  }
}

TEST_F(ZubraRuntimeTest, TimesConvertWithTheRecordsZone) {
  SHORT zone = 0, daylight = 0;
  Entry<QrGetZoneFn>("QRCORE.DLL", 65)(&zone, &daylight);
  EXPECT_EQ(zone, -60);
  EXPECT_EQ(daylight, 1);
  auto toValue = Entry<QrTimeFn>("QRCORE.DLL", 131);
  auto toFields = Entry<QrTimeFn>("QRCORE.DLL", 132);
  // 1 July 1995 12:30:15 in Stockholm is summer time: 10:30:15 UTC.
  ZubraTimeRecord r{1995, 7, 1, -1, 12, 30, 15, 0, daylight, zone, 0};
  ASSERT_EQ(toValue(&r), 0);
  EXPECT_EQ(r.value, 804594615.0);
  // The fields start at -1 to show that they are all filled in from the value. Flag 1 and zone -60
  // match the host's zone, so summer time applies and 10:30 UTC comes back as 12:30.
  ZubraTimeRecord back{-1, -1, -1, -1, -1, -1, -1, -1, 1, -60, r.value};
  ASSERT_EQ(toFields(&back), 0);
  EXPECT_EQ(back.year, 1995);
  EXPECT_EQ(back.month, 7);
  EXPECT_EQ(back.weekday, 7);  // a Saturday
  EXPECT_EQ(back.hour, 12);
  // Zone 0 without daylight saving time is UTC.
  ZubraTimeRecord utc{-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, r.value};
  ASSERT_EQ(toFields(&utc), 0);
  EXPECT_EQ(utc.hour, 10);
  // 30 February passes the simple range check and is caught only because the conversion moves it
  // to 2 March. Month 13 below is refused before any conversion.
  ZubraTimeRecord bad{2005, 2, 30, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_NE(toValue(&bad), 0);
  bad = ZubraTimeRecord{2005, 13, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_NE(toValue(&bad), 0);
}

TEST_F(ZubraRuntimeTest, UserNameAndItsCommonName) {
  char full[512];
  ASSERT_EQ(Entry<QrUserNameFn>("QRSECURE.DLL", 19)(1, full, 0, 0), 0);
  EXPECT_STREQ(full, "CN=Anna Berg/OU=Utveckling/O=Mervo");
  auto split = win16::Proc<QrNameSplitFn>(GetProcAddress(LoadLibrary("QRCORE.DLL"), "QRNAMESPLIT"));
  BYTE parts[52];
  ASSERT_EQ(split(nullptr, nullptr, full, parts, sizeof parts), 0);
  // The common name's slot starts at byte 40: two bytes of length, then four of far address, low
  // byte first. The address points into full and the text there has no NUL of its own, so the
  // length is needed to read it.
  WORD length = parts[40] | parts[41] << 8;
  DWORD address = parts[42] | parts[43] << 8 | parts[44] << 16 | static_cast<DWORD>(parts[45]) << 24;
  auto* common = static_cast<const char*>(win16::kernel::PointerFromFarAddress(address));
  EXPECT_EQ(std::string(common, length), "Anna Berg");
  // One byte less than the record needs is refused.
  EXPECT_NE(split(nullptr, nullptr, full, parts, 51), 0);
}

TEST_F(ZubraRuntimeTest, NoUserNameIsAnError) {
  // A null value deletes the key from the profile, so the user name is then missing altogether.
  WritePrivateProfileString("Zubra", "UserName", nullptr, "ZUBRA.INI");
  char full[512];
  EXPECT_NE(Entry<QrUserNameFn>("QRSECURE.DLL", 19)(1, full, 0, 0), 0);
}

TEST_F(ZubraRuntimeTest, Version2MakesNoConsoleWindow) {
  EXPECT_EQ(Entry<QrInitTaskFn>("QRCORE.DLL", 25)(0), 0);
  // The count covers tasks that are initialised now, and the matching terminate call must bring it
  // back to 0.
  EXPECT_EQ(InitialisedTasks(), 1);
  EXPECT_EQ(FindWindow("QrConsoleWindow", ""), 0);
  Entry<QrTermTaskFn>("QRCORE.DLL", 26)();
  EXPECT_EQ(InitialisedTasks(), 0);
}

TEST_F(ZubraRuntimeTest, AnEndedTaskLeavesNoStateAndAFailingInitKeepsNone) {
  auto init = Entry<QrInitTaskFn>("QRCORE.DLL", 25);
  // The task never calls the terminate function, so its state has to go when the task itself ends.
  // The lambda holds init by reference, which works because the task is run to its end before init
  // goes out of scope.
  win16::kernel::StartTask("QRTASK", 0, [&] { return init(0); });
  win16::kernel::RunUntilIdle();
  EXPECT_EQ(InitialisedTasks(), 0);

  // Makes the next initialisation report a failure, and a task whose initialisation failed must
  // not be counted. Once the status is kOk again the same task can initialise, so the failed
  // attempt left nothing in its way.
  SetInitTaskStatus(kErrNotInitialised);
  EXPECT_EQ(init(0), kErrNotInitialised);
  EXPECT_EQ(InitialisedTasks(), 0);
  SetInitTaskStatus(kOk);
  EXPECT_EQ(init(0), kOk);
  EXPECT_EQ(InitialisedTasks(), 1);
}

class ZubraVersion1Test : public ZubraRuntimeTest {
 protected:
  void SetUp() override {
    // The version must be set before the base SetUp, which installs from it and writes the marker
    // file for version 1.
    setup.version = 1;
    ZubraRuntimeTest::SetUp();
  }
};

TEST_F(ZubraVersion1Test, InitialisingMakesTheConsoleWindowWithItsTimer) {
  EXPECT_EQ(Entry<QrInitTaskFn>("QRCORE.DLL", 25)(0), 0);
  HWND console = FindWindow("QrConsoleWindow", "");
  ASSERT_NE(console, 0);
  // The timer's id is the window's own handle. KillTimer succeeds only for a timer that exists, so
  // this proves that it was started.
  EXPECT_TRUE(KillTimer(console, console));
  DestroyWindow(console);
  Entry<QrTermTaskFn>("QRCORE.DLL", 26)();
  EXPECT_EQ(InitialisedTasks(), 0);
}

}  // namespace

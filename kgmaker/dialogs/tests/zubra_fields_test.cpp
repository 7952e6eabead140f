// KGMAKER's Zubra field exchange end to end: the real KGZUBRA1 found beside
// the program, the Zubra runtime stand-in behind it, and the note's items
// read back from the SQLite file with plain SQL.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <foundation/regsettings.h>
#include <framework/file.h>
#include <framework/resources.h>
#include <win16/charset.h>
#include <win16/dialogs.h>
#include <win16/faults.h>
#include <win16/module.h>
#include <win16/profile.h>
#include <win16/shellapi.h>
#include <zubra_install.h>

#include "dialogs/zubra_fields.h"
#include "movie/tests/movie_builder.h"
#include "movie_file.h"

namespace {

using namespace kg::movie;
using kg::movie::testing::Bytes;
using kg::movie::testing::Filler;
using kg::movie::testing::SoundFormat;
using kg::movie::testing::TestMovie;
using zubra::testing::ItemRow;
using zubra::testing::NewestItem;
using zubra::testing::ReadItems;

constexpr char kMoviePath[] = "C:\\FILMER\\DEMO.KGM";

// Just enough of a module to act as the running program: one export and no resources. What counts
// is the path it is registered under, since the library is looked for beside it; the texts come
// from KGMKRES.DLL.
const win16::ExportDef kNoExports[] = {win16::Export(1, "WEP", +[](int) { return 1; })};
const win16::ResourceTable kNoResources{nullptr, 0};
const win16::ModuleDef kProgram{"KGMAKER", kNoExports, 1, &kNoResources, nullptr, nullptr, true};

// The note's items hold UTF-8, while the expected texts in this source are written as ANSI bytes.
std::string Utf8(const char* ansi) { return win16::charset::AnsiToUtf8(ansi); }

// Seconds since 1970 of a local time in the pinned zone.
LONG LocalTime(int year, int month, int day, int hour, int minute, int second) {
  // The tm structure counts years from 1900 and months from 0, so April 1995 is stored as 95 and
  // 3.
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // Lets mktime decide from the zone's rules whether summer time applies; a fixed value would
  // shift either the summer or the winter dates by an hour.
  tm.tm_isdst = -1;
  return static_cast<LONG>(mktime(&tm));
}

// The movie with the most to report: description, sound, picture and an information record. The
// length is in milliseconds and goes into both the movie and its sound item, so 9000 is written as
// 90 tenths.
TestMovie SoundAndPicture(DWORD length = 9000) {
  TestMovie m;
  m.flags = MOVIE_FLAG_DESCRIPTION | MOVIE_FLAG_SOUND | MOVIE_FLAG_PICTURE;
  m.length = length;
  m.width = 640;
  m.height = 480;
  m.description = "En film om f\xF6nster";
  MovieInfoRecord info{"\xC5sa", "Mervo AB", 1};
  m.items = {
      {DIR_RECORD_STREAM, 1, Filler(3000, 1)},
      {DIR_SOUND_FORMAT, 2, SoundFormat(22050, 16, 2, 1, 3), 0, length},
      {DIR_SOUND_DATA, 3, Filler(2000, 3)},
      {DIR_INFO, 4, WriteInfoRecord(info)},
  };
  return m;
}

// A picture-only movie whose file has exactly the given size.
TestMovie OfSize(size_t size, DWORD length = 5000) {
  TestMovie m;
  m.flags = MOVIE_FLAG_PICTURE;
  m.length = length;
  m.width = 320;
  m.height = 200;
  // Built once with an empty stream to learn what the rest of the file takes, then padded up to
  // the wanted size. The size must not be below that base, because the unsigned subtraction would
  // wrap round.
  m.items = {{DIR_RECORD_STREAM, 1, {}}};
  size_t base = m.Build().size();
  m.items[0].data = Filler(size - base, 1);
  return m;
}

// A typical test lets PutMovie write and open a movie, DocInfo make the container's block and
// SetData pass it on, then reads the items back from note. The host callbacks join the movie
// members to fields, so a test controls what is written by changing those members.
class ZubraFieldsTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    // A null pointer records that TZ was not set, which lets TearDown tell that apart from a value
    // to restore.
    const char* tz = std::getenv("TZ");
    oldTz_ = tz ? std::make_unique<std::string>(tz) : nullptr;
    // Pins Central European time with its summer time rules, so the expected dates do not depend
    // on the machine the test runs on.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    resources_ = LoadLibrary(session.InstallModule("KGMKRES.DLL", "C:\\KINO").c_str());
    // LoadLibrary reports failure through values up to 32, so a nonzero handle is not enough.
    ASSERT_GT(resources_, 32);
    AfxSetResourceHandle(resources_);
    // These separators are behind the expected "9,0 sek." and "123.456 byte".
    session.WriteFile("C:\\WINDOWS\\WIN.INI", "[intl]\r\nsDecimal=,\r\nsThousand=.\r\n");
    // The program's path and the folder given to InstallModule below have to agree, otherwise the
    // library would not be found beside the program.
    program_ = win16::kernel::RegisterModule(&kProgram, "C:\\KINOGLYF\\KGMAKER.EXE");
    AfxSetInstanceHandle(program_);
    session.InstallModule("KGZUBRA1.DLL", "C:\\KINOGLYF");
    note = zubra::testing::InstallZubra(session);
    ASSERT_NE(note, 0);
    fields = std::make_unique<CKGZubraFields>();
    CKGZubraHost host;
    // The callbacks capture the fixture and read its members when they are called, so a test may
    // replace the movie or change a flag after SetHost.
    host.currentMovie = [this] { return CKGZubraHost::CurrentMovie{movie.get(), refersToFile}; };
    host.referToFileSetting = [this] { return referToFileSetting; };
    fields->SetHost(host);
  }
  void TearDown() override {
    // The library is unbound and the fields destroyed before the movie that their callbacks hand
    // out, and before the instance and resource handles are cleared.
    fields->UnbindLibrary();
    fields.reset();
    movie.reset();
    AfxSetInstanceHandle(0);
    AfxSetResourceHandle(0);
    if (oldTz_)
      setenv("TZ", oldTz_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

  // Writes the file, sets its date and then opens it, in that order, so that the movie object
  // meets the finished file. An mtime of 0 keeps the date the writing gave it.
  void PutMovie(const TestMovie& m, LONG mtime = 0) {
    Bytes b = m.Build();
    session.WriteFile(kMoviePath, std::string(b.begin(), b.end()));
    if (mtime) {
      CFileStatus status;
      ASSERT_TRUE(CFile::GetStatus(kMoviePath, status));
      status.m_mtime = CTime(mtime);
      CFile::SetStatus(kMoviePath, status);
    }
    movie = std::make_unique<CKGMovieFile>(kMoviePath);
  }

  // The container's document information: flags and the note.
  HGLOBAL DocInfo(WORD flags42, WORD flags44, WORD flags46, DWORD size = 310, WORD noteHandle = 0) {
    // Zero-filled, so whatever is not set below reads as 0. The default size of 310 is just enough
    // for the note handle at 308 and 309.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, size);
    auto* p = static_cast<BYTE*>(GlobalLock(h));
    // Stores a word low byte first, and only if both bytes fit. With a size of 309 the note handle
    // at 308 is therefore left out.
    auto put = [&](size_t at, WORD v) {
      if (at + 1 < size) p[at] = static_cast<BYTE>(v), p[at + 1] = static_cast<BYTE>(v >> 8);
    };
    put(42, flags42);
    put(44, flags44);
    put(46, flags46);
    // A handle of 0 stands for the fixture's own note.
    put(308, noteHandle ? noteHandle : note);
    if (size > 60) std::strcpy(reinterpret_cast<char*>(p + 50), "Zubra");
    GlobalUnlock(h);
    return h;
  }

  // What the server item does with SetData of the document information.
  void SetData(HGLOBAL docInfo) {
    // Each step runs only if the one before it succeeded: the library must be bound to read the
    // block, and the block accepted before fields are written. The block is freed in either case,
    // so the caller must not use it again.
    if (fields->BindLibrary() && fields->ReadDocInfo(docInfo)) fields->WriteAllFields();
    GlobalFree(docInfo);
  }

  std::map<std::string, ItemRow> ItemsByName() {
    std::map<std::string, ItemRow> byName;
    // Where a name occurs more than once, the later row replaces the earlier one. Looking up a
    // name that is absent yields an empty row, which then fails the comparisons of type or text.
    for (const ItemRow& r : ReadItems(note)) byName[r.name] = r;
    return byName;
  }

  std::unique_ptr<CKGZubraFields> fields;
  std::unique_ptr<CKGMovieFile> movie;
  // Decides the embedding state written to the note. The example list goes by referToFileSetting
  // instead: with these two defaults the note gets "Med referenser", while the list without a
  // movie shows "Infogad".
  BOOL refersToFile = TRUE;
  BOOL referToFileSetting = FALSE;
  WORD note = 0;

 private:
  std::unique_ptr<std::string> oldTz_;
  HINSTANCE resources_ = 0;
  HINSTANCE program_ = 0;
};

TEST_F(ZubraFieldsTest, SetDataWritesTheTwentyEightFieldsInTheirOrder) {
  PutMovie(SoundAndPicture(), LocalTime(1995, 4, 3, 14, 7, 10));
  // Building the same movie again gives the size of the file that PutMovie wrote.
  size_t size = SoundAndPicture().Build().size();
  SetData(DocInfo(2, 1, 1));
  ASSERT_TRUE(fields->IsBound());

  std::vector<ItemRow> rows = ReadItems(note);
  std::vector<std::string> order;
  for (const ItemRow& r : rows) order.push_back(r.name);
  EXPECT_EQ(order, (std::vector<std::string>{
                       "MovieAuthor", "CompanyName", "MovieFileName", "MovieBaseName", "MoviePathName",
                       "MovieDurationTenthsSeconds", "MovieDuration", "SizeInCharacters", "SizeInK",
                       "MovieFileSize", "MovieFileDate", "MovieFileDateTime", "MovieFileTime",
                       "LastRevisionDate", "Subject", "MovieContents", "MovieDisplaySize",
                       "MovieDisplaySizeVertical", "MovieDisplaySizeHorizontal", "MovieSoundSampleRate",
                       "MovieSoundSampleRateNumber", "MovieSoundSampleSize", "MovieSoundSampleSizeNumber",
                       "MovieSoundChannels", "MovieSoundChannelsNumber", "MovieSoundCompressionType",
                       "MovieOLEEmbeddingState", "DocumentClass"}));

  // Puts the thousands separator before the last three digits. One dot is enough here, as the file
  // holds over 5000 bytes of data and stays well below a million.
  std::string grouped = std::to_string(size);
  grouped.insert(grouped.size() - 3, ".");
  struct Text {
    const char* name;
    std::string value;
  } texts[] = {
      {"MovieAuthor", Utf8("\xC5sa")},
      {"CompanyName", "Mervo AB"},
      {"MovieFileName", "C:\\FILMER\\DEMO.KGM"},
      {"MovieBaseName", "DEMO.KGM"},
      {"MoviePathName", "C:\\FILMER"},
      {"MovieDuration", "9,0 sek."},
      {"MovieFileSize", grouped + " byte"},
      {"MovieFileDate", "4/3/95"},
      {"MovieFileTime", "2:07 pm"},
      {"MovieFileDateTime", "4/3/95  2:07 pm"},
      {"Subject", Utf8("En film om f\xF6nster")},
      {"MovieContents", "ljud och bild (med bildtext)"},
      {"MovieDisplaySize", "640 x 480 bildpunkter"},
      {"MovieSoundSampleRate", "22 kHz"},
      {"MovieSoundSampleSize", "16 bitar"},
      {"MovieSoundChannels", "2 (stereo)"},
      {"MovieSoundCompressionType", "IMA ADPCM (Sonavore)"},
      {"MovieOLEEmbeddingState", "Med referenser"},
      {"DocumentClass", "KinoglyphMoviev2"},
  };
  auto items = ItemsByName();
  for (const Text& t : texts) {
    EXPECT_EQ(items[t.name].type, zubra::kTypeText) << t.name;
    EXPECT_EQ(items[t.name].bytes, t.value) << t.name;
  }
  // The numeric twins of the texts, stored as numbers: 9000 ms become 90 tenths of a second, and
  // the size in K is cut, not rounded.
  struct Number {
    const char* name;
    double value;
  } numbers[] = {
      {"MovieDurationTenthsSeconds", 90},
      {"SizeInCharacters", static_cast<double>(size)},
      {"SizeInK", static_cast<double>(size / 1024)},
      {"MovieDisplaySizeVertical", 480},
      {"MovieDisplaySizeHorizontal", 640},
      {"MovieSoundSampleRateNumber", 22050},
      {"MovieSoundSampleSizeNumber", 16},
      {"MovieSoundChannelsNumber", 2},
  };
  for (const Number& n : numbers) {
    EXPECT_EQ(items[n.name].type, zubra::kTypeNumber) << n.name;
    EXPECT_EQ(items[n.name].real, n.value) << n.name;
  }
  // Summer time in Stockholm: 12:07:10 UTC.
  EXPECT_EQ(items["LastRevisionDate"].type, zubra::kTypeTime);
  EXPECT_EQ(items["LastRevisionDate"].real, 796910830.0);

  HGLOBAL block = 0;
  ASSERT_TRUE(fields->MakeNoteBlock(block));
  // The note block is read byte by byte, low byte first: the note's id at 4, the sequence of its
  // newest item at 8 and the note handle at 12.
  EXPECT_EQ(GlobalSize(block), 14u);
  EXPECT_TRUE(GlobalFlags(block) & GMEM_DDESHARE);
  auto* b = static_cast<BYTE*>(GlobalLock(block));
  EXPECT_EQ(b[4] | b[5] << 8, static_cast<int>(zubra::NoteIdOf(note)));
  EXPECT_EQ(b[8], 28);  // the newest item's sequence
  EXPECT_EQ(b[12] | b[13] << 8, note);
  GlobalUnlock(block);
  GlobalFree(block);

  // Fails just the 14-byte request, so other allocations go on working. block still holds the
  // handle freed above, so the final 0 shows that a failing MakeNoteBlock clears it.
  win16::faults::SetGlobalAllocFailure([](DWORD bytes) { return bytes == 14; });
  EXPECT_FALSE(fields->MakeNoteBlock(block));
  win16::faults::SetGlobalAllocFailure(nullptr);
  EXPECT_EQ(block, 0);
}

TEST_F(ZubraFieldsTest, EveryExchangeAppendsTheFieldsAgainWithoutLoadingTheLibraryAgain) {
  PutMovie(SoundAndPicture());
  SetData(DocInfo(2, 1, 1));
  HINSTANCE library = GetModuleHandle("KGZUBRA1");
  ASSERT_NE(library, 0);
  SetData(DocInfo(2, 1, 1));
  // A usage count of 1 after two exchanges shows that the second one kept the binding. Items are
  // added, not replaced: 28 fields make 56 rows after two rounds and 84 after the third, which
  // needs no new document information.
  EXPECT_EQ(GetModuleUsage(library), 1);
  EXPECT_EQ(ReadItems(note).size(), 56u);
  EXPECT_TRUE(fields->WriteAllFields());
  EXPECT_EQ(ReadItems(note).size(), 84u);
}

TEST_F(ZubraFieldsTest, EmptyMovie) {
  session.WriteFile("C:\\FILMER\\ANNAN.TXT", "");
  movie = std::make_unique<CKGMovieFile>(kMoviePath);
  ASSERT_TRUE(movie->CreateEmpty());
  SetData(DocInfo(2, 1, 1));
  auto items = ItemsByName();
  EXPECT_EQ(items["MovieDurationTenthsSeconds"].real, 0);
  EXPECT_EQ(items["SizeInK"].real, 0);
  // An empty movie is still a file of 560 bytes, and 560 / 1024 is cut to the 0 expected for
  // SizeInK.
  EXPECT_EQ(items["SizeInCharacters"].real, 560);
  EXPECT_EQ(items["MovieContents"].bytes, "ingen");
  // Without a picture the display size is an empty text, whereas the sound texts below are a
  // single blank.
  EXPECT_EQ(items["MovieDisplaySize"].bytes, "");
  EXPECT_EQ(items["MovieDisplaySizeVertical"].real, 0);
  EXPECT_EQ(items["MovieDisplaySizeHorizontal"].real, 0);
  for (const char* name : {"MovieSoundSampleRate", "MovieSoundSampleSize", "MovieSoundChannels",
                           "MovieSoundCompressionType"})
    EXPECT_EQ(items[name].bytes, " ") << name;
  for (const char* name : {"MovieSoundSampleRateNumber", "MovieSoundSampleSizeNumber", "MovieSoundChannelsNumber"})
    EXPECT_EQ(items[name].real, 0) << name;
}

TEST_F(ZubraFieldsTest, LengthsSizesAndYears) {
  // Picks values on both sides of a limit: 1234 ms is 12.34 tenths and goes down to 12, 1250 ms is
  // 12.5 and goes up to 13; 1023 bytes count as 0 K and 1024 as 1. The years lie on either side of
  // 2000.
  struct Case {
    size_t size;
    DWORD length;
    int year;
    double tenths, sizeInK;
  } cases[] = {
      {1023, 1234, 1995, 12, 0},
      {1024, 1250, 2005, 13, 1},
  };
  // Bound and read by hand instead of through SetData, because no movie is open yet. What was read
  // is kept, so the block can be freed before the fields are written.
  ASSERT_TRUE(fields->BindLibrary());
  HGLOBAL info = DocInfo(2, 1, 1);
  ASSERT_TRUE(fields->ReadDocInfo(info));
  GlobalFree(info);
  for (const Case& c : cases) {
    LONG mtime = LocalTime(c.year, 1, 15, 10, 0, 0);
    PutMovie(OfSize(c.size, c.length), mtime);
    ASSERT_TRUE(fields->WriteAllFields());
    // The second case adds its items after those of the first, so the newest item of each name is
    // the one to compare.
    EXPECT_EQ(NewestItem(note, "MovieDurationTenthsSeconds").real, c.tenths) << c.length;
    EXPECT_EQ(NewestItem(note, "SizeInCharacters").real, static_cast<double>(c.size));
    EXPECT_EQ(NewestItem(note, "SizeInK").real, c.sizeInK) << c.size;
    // Written as years since 1900, stored as the same moment.
    EXPECT_EQ(NewestItem(note, "LastRevisionDate").real, static_cast<double>(mtime)) << c.year;
  }
  // Without sound the sound fields are blank.
  EXPECT_EQ(NewestItem(note, "MovieSoundChannels").bytes, " ");
  EXPECT_EQ(NewestItem(note, "MovieContents").bytes, "endast bild");
}

TEST_F(ZubraFieldsTest, AnEmbeddedMovieSaysSo) {
  PutMovie(SoundAndPicture());
  // Changed after the movie is open, and early enough for the callback to report it when the
  // fields are written.
  refersToFile = FALSE;
  SetData(DocInfo(2, 1, 1));
  EXPECT_EQ(NewestItem(note, "MovieOLEEmbeddingState").bytes, "Infogad");
}

TEST_F(ZubraFieldsTest, AMovieThatCannotBeLoadedWritesNothing) {
  session.WriteFile(kMoviePath, "not a movie");
  movie = std::make_unique<CKGMovieFile>(kMoviePath);
  SetData(DocInfo(2, 1, 1));
  // The binding succeeds, since it does not depend on the movie; the writing is what fails. Having
  // no movie at all gives the same answer further down.
  EXPECT_TRUE(fields->IsBound());
  EXPECT_EQ(ReadItems(note).size(), 0u);
  EXPECT_FALSE(fields->WriteAllFields());
  movie.reset();
  EXPECT_FALSE(fields->WriteAllFields());
}

TEST_F(ZubraFieldsTest, HostFlagsCountOnlyWhileBound) {
  // Exchange needs the bit of value 2 in word 42 and a nonzero word 46; updates also need the
  // lowest bit of word 44. 0xFFFD has all bits but the 2, and 0xFFFE all but the lowest, which
  // shows that the other bits do not count.
  struct Case {
    WORD f42, f44, f46;
    BOOL exchange, updates;
  } cases[] = {
      {2, 1, 1, TRUE, TRUE},   {2, 0, 1, TRUE, FALSE}, {0, 1, 1, FALSE, FALSE},
      {2, 1, 0, FALSE, FALSE}, {0xFFFD, 1, 0xFFFF, FALSE, FALSE}, {0xFFFF, 0xFFFE, 0xFFFF, TRUE, FALSE},
  };
  PutMovie(SoundAndPicture());
  for (const Case& c : cases) {
    EXPECT_FALSE(fields->HostHasFieldExchange());
    SetData(DocInfo(c.f42, c.f44, c.f46));
    EXPECT_EQ(fields->HostHasFieldExchange(), c.exchange) << c.f42 << " " << c.f46;
    EXPECT_EQ(fields->HostAcceptsUpdates(), c.updates) << c.f44;
    fields->UnbindLibrary();
    EXPECT_FALSE(fields->HostHasFieldExchange());
    EXPECT_FALSE(fields->HostAcceptsUpdates());
    EXPECT_EQ(fields->GetNoteHandle(), note);  // kept across the unbind
  }
  // Each round bound the library and unbound it again, so no use of the module may be left over.
  EXPECT_EQ(GetModuleHandle("KGZUBRA1"), 0);
}

TEST_F(ZubraFieldsTest, ABlockTooSmallIsRefused) {
  PutMovie(SoundAndPicture());
  // One byte short of the note handle's end. The binding was made before the block was read and
  // therefore stays, but neither flags nor note are taken over.
  SetData(DocInfo(2, 1, 1, 309));
  EXPECT_TRUE(fields->IsBound());
  EXPECT_FALSE(fields->HostHasFieldExchange());
  EXPECT_EQ(fields->GetNoteHandle(), 0);
  EXPECT_EQ(ReadItems(note).size(), 0u);
  // Unterminated host text stays within its 256 bytes.
  HGLOBAL h = DocInfo(2, 1, 1, 400);
  auto* p = static_cast<BYTE*>(GlobalLock(h));
  // Fills the block from 50 to its end at 400, running over the note handle at 308 as well. The
  // flags at 42 to 46 keep their values, and they are what is checked below.
  std::memset(p + 50, 'x', 350);
  GlobalUnlock(h);
  EXPECT_TRUE(fields->ReadDocInfo(h));
  EXPECT_TRUE(fields->HostHasFieldExchange());
  GlobalFree(h);
}

TEST_F(ZubraFieldsTest, BindingFailuresAreSilentAndTriedAgain) {
  PutMovie(SoundAndPicture());
  std::string library = session.Host("C:\\KINOGLYF\\KGZUBRA1.DLL");
  std::filesystem::remove(library);
  // Counted before the attempt, so the comparison afterwards shows that binding put up no message
  // box of its own.
  size_t boxes = win16::user::MessageBoxLog().size();
  SetData(DocInfo(2, 1, 1));
  EXPECT_FALSE(fields->IsBound());
  EXPECT_EQ(win16::user::MessageBoxLog().size(), boxes);

  // A file of that name without the entries: loaded, found wanting, freed.
  std::filesystem::create_symlink(std::filesystem::path(WIN16_MODULE_DIR) / "MRVDIALG.DLL", library);
  SetData(DocInfo(2, 1, 1));
  EXPECT_FALSE(fields->IsBound());
  // The link is called KGZUBRA1.DLL but leads to MRVDIALG, hence the module name asked for.
  EXPECT_EQ(GetModuleHandle("MRVDIALG"), 0);
  std::filesystem::remove(library);

  // The runtime refuses to start.
  session.InstallModule("KGZUBRA1.DLL", "C:\\KINOGLYF");
  // The real library is found this time and it is the runtime behind it that fails. The library
  // must then be let go again, as the missing module handle confirms.
  zubra::SetApiInitStatus(zubra::kErrNotInitialised);
  SetData(DocInfo(2, 1, 1));
  EXPECT_FALSE(fields->IsBound());
  EXPECT_EQ(GetModuleHandle("KGZUBRA1"), 0);
  EXPECT_EQ(ReadItems(note).size(), 0u);

  zubra::SetApiInitStatus(0);
  // The same object binds once the cause is gone, so an earlier failure is not remembered. Exactly
  // 28 rows also shows that the failed attempts wrote nothing.
  SetData(DocInfo(2, 1, 1));
  EXPECT_TRUE(fields->IsBound());
  EXPECT_EQ(ReadItems(note).size(), 28u);
}

TEST_F(ZubraFieldsTest, NothingWithoutBinding) {
  PutMovie(SoundAndPicture());
  HGLOBAL block = 0;
  EXPECT_FALSE(fields->WriteAllFields());
  EXPECT_FALSE(fields->MakeNoteBlock(block));
  HGLOBAL info = DocInfo(2, 1, 1);
  // A well-formed block is refused as well while the library is unbound. ReadDocInfo does not free
  // it, so the test does.
  EXPECT_FALSE(fields->ReadDocInfo(info));
  GlobalFree(info);
  // The format numbers are there without a binding. Registering the same name again returns the
  // same number, which makes the comparison possible.
  EXPECT_NE(fields->GetDocInfoFormat(), 0);
  EXPECT_EQ(fields->GetDocInfoFormat(), RegisterClipboardFormat("ZubraDocInfo"));
  EXPECT_EQ(fields->GetNoteFormat(), RegisterClipboardFormat("ZubrahNote"));
}

TEST_F(ZubraFieldsTest, FindLibraryLooksBesideTheProgramThenWhereMervoIniSays) {
  CString found;
  EXPECT_TRUE(fields->FindLibrary(&found));
  EXPECT_EQ(found.str(), "C:\\KINOGLYF\\KGZUBRA1.DLL");
  std::filesystem::remove(session.Host("C:\\KINOGLYF\\KGZUBRA1.DLL"));
  // No entry has been written to MERVO.INI yet, so with the file beside the program gone there is
  // no second place to find it.
  EXPECT_FALSE(fields->FindLibrary(&found));
  session.InstallModule("KGZUBRA1.DLL", "C:\\MERVO\\KINO");
  // The entry holds the program's full path followed by a title; the library is expected in the
  // folder of that path.
  WritePrivateProfileString("Mervo Applications", "KINOGLYPH", "C:\\MERVO\\KINO\\KGMAKER.EXE Mervo Kinoglyph",
                            "MERVO.INI");
  // Emptied so that the path from the first search cannot pass for the result of this one.
  found.Empty();
  EXPECT_TRUE(fields->FindLibrary(&found));
  EXPECT_EQ(found.str(), "C:\\MERVO\\KINO\\KGZUBRA1.DLL");
  // A null pointer is allowed when just the presence of the library is asked for. BindLibrary then
  // shows that the second place serves for loading too.
  EXPECT_TRUE(fields->FindLibrary(nullptr));
  ASSERT_TRUE(fields->BindLibrary());
  fields->UnbindLibrary();
  // Names a folder without the library, so the entry alone is not enough: the file has to exist.
  WritePrivateProfileString("Mervo Applications", "KINOGLYPH", "C:\\ANNAN\\KGMAKER.EXE", "MERVO.INI");
  EXPECT_FALSE(fields->FindLibrary(&found));
}

TEST_F(ZubraFieldsTest, FieldListRowsWithExamplesOfTheMovie) {
  PutMovie(SoundAndPicture(75000), LocalTime(1995, 4, 3, 14, 7, 10));
  // Gives the "Med referenser" example below, because the list goes by this setting.
  referToFileSetting = TRUE;
  ASSERT_TRUE(fields->BuildFieldList());
  size_t size = SoundAndPicture(75000).Build().size();
  std::string grouped = std::to_string(size);
  grouped.insert(grouped.size() - 3, ".");
  // The rows are in list order, which differs from the order of writing. The examples also differ
  // from the written values: paths are in lower case, date and time are one blank apart instead of
  // two, LastRevisionDate is a fixed sample and MovieContents leaves out the captions.
  struct Row {
    const char* name;
    const char* type;
    std::string example;
  } rows[] = {
      {"MovieAuthor", "Text", "\xC5sa"},
      {"CompanyName", "Text", "Mervo AB"},
      {"MovieFileName", "Text", "c:\\filmer\\demo.kgm"},
      {"MovieBaseName", "Text", "demo.kgm"},
      {"MoviePathName", "Text", "c:\\filmer"},
      {"MovieFileSize", "Text", grouped + " byte"},
      {"SizeInCharacters", "Siffror", std::to_string(size)},
      {"SizeInK", "Siffror", std::to_string(size / 1024)},
      {"MovieFileDate", "Text", "4/3/95"},
      {"MovieFileTime", "Text", "2:07 pm"},
      {"MovieFileDateTime", "Text", "4/3/95 2:07 pm"},
      {"LastRevisionDate", "Tid", "18.19.18 idag"},
      {"Subject", "Text", "En film om f\xF6nster"},
      {"MovieDuration", "Text", "1 min. 15 sek."},
      {"MovieDurationTenthsSeconds", "Siffror", "750"},
      {"MovieContents", "Text", "ljud och bild"},
      {"MovieDisplaySize", "Text", "640 x 480 bildpunkter"},
      {"MovieDisplaySizeVertical", "Siffror", "480"},
      {"MovieDisplaySizeHorizontal", "Siffror", "640"},
      {"MovieSoundSampleRate", "Text", "22 kHz"},
      {"MovieSoundSampleRateNumber", "Siffror", "22050"},
      {"MovieSoundSampleSize", "Text", "16 bitar"},
      {"MovieSoundSampleSizeNumber", "Siffror", "16"},
      {"MovieSoundChannels", "Text", "2 (stereo)"},
      {"MovieSoundChannelsNumber", "Siffror", "2"},
      {"MovieSoundCompressionType", "Text", "IMA ADPCM (Sonavore)"},
      {"MovieOLEEmbeddingState", "Text", "Med referenser"},
      {"DocumentClass", "Text", "KinoglyphMoviev2"},
  };
  // Has to hold before the loop, which uses i as an index into the 28 rows.
  ASSERT_EQ(fields->m_fieldList.GetCount(), 28);
  int i = 0;
  for (POSITION p = fields->m_fieldList.GetHeadPosition(); p; ++i) {
    auto* field = static_cast<CEFXField*>(fields->m_fieldList.GetNext(p));
    EXPECT_STREQ(field->GetName(), rows[i].name);
    EXPECT_STREQ(field->GetType(), rows[i].type) << rows[i].name;
    EXPECT_EQ(std::string(field->GetExample()), rows[i].example) << rows[i].name;
    EXPECT_FALSE(field->IsSelected());
  }
  // A rebuild replaces the fields, selections and all.
  static_cast<CEFXField*>(fields->m_fieldList.GetHead())->SetSelected(TRUE);
  ASSERT_TRUE(fields->BuildFieldList());
  EXPECT_EQ(fields->m_fieldList.GetCount(), 28);
  EXPECT_FALSE(fields->m_fieldList.AnySelected());
}

TEST_F(ZubraFieldsTest, FieldListOfNoMovieShowsTheProgramAndFixedSamples) {
  // The fixture registers the program's path without writing a file there. This one supplies the
  // date for the examples; its two bytes do not show, as the size is a fixed sample.
  session.WriteFile("C:\\KINOGLYF\\KGMAKER.EXE", "MZ");
  CFileStatus status;
  ASSERT_TRUE(CFile::GetStatus("C:\\KINOGLYF\\KGMAKER.EXE", status));
  status.m_mtime = CTime(LocalTime(2005, 12, 24, 9, 30, 0));
  CFile::SetStatus("C:\\KINOGLYF\\KGMAKER.EXE", status);
  ASSERT_TRUE(fields->BuildFieldList());
  std::map<std::string, std::string> examples;
  for (POSITION p = fields->m_fieldList.GetHeadPosition(); p;) {
    auto* field = static_cast<CEFXField*>(fields->m_fieldList.GetNext(p));
    examples[field->GetName()] = field->GetExample();
  }
  EXPECT_EQ(examples["MovieFileName"], "c:\\kinoglyf\\kgmaker.exe");
  EXPECT_EQ(examples["MovieBaseName"], "kgmaker.exe");
  EXPECT_EQ(examples["MoviePathName"], "c:\\kinoglyf");
  EXPECT_EQ(examples["MovieFileDateTime"], "12/24/05 9:30 am");
  EXPECT_EQ(examples["MovieFileSize"], "123.456 byte");
  EXPECT_EQ(examples["SizeInCharacters"], "123456");
  // The samples agree with each other: 123456 / 1024 is cut to 120, and 3372 tenths are 337.2
  // seconds, shown as 5 min. 37 sek.
  EXPECT_EQ(examples["SizeInK"], "120");
  EXPECT_EQ(examples["Subject"], "Exempel p\xE5 beskrivning av film.");
  EXPECT_EQ(examples["MovieDuration"], "5 min. 37 sek.");
  EXPECT_EQ(examples["MovieDurationTenthsSeconds"], "3372");
  EXPECT_EQ(examples["MovieContents"], "ingen");
  EXPECT_EQ(examples["MovieDisplaySize"], "640 x 480 bildpunkter");
  EXPECT_EQ(examples["MovieSoundSampleRate"], "11 kHz");
  EXPECT_EQ(examples["MovieSoundSampleRateNumber"], "11025");
  EXPECT_EQ(examples["MovieSoundSampleSize"], "8 bitar");
  EXPECT_EQ(examples["MovieSoundChannels"], "1 (mono)");
  EXPECT_EQ(examples["MovieSoundCompressionType"], "ingen");
  EXPECT_EQ(examples["MovieOLEEmbeddingState"], "Infogad");
  EXPECT_EQ(examples["MovieAuthor"], "Ok\xE4nt");
}

TEST_F(ZubraFieldsTest, StartUpTellsOfAMissingLibraryAndRepairsTheFormats) {
  CERegSettings settings;
  fields->InitAtStartUp(settings);
  EXPECT_EQ(fields->m_fieldList.GetCount(), 28);
  char value[64];
  // RegQueryValue takes the buffer size in n and leaves the length of the value there, so n is set
  // again before each query.
  LONG n = sizeof value;
  ASSERT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, "KinoglyphMoviev2\\protocol\\StdFileEditing\\SetDataFormats", value, &n), 0);
  EXPECT_STREQ(value, "ZubraDocInfo");
  n = sizeof value;
  ASSERT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, "KinoglyphMoviev2\\protocol\\StdFileEditing\\RequestDataFormats", value, &n), 0);
  EXPECT_STREQ(value, "ZubrahNote");

  // Values that stand are not written again.
  struct stat before {}, after {};
  // A file replaced by a new one gets another inode number, so an equal number means that the
  // registry file was left alone.
  ASSERT_EQ(stat(session.Host("C:\\WINDOWS\\REG.DAT").c_str(), &before), 0);
  fields->InitAtStartUp(settings);
  ASSERT_EQ(stat(session.Host("C:\\WINDOWS\\REG.DAT").c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);

  // A value that differs only in case is put right.
  RegSetValue(HKEY_CLASSES_ROOT, "KinoglyphMoviev2\\protocol\\StdFileEditing\\RequestDataFormats", REG_SZ,
              "zubrahnote", 10);
  fields->InitAtStartUp(settings);
  n = sizeof value;
  RegQueryValue(HKEY_CLASSES_ROOT, "KinoglyphMoviev2\\protocol\\StdFileEditing\\RequestDataFormats", value, &n);
  EXPECT_STREQ(value, "ZubrahNote");
  EXPECT_EQ(win16::user::MessageBoxLog().size(), 0u);

  std::filesystem::remove(session.Host("C:\\KINOGLYF\\KGZUBRA1.DLL"));
  // Answered in advance, since the box appears inside InitAtStartUp and the test cannot act until
  // that returns.
  win16::user::AnswerNextBox(IDOK);
  fields->InitAtStartUp(settings);
  ASSERT_EQ(win16::user::MessageBoxLog().size(), 1u);
  const auto& box = win16::user::MessageBoxLog().back();
  EXPECT_EQ(box.text,
            "Kan inte l\xE4sa in filen KGZUBRA1.DLL fr\xE5n det dynamiska biblioteket."
            "\n\nDu kan inte dela data med Mervo Zubra-dokument med hj\xE4lp av Zubra /FX."
            "\n\nFilen finns inte eller kan vara skadad. Du kanske m\xE5ste installera om Kinoglyph.");
  // The low four bits hold the choice of buttons; the icon bits above them are left out of the
  // comparison.
  EXPECT_EQ(box.type & 0x0F, static_cast<UINT>(MB_OK));
  // The field list is built without the library too, so a missing file costs the exchange but not
  // the examples.
  EXPECT_EQ(fields->m_fieldList.GetCount(), 28);
}

TEST_F(ZubraFieldsTest, MoviePropertyTexts) {
  PutMovie(SoundAndPicture(75000));
  CString t;
  movie->GetDurationText(t);
  EXPECT_EQ(t.str(), "1 min. 15 sek.");
  movie->GetSampleRateText(t);
  EXPECT_EQ(t.str(), "22 kHz");
  movie->GetSampleBitsText(t);
  EXPECT_EQ(t.str(), "16 bitar");
  movie->GetChannelsText(t);
  EXPECT_EQ(t.str(), "2 (stereo)");
  // FALSE leaves out the name in brackets but keeps the blank before it; the written field has the
  // full "IMA ADPCM (Sonavore)".
  movie->GetCompressionText(t, FALSE);
  EXPECT_EQ(t.str(), "IMA ADPCM ");
  movie->GetSizeText(t);
  EXPECT_EQ(t.str().substr(t.str().size() - 5), " byte");
  EXPECT_TRUE(movie->HasCaptions());
  // With captions switched off, the contents written below lose the "(med bildtext)" that the same
  // kind of movie has otherwise.
  movie->SetCaptionsShown(0);
  EXPECT_FALSE(movie->HasCaptions());
  SetData(DocInfo(2, 1, 1));
  EXPECT_EQ(NewestItem(note, "MovieContents").bytes, "ljud och bild");
}

}  // namespace

/*
 * Passes a movie's properties to the container's note through functions looked up at run time in a
 * separate library. BindLibrary comes first, then ReadDocInfo, which supplies the note handle that
 * WriteAllFields and MakeNoteBlock hand to the library; UnbindLibrary ends the exchange. The
 * m_bound flag guards all of these steps. BuildFieldList stands apart: it needs no library and
 * fills a list with example values, taken from the current movie where there is one and from fixed
 * samples otherwise.
 */
#include "dialogs/zubra_fields.h"

#include <cstring>
#include <new>

#include <foundation/datetimeformat.h>
#include <foundation/numberformat.h>
#include <foundation/regsettings.h>
#include <foundation/stringutil.h>
#include <framework/app.h>
#include <framework/exceptions.h>
#include <framework/file.h>
#include <framework/resources.h>

#include "movie_file.h"
#include "resources/resource.h"

namespace {

// Indices into FXFieldName.
enum Field {
  // The order must match kFieldNames below, because the constructor copies that table into
  // FXFieldName by position. A name added in one place alone would shift the names after it.
  kMovieAuthor, kCompanyName, kMovieFileName, kMovieBaseName, kMoviePathName, kMovieFileSize,
  kMovieFileDate, kMovieFileTime, kMovieFileDateTime, kMovieDuration, kMovieDurationTenthsSeconds,
  kMovieContents, kMovieDisplaySize, kMovieDisplaySizeVertical, kMovieDisplaySizeHorizontal,
  kMovieSoundSampleRate, kMovieSoundSampleRateNumber, kMovieSoundSampleSize,
  kMovieSoundSampleSizeNumber, kMovieSoundChannels, kMovieSoundChannelsNumber,
  kMovieSoundCompressionType, kMovieOLEEmbeddingState, kDocumentClass, kLastRevisionDate,
  kSizeInK, kSizeInCharacters, kSubject,
};

constexpr const char* kFieldNames[CKGZubraFields::kFieldCount] = {
    "MovieAuthor", "CompanyName", "MovieFileName", "MovieBaseName", "MoviePathName",
    "MovieFileSize", "MovieFileDate", "MovieFileTime", "MovieFileDateTime", "MovieDuration",
    "MovieDurationTenthsSeconds", "MovieContents", "MovieDisplaySize", "MovieDisplaySizeVertical",
    "MovieDisplaySizeHorizontal", "MovieSoundSampleRate", "MovieSoundSampleRateNumber",
    "MovieSoundSampleSize", "MovieSoundSampleSizeNumber", "MovieSoundChannels",
    "MovieSoundChannelsNumber", "MovieSoundCompressionType", "MovieOLEEmbeddingState",
    "DocumentClass", "LastRevisionDate", "SizeInK", "SizeInCharacters", "Subject",
};

// The document-information block: the parts read, and the least size.
constexpr DWORD kDocInfoSize = 310;
// The text area ends at 50 + 256 = 306, exactly where the first of the two trailing words begins.
constexpr size_t kHostTextOffset = 50, kHostTextSize = 256;

CString Text(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

// Puts the low byte first and reads byte by byte, so the offset needs no alignment: bytes 34 12
// (hex) give 0x1234.
WORD WordAt(const BYTE* p, size_t offset) { return static_cast<WORD>(p[offset] | p[offset + 1] << 8); }

// Length in tenths of a second, rounded half up from hundredths.
LONG TenthsOf(DWORD length) { return (static_cast<LONG>(length) / 10 + 5) / 10; }

// The buffer is zeroed and one byte longer than the size passed, so the name is terminated even
// when it is cut at 256 characters.
CString ProgramFileName() {
  char name[257] = {0};
  GetModuleFileName(AfxGetInstanceHandle(), name, 256);
  return CString(name);
}

}  // namespace

// Registering the same name gives the same format number in every program of the session, which is
// how the container and this program agree on the two formats. The name members have their initial
// values before this body runs.
CKGZubraFields::CKGZubraFields() {
  for (int i = 0; i < kFieldCount; ++i) FXFieldName[i] = kFieldNames[i];
  m_docInfoFormat = static_cast<WORD>(RegisterClipboardFormat(m_docInfoFormatName));
  m_noteFormat = static_cast<WORD>(RegisterClipboardFormat(m_noteFormatName));
}

CKGZubraFields::~CKGZubraFields() = default;

// Looks beside the program file first, then in the directory of the program named in the host's
// INI file. The full name comes from the successful OpenFile; fullName may be null when just the
// existence matters.
BOOL CKGZubraFields::FindLibrary(CString* fullName) {
  try {
    CString path = ProgramFileName();
    CEStringUtil::RemoveFileName(path);
    CEStringUtil::AddBackslash(path);
    path += m_libraryName;
    OFSTRUCT ofs{};
    // OF_EXIST opens and closes the file again, so there is no handle to release; it also fills
    // ofs.szPathName, which is returned below.
    if (OpenFile(path, &ofs, OF_EXIST) == HFILE_ERROR) {
      char value[257] = {0};
      // The default is empty, so a missing file, section or key ends the search as not found.
      GetPrivateProfileString(m_host.mervoSection, m_host.mervoKey, "", value, 256, m_host.mervoIni);
      if (!value[0]) return FALSE;
      // The value names the program file; a title may follow a blank.
      if (char* blank = std::strchr(value, ' ')) *blank = 0;
      path = value;
      CEStringUtil::RemoveFileName(path);
      CEStringUtil::AddBackslash(path);
      path += m_libraryName;
      if (OpenFile(path, &ofs, OF_EXIST) == HFILE_ERROR) return FALSE;
    }
    if (fullName) *fullName = ofs.szPathName;
    return TRUE;
  } catch (CMemoryException* e) {
    // The exception object is on the heap and is deleted here because it is not thrown on. Running
    // out of memory therefore counts as not found.
    e->Delete();
    return FALSE;
  }
}

// Safe to repeat: a second call while bound returns at once and takes no further reference on the
// library, so one UnbindLibrary undoes any number of calls.
BOOL CKGZubraFields::BindLibrary() {
  if (m_bound) return TRUE;
  CString name;
  if (!FindLibrary(&name)) return FALSE;
  m_library = LoadLibrary(name);
  // LoadLibrary reports failure as a value up to 32, which is no handle and must not be freed. It
  // stays in m_library, so m_bound is the member that tells whether the library can be used.
  if (m_library <= 32) return FALSE;
  m_friendlyInit = win16::Proc<kgzubra1::FriendlyInitFn>(GetProcAddress(m_library, "ZubraFriendlyInit"));
  m_friendlyTerm = win16::Proc<kgzubra1::FriendlyTermFn>(GetProcAddress(m_library, "ZubraFriendlyTerm"));
  // NoteCopy is optional: it is left out of the test below, and without it MakeNoteBlock refuses
  // while the field setters still work.
  m_noteCopy = win16::Proc<kgzubra1::NoteCopyFn>(GetProcAddress(m_library, "NoteCopy"));
  m_setStringField = win16::Proc<kgzubra1::SetStringFieldFn>(GetProcAddress(m_library, "SetZubraStringField"));
  m_setNumberField = win16::Proc<kgzubra1::SetNumberFieldFn>(GetProcAddress(m_library, "SetZubraNumberField"));
  m_setDateTime = win16::Proc<kgzubra1::DateTimeFn>(GetProcAddress(m_library, "SetZubraDateTime"));
  // The order of the test matters: the library's init function runs only once all required entries
  // are found. When it answers 0 the library is released without calling its term function.
  if (!m_friendlyInit || !m_friendlyTerm || !m_setStringField || !m_setNumberField || !m_setDateTime ||
      m_friendlyInit() == 0) {
    m_friendlyInit = nullptr;
    m_friendlyTerm = nullptr;
    m_noteCopy = nullptr;
    m_setStringField = nullptr;
    m_setNumberField = nullptr;
    m_setDateTime = nullptr;
    FreeLibrary(m_library);
    m_library = 0;
    return FALSE;
  }
  m_bound = TRUE;
  return TRUE;
}

// The term function must run while the library is still loaded, and the pointers are cleared
// because they lead nowhere after FreeLibrary. The values from ReadDocInfo are kept, so after a
// new bind they are those of the earlier block until another one is read.
void CKGZubraFields::UnbindLibrary() {
  if (!m_bound) return;
  m_friendlyTerm();
  m_friendlyInit = nullptr;
  m_friendlyTerm = nullptr;
  m_noteCopy = nullptr;
  m_setStringField = nullptr;
  m_setNumberField = nullptr;
  m_setDateTime = nullptr;
  if (m_library) FreeLibrary(m_library);
  m_library = 0;
  m_bound = FALSE;
}

// Copies what is needed out of the block, so the block can go away afterwards. It is unlocked but
// not freed here and remains the caller's. On a refusal the values of the previous block stay as
// they were.
BOOL CKGZubraFields::ReadDocInfo(HGLOBAL docInfo) {
  if (!m_bound) return FALSE;
  // The block comes from the container: one too small is refused.
  if (GlobalSize(docInfo) < kDocInfoSize) return FALSE;
  const BYTE* p = static_cast<const BYTE*>(GlobalLock(docInfo));
  if (!p) return FALSE;
  m_hostWord306 = WordAt(p, 306);
  m_noteHandle = WordAt(p, 308);
  // The scan stops after 255 characters, so text without a terminator cannot run on into the words
  // at 306 and 308.
  const char* text = reinterpret_cast<const char*>(p + kHostTextOffset);
  size_t n = 0;
  while (n < kHostTextSize - 1 && text[n]) ++n;
  m_hostText = CString(std::string(text, n).c_str());
  m_hostWord48 = WordAt(p, 48);
  m_hostFlags42 = WordAt(p, 42);
  m_hostFlags44 = WordAt(p, 44);
  m_hostFlags46 = WordAt(p, 46);
  GlobalUnlock(docInfo);
  return TRUE;
}

// Two separate flag words must agree: with bit 1 set in the word at 42 but bit 0 clear in the word
// at 46 the answer is FALSE.
BOOL CKGZubraFields::HostHasFieldExchange() {
  return m_bound && (m_hostFlags42 & 2) && (m_hostFlags46 & 1);
}

// Adds a third condition, bit 0 of the word at 44, so a host may have field exchange and still
// take no updates.
BOOL CKGZubraFields::HostAcceptsUpdates() { return m_bound && HostHasFieldExchange() && (m_hostFlags44 & 1); }

// The index is a Field value and is not range checked. TRUE means that the call was made, not that
// the library reported success.
BOOL CKGZubraFields::SetString(int index, LPCSTR value) {
  if (!m_bound) return FALSE;
  m_setStringField(m_noteHandle, FXFieldName[index], value);
  return TRUE;
}

BOOL CKGZubraFields::SetNumber(int index, LONG value) {
  if (!m_bound) return FALSE;
  m_setNumberField(m_noteHandle, FXFieldName[index], value);
  return TRUE;
}

// The library takes pointers to the parts, so they are held in locals that live until the call
// returns.
BOOL CKGZubraFields::SetDateTime(int index, const CTime& time) {
  if (!m_bound) return FALSE;
  WORD second = static_cast<WORD>(time.GetSecond()), minute = static_cast<WORD>(time.GetMinute()),
       hour = static_cast<WORD>(time.GetHour()), day = static_cast<WORD>(time.GetDay()),
       month = static_cast<WORD>(time.GetMonth()), weekday = static_cast<WORD>(time.GetDayOfWeek());
  int y = time.GetYear();
  // Years are passed as counted from 1900: 1995 becomes 95 and 2003 becomes 103.
  WORD year = static_cast<WORD>(y > 1900 ? y - 1900 : y);
  m_setDateTime(m_noteHandle, FXFieldName[index], &second, &minute, &hour, &day, &month, &year, &weekday);
  return TRUE;
}

BOOL CKGZubraFields::SetFileNames(const CString& path) {
  if (!m_bound) return FALSE;
  // The helpers cut their argument in place, so each part starts from its own copy. MovieFileName
  // receives the whole path, not the bare name.
  CString base = path, directory = path;
  CEStringUtil::RemoveDirectory(base);
  CEStringUtil::RemoveFileName(directory);
  SetString(kMovieFileName, path);
  SetString(kMovieBaseName, base);
  SetString(kMoviePathName, directory);
  return TRUE;
}

BOOL CKGZubraFields::SetDisplaySize(WORD width, WORD height) {
  if (!m_bound) return FALSE;
  SetNumber(kMovieDisplaySizeVertical, height);
  SetNumber(kMovieDisplaySizeHorizontal, width);
  return TRUE;
}

// ReadDocInfo must have run, since each setter addresses the note by the stored handle. Binding
// and the movie are checked up front, and the results of the single setters are not looked at.
BOOL CKGZubraFields::WriteAllFields() {
  if (!m_bound) return FALSE;
  // An unset callback is treated like a document without a movie, because calling an empty
  // std::function would throw.
  CKGZubraHost::CurrentMovie current = m_host.currentMovie ? m_host.currentMovie() : CKGZubraHost::CurrentMovie{};
  CKGMovieFile* movie = current.file;
  if (!movie || (!movie->IsLoaded() && !movie->Load())) return FALSE;
  CEDateTimeFormat dates;
  const CString path = movie->GetPath();
  DWORD size = movie->GetMovieSize();
  DWORD length = movie->GetLength();
  // A movie of size 0 is written as silent without being asked for its sound.
  BOOL sound = size != 0 && movie->HasSound();
  CString text;

  movie->GetAuthor(text);
  SetString(kMovieAuthor, text);
  movie->GetCompany(text);
  SetString(kCompanyName, text);
  SetFileNames(path);
  SetNumber(kMovieDurationTenthsSeconds, TenthsOf(length));
  movie->GetDurationText(text);
  SetString(kMovieDuration, text);
  SetNumber(kSizeInCharacters, static_cast<LONG>(size));
  // Whole kilobytes, rounded down: 2047 bytes give 1.
  SetNumber(kSizeInK, static_cast<LONG>(size / 1024));
  movie->GetSizeText(text);
  SetString(kMovieFileSize, text);

  // One status read serves the four date fields; without it the texts
  // are empty and no date is written.
  CFileStatus status;
  BOOL haveTime = !path.IsEmpty() && CFile::GetStatus(path, status);
  CString date, time;
  if (haveTime) {
    dates.AppendDate(date, status.m_mtime.GetTime());
    dates.AppendTime(time, status.m_mtime.GetTime(), FALSE);
  }
  SetString(kMovieFileDate, date);
  SetString(kMovieFileDateTime, haveTime ? CString(date + "  " + time) : CString());
  SetString(kMovieFileTime, time);
  if (haveTime) SetDateTime(kLastRevisionDate, status.m_mtime);

  movie->GetDescription(text);
  SetString(kSubject, text);
  movie->GetContentText(text);
  if (movie->HasCaptions()) text += Text(IDS_FX_WITH_CAPTIONS);
  SetString(kMovieContents, text);
  movie->GetDisplaySizeText(text);
  SetString(kMovieDisplaySize, text);
  SetDisplaySize(movie->GetDisplayWidth(), movie->GetDisplayHeight());

  // A silent movie gets a single blank in the sound texts and 0 in the numbers, so values from an
  // earlier movie do not remain in the note. The choice is made at each call because text still
  // holds the previous property when there is no sound.
  const char* blank = " ";
  if (sound) movie->GetSampleRateText(text);
  SetString(kMovieSoundSampleRate, sound ? LPCSTR(text) : blank);
  SetNumber(kMovieSoundSampleRateNumber, sound ? movie->GetSampleRate() : 0);
  if (sound) movie->GetSampleBitsText(text);
  SetString(kMovieSoundSampleSize, sound ? LPCSTR(text) : blank);
  SetNumber(kMovieSoundSampleSizeNumber, sound ? movie->GetSampleBits() : 0);
  if (sound) movie->GetChannelsText(text);
  SetString(kMovieSoundChannels, sound ? LPCSTR(text) : blank);
  SetNumber(kMovieSoundChannelsNumber, sound ? movie->GetChannels() : 0);
  if (sound) movie->GetCompressionText(text, TRUE);
  SetString(kMovieSoundCompressionType, sound ? LPCSTR(text) : blank);

  // This reports the state of the current document, whereas the example in BuildFieldList follows
  // the user's setting.
  SetString(kMovieOLEEmbeddingState, Text(current.refersToMovieFile ? IDS_FX_REFERENCED : IDS_FX_EMBEDDED));
  SetString(kDocumentClass, m_host.typeId);
  return TRUE;
}

// On success the caller owns the block and it is already unlocked. If allocation or locking fails,
// block is 0; if the library or NoteCopy is missing, block is left untouched.
BOOL CKGZubraFields::MakeNoteBlock(HGLOBAL& block) {
  if (!m_bound || !m_noteCopy) return FALSE;
  block = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE | GMEM_ZEROINIT, 14);
  if (!block) return FALSE;
  void* p = GlobalLock(block);
  if (!p) {
    GlobalFree(block);
    block = 0;
    return FALSE;
  }
  m_noteCopy(m_noteHandle, p);
  GlobalUnlock(block);
  return TRUE;
}

// Works unbound and without a movie. After a failure the list keeps the rows added so far, because
// it is emptied only at the start.
BOOL CKGZubraFields::BuildFieldList() {
  m_fieldList.DeleteAll();
  try {
    CString typeText = Text(IDS_FX_TYPE_TEXT), typeNumber = Text(IDS_FX_TYPE_NUMBER),
            typeTime = Text(IDS_FX_TYPE_TIME);
    CKGZubraHost::CurrentMovie current = m_host.currentMovie ? m_host.currentMovie() : CKGZubraHost::CurrentMovie{};
    // An empty movie takes the place of a missing one, so the calls below need no null test. It
    // must outlive the reference on the next line.
    CKGMovieFile none;
    CKGMovieFile& movie = current.file ? *current.file : none;
    CENumberFormat numbers;
    CEDateTimeFormat dates;
    auto digits = [&](LONG v) {
      CString t;
      numbers.AppendLong(t, v);
      return t;
    };

    CString p = movie.GetPath();
    // With no movie file the program's own file supplies the names, date and time, so those
    // examples show real values.
    if (p.IsEmpty()) p = ProgramFileName();
    CString lower = p;
    lower.MakeLower();
    CString base = lower, directory = lower;
    CEStringUtil::RemoveDirectory(base);
    CEStringUtil::RemoveFileName(directory);

    DWORD size = movie.GetPath().IsEmpty() ? 0 : movie.GetMovieSize();
    // The sample feeds all three size rows, which keeps them consistent: 123456 bytes also give
    // 123456 / 1024 = 120 in SizeInK.
    LONG s = size ? static_cast<LONG>(size) : 123456;
    CString sizeText;
    movie.FormatByteCount(s, sizeText);

    CFileStatus status;
    CString date, time;
    if (CFile::GetStatus(p, status)) {
      dates.AppendDate(date, status.m_mtime.GetTime());
      dates.AppendTime(time, status.m_mtime.GetTime(), FALSE);
    }

    DWORD length = movie.GetLength();
    BOOL picture = movie.HasPicture(), sound = movie.HasSound();
    CString author, company, subject, duration, contents, display, rate, bits, channels, compression;
    movie.GetAuthor(author);
    movie.GetCompany(company);
    movie.GetDescription(subject);
    if (subject.IsEmpty()) subject = Text(IDS_FX_EXAMPLE_SUBJECT);
    if (length)
      movie.GetDurationText(duration);
    else
      duration = CString("5") + Text(IDS_MINUTES) + "37" + Text(IDS_SECONDS);
    movie.GetContentText(contents);
    if (picture)
      movie.GetDisplaySizeText(display);
    else
      display = CString("640") + Text(IDS_SIZE_TIMES) + "480" + Text(IDS_PIXELS);
    if (sound) {
      movie.GetSampleRateText(rate);
      movie.GetSampleBitsText(bits);
      movie.GetChannelsText(channels);
      movie.GetCompressionText(compression, TRUE);
    } else {
      // The samples go through the movie's own formatters, so they look like real values and match
      // the numbers 11025, 8 and 1 in the rows below.
      movie.FormatSampleRate(11025, rate);
      movie.FormatSampleBits(8, bits);
      movie.FormatChannels(1, channels);
      compression = Text(IDS_NONE);
    }
    BOOL referToFile = m_host.referToFileSetting && m_host.referToFileSetting();

    struct Row {
      int field;
      // A reference to one of the three type strings above, which live as long as the table.
      const CString& type;
      CString example;
    };
    // The row order is the order of the list and differs from the enum, so each row names its
    // field. Where the movie has no length, 3372 tenths are 337.2 seconds, in step with the sample
    // text of 5 minutes 37 seconds.
    const Row rows[kFieldCount] = {
        {kMovieAuthor, typeText, author},
        {kCompanyName, typeText, company},
        {kMovieFileName, typeText, lower},
        {kMovieBaseName, typeText, base},
        {kMoviePathName, typeText, directory},
        {kMovieFileSize, typeText, sizeText},
        {kSizeInCharacters, typeNumber, digits(s)},
        {kSizeInK, typeNumber, digits(s / 1024)},
        {kMovieFileDate, typeText, date},
        {kMovieFileTime, typeText, time},
        {kMovieFileDateTime, typeText, date.IsEmpty() ? CString() : CString(date + " " + time)},
        {kLastRevisionDate, typeTime, Text(IDS_FX_EXAMPLE_TIME)},
        {kSubject, typeText, subject},
        {kMovieDuration, typeText, duration},
        {kMovieDurationTenthsSeconds, typeNumber, length ? digits(TenthsOf(length)) : CString("3372")},
        {kMovieContents, typeText, contents},
        {kMovieDisplaySize, typeText, display},
        {kMovieDisplaySizeVertical, typeNumber, picture ? digits(movie.GetDisplayHeight()) : CString("480")},
        {kMovieDisplaySizeHorizontal, typeNumber, picture ? digits(movie.GetDisplayWidth()) : CString("640")},
        {kMovieSoundSampleRate, typeText, rate},
        {kMovieSoundSampleRateNumber, typeNumber, sound ? digits(movie.GetSampleRate()) : CString("11025")},
        {kMovieSoundSampleSize, typeText, bits},
        {kMovieSoundSampleSizeNumber, typeNumber, sound ? digits(movie.GetSampleBits()) : CString("8")},
        {kMovieSoundChannels, typeText, channels},
        {kMovieSoundChannelsNumber, typeNumber, sound ? digits(movie.GetChannels()) : CString("1")},
        {kMovieSoundCompressionType, typeText, compression},
        {kMovieOLEEmbeddingState, typeText, Text(referToFile ? IDS_FX_REFERENCED : IDS_FX_EMBEDDED)},
        {kDocumentClass, typeText, m_host.typeId},
    };
    for (int i = 0; i < kFieldCount; ++i) {
      CEFXField* field = m_fieldList.CreateField();
      if (!field) return FALSE;
      field->SetName(FXFieldName[rows[i].field]);
      field->SetType(rows[i].type);
      field->SetExample(rows[i].example);
      field->SetPosition(m_fieldList.AddTail(field));
      // The index is the row number, not the Field value: SizeInCharacters gets 6 here although
      // its place in FXFieldName is 26.
      field->SetIndex(static_cast<WORD>(i));
    }
    return TRUE;
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
}

// A missing library does not stop the start: after the message the list is still built and the
// formats are still registered.
void CKGZubraFields::InitAtStartUp(CERegSettings& settings) {
  if (!FindLibrary(nullptr)) {
    CString text;
    AfxFormatString1(text, IDS_CANNOT_LOAD_LIBRARY, m_libraryName);
    text += Text(IDS_NO_ZUBRA_FX);
    text += Text(IDS_FILE_MISSING_OR_DAMAGED);
    AfxMessageBox(text, MB_OK);
  }
  BuildFieldList();
  // The result is kept so that the settings are closed at the end only if this call opened them.
  BOOL opened = settings.Open();
  settings.SetBaseKey(m_host.typeId);
  const CString* pairs[2][2] = {{&m_setFormatsKey, &m_docInfoFormatName},
                                {&m_requestFormatsKey, &m_noteFormatName}};
  for (auto& pair : pairs) {
    CString value;
    // The comparison runs only after a successful query, and an entry that already matches is not
    // written again.
    if (!settings.QueryString(*pair[0], value) || std::strcmp(value, *pair[1]) != 0)
      settings.SetString(*pair[0], *pair[1]);
  }
  if (opened) settings.Close();
}

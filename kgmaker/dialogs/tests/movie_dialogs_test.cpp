// The movie open, save and read dialogs on real movie and WAVE files: the
// checks of Combine, of WAVE files and of saving, the file request they
// leave, and the application's file prompt with its flags and the last
// movie directory.
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <framework/app.h>
#include <win16/charset.h>

#include "../../movie/tests/movie_builder.h"
#include "dialogs/movie_dialogs.h"
#include "dialogs_fixture.h"
#include "resources/resource.h"
#include "shell/app.h"
#include "stage.h"

using namespace kgtest;
using namespace kg::movie;
using namespace kg::movie::testing;
using win16::user::AnswerNextBox;
using win16::user::ClickDlgItem;
using win16::user::MessageBoxLog;
using win16::user::QueueDialogAnswer;

namespace {

std::string Utf8(const std::string& ansi) { return win16::charset::AnsiToUtf8(ansi); }

// Expected texts are loaded from the program's own string table, so a reworded resource does not
// break the tests that use it.
std::string Text(UINT id) {
  CString s;
  s.LoadString(id);
  return Utf8(static_cast<LPCSTR>(s));
}

std::string Format1(UINT id, const std::string& arg);

// COMMDLG's own questions of a save.
std::string Create(const std::string& name) {
  return "Filen C:\\FILMER\\" + name + " finns inte.\n\nVill du skapa filen?";
}
std::string Overwrite(const std::string& name) {
  return "C:\\FILMER\\" + name + " finns redan.\n\nVill du ersätta den befintliga filen?";
}

std::string Format1(UINT id, const std::string& arg) {
  CString s;
  AfxFormatString1(s, id, win16::charset::Utf8ToAnsi(arg).c_str());
  return Utf8(static_cast<LPCSTR>(s));
}

// A movie with the given tracks and length in milliseconds.
std::string Movie(bool sound, bool picture, DWORD length, WORD compression = 0) {
  // The length is written as given and not worked out from the sound, which is 1000 bytes of
  // filler in any case. A file can therefore claim 15.1 seconds and still be small.
  TestMovie m;
  m.flags = static_cast<WORD>((sound ? MOVIE_FLAG_SOUND : 0) | (picture ? MOVIE_FLAG_PICTURE : 0));
  m.length = length;
  if (picture) m.width = 320, m.height = 200;
  if (sound) {
    m.items.push_back({DIR_SOUND_FORMAT, 1, SoundFormat(11025, 8, 1, compression, 2)});
    m.items.push_back({DIR_SOUND_DATA, 2, Filler(1000, 3)});
  }
  Bytes b = m.Build();
  return std::string(b.begin(), b.end());
}

// Low byte first, as RIFF files store their numbers; Put32 builds on this and writes the low word
// first.
void Put16(std::string& s, int v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
void Put32(std::string& s, DWORD v) {
  Put16(s, int(v & 0xFFFF));
  Put16(s, int(v >> 16));
}

// A RIFF WAVE file: its format chunk and seconds of silence.
std::string Wave(WORD tag, DWORD rate, WORD bits, WORD channels, DWORD tenths) {
  // Four-bit sound would give 0 bytes per sample, so it counts as 1. With 16 bits and one channel,
  // or 8 bits and two, a block is 2 bytes.
  DWORD blockAlign = channels * (bits / 8 ? bits / 8 : 1);
  DWORD avg = rate * blockAlign;
  if (tag == 0x11) blockAlign = 256, avg = 5600;  // IMA ADPCM as the program writes it
  // The length is in tenths of a second. At 11025 bytes a second, 100 tenths make 110250 bytes,
  // and 151 tenths make 166477 after rounding down, which still shows as 15.1 seconds.
  DWORD dataBytes = avg * tenths / 10;
  std::string s = "RIFF";
  // The size counts what follows this field: 4 bytes for "WAVE", 8 + 16 for the format chunk and 8
  // for the data chunk's header, 36 in all, and then the sound itself.
  Put32(s, 4 + 8 + 16 + 8 + dataBytes);
  s += "WAVEfmt ";
  Put32(s, 16);
  Put16(s, tag);
  Put16(s, channels);
  Put32(s, rate);
  Put32(s, avg);
  Put16(s, int(blockAlign));
  Put16(s, bits);
  s += "data";
  Put32(s, dataBytes);
  s += std::string(dataBytes, char(0x80));
  return s;
}

// Lets the dialog's own posted messages (Combine's OK) run.
void Pump(HWND dialog) {
  MSG m;
  // The window is tested before each message because one of them may close the dialog. PeekMessage
  // does not wait, so the loop also ends once the queue is empty.
  while (IsWindow(dialog) && PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
    if (!IsDialogMessage(dialog, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
}

// CView leaves OnDraw pure virtual, so a view needs this much before it can be created.
class CTestView : public CView {
 public:
  void OnDraw(CDC*) override {}
};

class MovieDialogsTest : public DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    MessageBoxLog().clear();
    // The notices are off by default here, since an extra dialog would use up answers meant for
    // others. The tests about the notices turn them on again.
    app.SetHideImportMovieMsg(1);
    app.SetHideExportMovieMsg(1);
    // One file for each mix of tracks, all 10 seconds long. LJUD149 and LJUD151 lie on either side
    // of a difference of 5 seconds from that length, where Combine begins to ask.
    session.WriteFile("C:\\FILMER\\BILD.KGM", Movie(false, true, 10000));
    session.WriteFile("C:\\FILMER\\LJUD.KGM", Movie(true, false, 10000));
    session.WriteFile("C:\\FILMER\\BADA.KGM", Movie(true, true, 10000));
    session.WriteFile("C:\\FILMER\\LJUD149.KGM", Movie(true, false, 14900));
    session.WriteFile("C:\\FILMER\\LJUD151.KGM", Movie(true, false, 15100));
    // W11 is the sound format accepted without a question. W22, W16 and WST each differ from it in
    // one respect: the rate, the bits or the channels.
    session.WriteFile("C:\\FILMER\\W11.WAV", Wave(1, 11025, 8, 1, 100));
    session.WriteFile("C:\\FILMER\\W151.WAV", Wave(1, 11025, 8, 1, 151));
    session.WriteFile("C:\\FILMER\\W22.WAV", Wave(1, 22050, 8, 1, 10));
    session.WriteFile("C:\\FILMER\\W16.WAV", Wave(1, 11025, 16, 1, 10));
    session.WriteFile("C:\\FILMER\\WST.WAV", Wave(1, 11025, 8, 2, 10));
    session.WriteFile("C:\\FILMER\\WIMA.WAV", Wave(0x11, 11025, 4, 1, 10));
    session.WriteFile("C:\\FILMER\\WOKAND.WAV", Wave(0x55, 11025, 8, 1, 10));
    session.WriteFile("C:\\FILMER\\TEXT.WAV", "inte en ljudfil");
    // The prompts open in this directory, which is why the tests can type bare file names.
    app.SetLastMoviePath("C:\\FILMER");
  }
  void TearDown() override {
    // The window and the stage go first, because the base class then releases the module that
    // holds their resources.
    DestroyFrame();
    DialogsTest::TearDown();
  }
  // The document's current movie.
  void SetCurrent(bool sound, bool picture, DWORD length, WORD compression = 0) {
    session.WriteFile("C:\\AKTUELL.KGM", Movie(sound, picture, length, compression));
    OpenStage("C:\\AKTUELL.KGM");
  }
  void OpenStage(const char* path) {
    // A test may set the current movie several times, as the tables below do for each row. The old
    // stage and view are taken down first, while the frame is kept and used again.
    CloseStage();
    stage_ = std::make_unique<CKGStage>();
    view_ = std::make_unique<CTestView>();
    stage_->AddView(view_.get());
    stage_->GetMovieSession().GetMovieFile().SetPath(path, FALSE);
    if (!frame_) {
      frame_ = new CFrameWnd;
      ASSERT_TRUE(frame_->Create(nullptr, "Kinoglyph", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 400, 300}));
      app.m_pMainWnd = frame_;
    }
    // In the framework the current document is reached through the main window's active view, so
    // the new view has to be made active before a prompt asks for the stage.
    frame_->SetActiveView(view_.get(), FALSE);
  }
  void CloseStage() {
    // The frame must let go of the view and the stage must drop it from its list before either
    // object is deleted; otherwise they would keep pointers to a view that is gone.
    if (frame_) frame_->SetActiveView(nullptr, FALSE);
    if (stage_ && view_) stage_->RemoveView(view_.get());
    stage_.reset();
    view_.reset();
  }
  void DestroyFrame() {
    CloseStage();
    // An MFC frame window deletes itself when its window is destroyed, so there is no delete here
    // and the pointer is just cleared.
    if (frame_) frame_->DestroyWindow();
    frame_ = nullptr;
    app.m_pMainWnd = nullptr;
  }
  std::unique_ptr<CKGStage> stage_;
  std::unique_ptr<CTestView> view_;
  CFrameWnd* frame_ = nullptr;
  CKGStage* Stage() { return GetCurrentStage(); }

  std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (auto& b : MessageBoxLog()) out.push_back(Utf8(b.text));
    return out;
  }
  // Runs the open prompt: the answer types the name, picks the type and
  // presses OK or Combine; the boxes are answered in order, and a dialog
  // still open at the end is cancelled.
  BOOL Open(const std::string& name, bool combine, int typeIndex, const std::vector<int>& answers,
            std::vector<win16::user::DialogAnswer> more = {}) {
    CString file;
    QueueDialogAnswer([=](HWND d) {
      // CB_SETCURSEL does not notify the dialog, so CBN_SELCHANGE is sent by hand; it makes the
      // file list follow the new type.
      SendDlgItemMessage(d, kCdFileTypes, CB_SETCURSEL, WPARAM(typeIndex), 0);
      SendMessage(d, WM_COMMAND, kCdFileTypes, MAKELPARAM(GetDlgItem(d, kCdFileTypes), CBN_SELCHANGE));
      SetDlgItemText(d, kCdFileName, name.c_str());
      ClickDlgItem(d, combine ? IDC_COMBINE : IDOK);
      Pump(d);
    });
    // The queue is used up in order: the prompt's answer above, then the boxes, then further
    // dialogs. The last IDCANCEL closes a prompt that a refusal has left open, since a queued box
    // answer ends a dialog as well.
    for (int a : answers) AnswerNextBox(a);
    for (auto& m : more) QueueDialogAnswer(m);
    AnswerNextBox(IDCANCEL);
    BOOL ok = app.DoPromptFileName(file, 0, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, nullptr);
    chosen = static_cast<LPCSTR>(file);
    // An accepted prompt never uses the last IDCANCEL, so it is removed here before it can answer
    // the next prompt.
    win16::user::ClearDialogAnswers();
    return ok;
  }
  CKGApp app;
  std::string chosen;
};

TEST_F(MovieDialogsTest, CombineChecksBothMovies) {
  // The first three values describe the current movie and the file is the one to combine with it.
  // A difference of 5.1 seconds (15100 - 10000 ms) brings a second question and 4.9 does not. With
  // 20100 ms against BILD.KGM's 10000 the current movie is the longer one, so the other text
  // appears, with 10.1 seconds.
  struct Case {
    const char* what;
    bool sound, picture;
    DWORD length;
    const char* file;
    std::vector<int> answers;
    std::vector<std::string> boxes;
    bool accepted;
  } cases[] = {
      {"into an empty movie", false, true, 0, "bild.kgm", {IDOK}, {Text(IDS_COMBINE_EMPTY)}, false},
      {"a movie with both tracks", true, false, 10000, "bada.kgm", {IDOK}, {Text(IDS_COMBINE_BOTH_TRACKS)}, false},
      {"sound into a movie without picture", true, false, 10000, "ljud.kgm", {IDOK},
       {Text(IDS_CANNOT_REPLACE_SOUND)}, false},
      {"a picture into a movie without sound", false, true, 10000, "bild.kgm", {IDOK},
       {Text(IDS_CANNOT_REPLACE_PICTURE)}, false},
      {"No to replacing the sound", true, true, 10000, "ljud.kgm", {IDNO}, {Text(IDS_ASK_REPLACE_SOUND)}, false},
      {"No to replacing the picture", true, true, 10000, "bild.kgm", {IDNO}, {Text(IDS_ASK_REPLACE_PICTURE)},
       false},
      {"4.9 seconds longer asks nothing more", true, true, 10000, "ljud149.kgm", {IDYES},
       {Text(IDS_ASK_REPLACE_SOUND)}, true},
      {"5.1 seconds longer asks whether to combine", true, true, 10000, "ljud151.kgm", {IDYES, IDYES},
       {Text(IDS_ASK_REPLACE_SOUND), Format1(IDS_COMBINE_SHORTER, "5.1 sek.")}, true},
      {"the current movie 5.1 seconds longer", true, true, 20100, "bild.kgm", {IDYES, IDNO},
       {Text(IDS_ASK_REPLACE_PICTURE), Format1(IDS_COMBINE_LONGER, "10.1 sek.")}, false},
      {"a WAVE file into a movie with sound", true, true, 10000, "w151.wav", {IDYES, IDYES},
       {Text(IDS_ASK_REPLACE_SOUND), Format1(IDS_COMBINE_SHORTER, "5.1 sek.")}, true},
      {"a WAVE file into a sound-only movie", true, false, 10000, "w11.wav", {IDOK},
       {Text(IDS_CANNOT_REPLACE_SOUND)}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetCurrent(c.sound, c.picture, c.length);
    // Set before each run so that the result shows: an accepted Combine clears the flag, while a
    // refused one leaves it as it was.
    Stage()->SetModifiedFlag(TRUE);
    MessageBoxLog().clear();
    EXPECT_EQ(Open(c.file, true, 0, c.answers), c.accepted);
    EXPECT_EQ(Boxes(), c.boxes);
    if (c.accepted) {
      EXPECT_EQ(Stage()->GetFileRequest().importFlag, 1);
      EXPECT_FALSE(Stage()->IsModified());
    } else {
      EXPECT_TRUE(Stage()->IsModified());
    }
  }
}

TEST_F(MovieDialogsTest, ARefusedCombineFallsBackToAPlainOpen) {
  SetCurrent(true, true, 10000);
  // The first answer presses Combine and is refused, which leaves the prompt open. The second
  // answer then gets the same window, types another name and presses OK.
  ASSERT_TRUE(Open("bada.kgm", true, 0, {IDOK}, {[](HWND d) {
                     SetDlgItemText(d, kCdFileName, "bild.kgm");
                     ClickDlgItem(d, IDOK);
                   }}));
  EXPECT_EQ(Boxes(), std::vector<std::string>{Text(IDS_COMBINE_BOTH_TRACKS)});
  EXPECT_EQ(chosen, "C:\\FILMER\\BILD.KGM");
  // Combine was pressed first, so this shows that its mark does not stay behind when the next file
  // is simply opened.
  EXPECT_EQ(Stage()->GetFileRequest().importFlag, 0);
  EXPECT_EQ(Stage()->GetFileRequest().openType, kTypeMovie);
}

TEST_F(MovieDialogsTest, WaveFilesAreChecked) {
  SetCurrent(true, true, 10000);
  // The box joins three strings from the resources, in this order, into one text.
  const std::string nonStandard = Text(IDS_WAVE_NOT_STANDARD) + Text(IDS_WAVE_HARDWARE) + Text(IDS_CONTINUE_READING);
  // PCM at 11025 Hz with 8 bits and one channel passes in silence, and so does IMA ADPCM. Other
  // PCM formats are left to the user, where Yes accepts the file. An unknown compression or a file
  // that is not a WAVE file is refused with no choice.
  struct Case {
    const char* file;
    std::vector<int> answers;
    std::vector<std::string> boxes;
    bool accepted;
  } cases[] = {
      {"w11.wav", {}, {}, true},
      {"wima.wav", {}, {}, true},
      {"wokand.wav", {IDOK}, {Format1(IDS_WAVE_UNKNOWN_COMPRESSION, "C:\\FILMER\\WOKAND.WAV")}, false},
      {"w22.wav", {IDYES}, {nonStandard}, true},
      {"w16.wav", {IDYES}, {nonStandard}, true},
      {"wst.wav", {IDNO}, {nonStandard}, false},
      {"text.wav", {IDOK}, {Format1(IDS_ERR_BAD_FILE, "C:\\FILMER\\TEXT.WAV")}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    MessageBoxLog().clear();
    // Put back to the movie type before each run, so that the wave type found afterwards must come
    // from this run.
    Stage()->GetFileRequest().openType = kTypeMovie;
    EXPECT_EQ(Open(c.file, false, 2, c.answers), c.accepted);
    EXPECT_EQ(Boxes(), c.boxes);
    if (c.accepted) {
      EXPECT_EQ(Stage()->GetFileRequest().openType, kTypeWave);
      EXPECT_EQ(Stage()->GetFileRequest().importFlag, 0);
    }
  }
}

TEST_F(MovieDialogsTest, AStandaloneProgramShowsTheImportNoticeUntilItIsHidden) {
  SetCurrent(true, true, 10000);
  // The player, the movie, the modules' records again and the movie's.
  Bytes player = StandInPlayer();
  std::string movie = Movie(false, true, 5000);
  Bytes file = player;
  // The movie follows the player directly, so it starts at player.size(). The last record says so
  // with that offset and the movie's length, and carries the trailer tag.
  file.insert(file.end(), movie.begin(), movie.end());
  AppendRecord(file, 1000, 500, "TB2RPdll");
  AppendRecord(file, 1500, 400, "SNDDLLok");
  AppendRecord(file, 1900, 300, "CMP1_DLL");
  AppendRecord(file, DWORD(player.size()), DWORD(movie.size()), kMovieTrailerTag);
  session.WriteFile("C:\\FILMER\\PROG.EXE", std::string(file.begin(), file.end()));
  app.SetHideImportMovieMsg(0);
  std::string first, second;
  // The prompt is answered inside Open and the notice by the extra answer, which reads its two
  // texts, ticks the box that hides it and presses OK.
  EXPECT_TRUE(Open("prog.exe", false, 1, {}, {[&](HWND notice) {
                     first = Utf8(ItemText(notice, IDC_FILE_NOTICE_FIRST));
                     second = Utf8(ItemText(notice, IDC_FILE_NOTICE_SECOND));
                     CheckDlgButton(notice, IDC_HIDE_MESSAGE, 1);
                     ClickDlgItem(notice, IDOK);
                   }}));
  EXPECT_EQ(first, Text(IDS_IMPORT_TITLE));
  EXPECT_EQ(second, Text(IDS_IMPORT_TEXT) + Text(IDS_FORMAT_FILE_NOTE));
  EXPECT_EQ(app.GetHideImportMovieMsg(), 1);
  EXPECT_EQ(Stage()->GetFileRequest().openType, kTypeStandalone);
  // Hidden now: no notice.
  MessageBoxLog().clear();
  // No answer is passed for a notice this time, because the tick in the first run is expected to
  // keep it from opening.
  EXPECT_TRUE(Open("prog.exe", false, 1, {}));
  EXPECT_TRUE(MessageBoxLog().empty());
}

TEST_F(MovieDialogsTest, AnUnknownExtensionIsReadAsTheChosenType) {
  SetCurrent(true, true, 10000);
  session.WriteFile("C:\\FILMER\\FILM.XYZ", Movie(false, true, 3000));
  // The type chosen is the fourth, all files, which names no format of its own. The question then
  // offers to read the file as a Kinoglyph movie, and Yes accepts that.
  EXPECT_TRUE(Open("film.xyz", false, 3, {IDYES}));
  CString text;
  AfxFormatString2(text, IDS_OPEN_UNKNOWN_EXTENSION, "xyz", win16::charset::Utf8ToAnsi("Kinoglyph-filmer (*.kgm)").c_str());
  EXPECT_EQ(Boxes(), std::vector<std::string>{Utf8(static_cast<LPCSTR>(text))});
  EXPECT_EQ(Stage()->GetFileRequest().openType, kTypeMovie);
}

TEST_F(MovieDialogsTest, ThePromptsFlagsAndTheLastMovieDirectory) {
  SetCurrent(true, true, 10000);
  DWORD openFlags = 0, saveFlags = 0;
  std::string openDir, saveCaption, openCaption;
  QueueDialogAnswer([&](HWND d) {
    // FromHandlePermanent finds the C++ object already attached to the window, so the cast reaches
    // the real dialog. The flags are read while it is open and show what was passed to COMMDLG.
    openFlags = static_cast<CFileDialog*>(CWnd::FromHandlePermanent(d))->m_ofn.Flags;
    openDir = Utf8(ItemText(d, kCdCurrentDir));
    openCaption = Utf8(WindowText(d));
    SetDlgItemText(d, kCdFileName, "c:\\filmer\\bild.kgm");
    ClickDlgItem(d, IDOK);
  });
  CString name;
  ASSERT_TRUE(app.DoPromptFileName(name, 0, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, nullptr));
  // The hook and help bits are masked out, which leaves the flags the application chooses to be
  // compared exactly.
  EXPECT_EQ(openFlags & ~DWORD(OFN_ENABLEHOOK | OFN_SHOWHELP), DWORD(0x1046));
  EXPECT_EQ(openDir, "c:\\filmer");
  EXPECT_EQ(openCaption, "Öppna");
  EXPECT_EQ(std::string(static_cast<LPCSTR>(app.GetLastMoviePath())), "C:\\FILMER");

  QueueDialogAnswer([&](HWND d) {
    saveFlags = static_cast<CFileDialog*>(CWnd::FromHandlePermanent(d))->m_ofn.Flags;
    saveCaption = Utf8(WindowText(d));
    SetDlgItemText(d, kCdFileName, "c:\\ny.kgm");
    ClickDlgItem(d, IDOK);
  });
  name = "";
  ASSERT_TRUE(app.DoPromptFileName(name, 0, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, FALSE, nullptr));
  EXPECT_EQ(saveFlags & ~DWORD(OFN_ENABLEHOOK | OFN_SHOWHELP), DWORD(0x12846));
  EXPECT_EQ(saveCaption, "Spara som");
  // The name was typed in small letters, and the prompt gives back the full path in capitals.
  EXPECT_EQ(std::string(static_cast<LPCSTR>(name)), "C:\\NY.KGM");
  // A drive alone gets its backslash.
  EXPECT_EQ(std::string(static_cast<LPCSTR>(app.GetLastMoviePath())), "C:\\");

  // Cancel keeps the directory.
  AnswerNextBox(IDCANCEL);
  EXPECT_FALSE(app.DoPromptFileName(name, 0, 0, TRUE, nullptr));
  EXPECT_EQ(std::string(static_cast<LPCSTR>(app.GetLastMoviePath())), "C:\\");
}

TEST_F(MovieDialogsTest, SavingChecksSoundCompressionAndExports) {
  // COMMDLG asks its own question first, so the answers begin with IDYES: a new name asks about
  // creating the file, and BILD.KGM, which exists, about replacing it. The program's checks come
  // after that. Compressing sound that is not compressed needs a Yes, while keeping or removing
  // compression asks nothing.
  struct Case {
    const char* what;
    bool sound;
    WORD compression;
    const char* name;
    int typeIndex;
    bool compress;  // the check box as the user leaves it
    std::vector<int> answers;
    std::vector<std::string> boxes;
    bool accepted;
  } cases[] = {
      {"sound of a movie without sound", false, 0, "ljud.wav", 2, false, {IDYES, IDOK},
       {Create("LJUD.WAV"), Text(IDS_CANNOT_SAVE_SOUND)}, false},
      {"compressing asks", true, 0, "komp.kgm", 0, true, {IDYES, IDNO}, {Create("KOMP.KGM"), Text(IDS_ASK_COMPRESS)},
       false},
      {"compressing after Yes", true, 0, "komp.kgm", 0, true, {IDYES, IDYES},
       {Create("KOMP.KGM"), Text(IDS_ASK_COMPRESS)}, true},
      {"keeping the compression asks nothing", true, 1, "komp.kgm", 0, true, {IDYES}, {Create("KOMP.KGM")}, true},
      {"expanding asks nothing", true, 1, "bild.kgm", 0, false, {IDYES}, {Overwrite("BILD.KGM")}, true},
      {"expanding TrueSpeech asks nothing", true, 2, "ts.kgm", 0, false, {IDYES}, {Create("TS.KGM")}, true},
      {"a plain save", true, 0, "film.kgm", 0, false, {IDYES}, {Create("FILM.KGM")}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetCurrent(c.sound, true, 10000, c.compression);
    MessageBoxLog().clear();
    bool initiallyChecked = false, compressEnabled = false;
    QueueDialogAnswer([&](HWND d) {
      initiallyChecked = IsDlgButtonChecked(d, IDC_COMPRESS) != 0;
      compressEnabled = IsWindowEnabled(GetDlgItem(d, IDC_COMPRESS)) != FALSE;
      // A click toggles the box, so it is pressed just when its state differs from the one the row
      // wants.
      if (initiallyChecked != c.compress) ClickDlgItem(d, IDC_COMPRESS);
      SendDlgItemMessage(d, kCdFileTypes, CB_SETCURSEL, WPARAM(c.typeIndex), 0);
      SetDlgItemText(d, IDC_MOVIE_DESCRIPTION, "Min film");
      SetDlgItemText(d, kCdFileName, c.name);
      ClickDlgItem(d, IDOK);
    });
    for (int a : c.answers) AnswerNextBox(a);
    // Closes the prompt when the row is refused; for an accepted row it stays unused and is
    // cleared below.
    AnswerNextBox(IDCANCEL);
    CString name;
    EXPECT_EQ(app.DoPromptFileName(name, 0, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, FALSE, nullptr), c.accepted);
    win16::user::ClearDialogAnswers();
    EXPECT_EQ(Boxes(), c.boxes);
    // The box starts ticked for compression 1 alone; TrueSpeech, value 2, starts without the tick.
    // A movie without sound has the box disabled.
    EXPECT_EQ(initiallyChecked, c.compression == 1);
    EXPECT_EQ(compressEnabled, c.sound);
    if (c.accepted) {
      const CKGFileRequest& r = Stage()->GetFileRequest();
      EXPECT_EQ(r.saveCompression, c.compress ? 1 : 0);
      EXPECT_EQ(r.saveType, c.typeIndex);
      EXPECT_EQ(std::string(static_cast<LPCSTR>(r.description)), "Min film");
    }
  }
}

TEST_F(MovieDialogsTest, ExportsShowTheNoticeWithTheirType) {
  SetCurrent(true, true, 10000);
  app.SetHideExportMovieMsg(0);
  for (auto [name, kind, type] : {std::tuple{"film.exe", "EXE", kTypeStandalone}, {"film.wav", "WAV", kTypeWave}}) {
    SCOPED_TRACE(name);
    // The previous round ticked the box that hides the notice, so it has to be switched on again
    // for each type.
    app.SetHideExportMovieMsg(0);
    std::string first, second;
    // The name is copied into a variable of the lambda because, before C++20, a lambda cannot
    // capture a structured binding itself.
    QueueDialogAnswer([&, n = std::string(name)](HWND d) {
      SetDlgItemText(d, kCdFileName, n.c_str());
      ClickDlgItem(d, IDOK);
    });
    AnswerNextBox(IDYES);  // create the file
    // Third in the queue, after the prompt and the question about creating the file, which is the
    // order in which they open.
    QueueDialogAnswer([&](HWND notice) {
      first = Utf8(ItemText(notice, IDC_FILE_NOTICE_FIRST));
      second = Utf8(ItemText(notice, IDC_FILE_NOTICE_SECOND));
      CheckDlgButton(notice, IDC_HIDE_MESSAGE, 1);
      ClickDlgItem(notice, IDOK);
    });
    CString path;
    EXPECT_TRUE(app.DoPromptFileName(path, 0, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, FALSE, nullptr));
    EXPECT_EQ(first, Text(IDS_EXPORT_TITLE));
    // The kind, EXE or WAV, is filled into the text, and the note about the file format follows
    // it.
    EXPECT_EQ(second, Format1(IDS_EXPORT_TEXT, kind) + Text(IDS_FORMAT_FILE_NOTE));
    EXPECT_EQ(app.GetHideExportMovieMsg(), 1);
    EXPECT_EQ(Stage()->GetFileRequest().saveType, type);
  }
}

TEST_F(MovieDialogsTest, TheReadDialogOpensWithItsTitleAndTheLastDirectory) {
  SetCurrent(true, true, 10000);
  // Created directly and not through the application's prompt, so the caption and the directory
  // checked below come from the dialog itself.
  CKGMovieReadDlg dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, nullptr);
  dialog.SetHelpContext(1060);
  std::string caption, dir;
  std::vector<std::string> types;
  QueueDialogAnswer([&](HWND d) {
    caption = Utf8(WindowText(d));
    dir = ItemText(d, kCdCurrentDir);
    for (LRESULT i = 0; i < SendDlgItemMessage(d, kCdFileTypes, CB_GETCOUNT, 0, 0); ++i) {
      char text[80] = {};
      SendDlgItemMessage(d, kCdFileTypes, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
      types.push_back(Utf8(text));
    }
    SetDlgItemText(d, kCdFileName, "bild");
    ClickDlgItem(d, IDOK);
  });
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(caption, "Läs");
  EXPECT_EQ(dir, "c:\\filmer");
  EXPECT_EQ(types, (std::vector<std::string>{"Kinoglyph-filmer (*.kgm)", "Fristående filmer (*.exe)",
                                             "Filer med bara ljud (*.wav)", "Alla filer (*.*)"}));
  // "bild" was typed without an extension, and the dialog added that of its movies.
  EXPECT_EQ(std::string(static_cast<LPCSTR>(dialog.GetPathName())), "C:\\FILMER\\BILD.KGM");
}

TEST_F(MovieDialogsTest, SelectingAFileFillsThePanes) {
  SetCurrent(true, true, 10000);
  session.WriteFile("C:\\FILMER\\LANG.KGM", Movie(true, true, 75000, 1));
  std::vector<std::vector<std::string>> panes;
  std::string preview;
  QueueDialogAnswer([&](HWND d) {
    // With all files chosen, movies and WAVE files appear in one list and can be selected in turn.
    SendDlgItemMessage(d, kCdFileTypes, CB_SETCURSEL, 3, 0);
    SendMessage(d, WM_COMMAND, kCdFileTypes, MAKELPARAM(GetDlgItem(d, kCdFileTypes), CBN_SELCHANGE));
    for (const char* file : {"lang.kgm", "w11.wav", "text.wav"}) {
      LRESULT at = SendDlgItemMessage(d, kCdFileList, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(file));
      SendDlgItemMessage(d, kCdFileList, LB_SETCURSEL, WPARAM(at), 0);
      SendMessage(d, WM_COMMAND, kCdFileList, MAKELPARAM(GetDlgItem(d, kCdFileList), LBN_SELCHANGE));
      std::vector<std::string> pane;
      for (int id : {IDC_MOVIE_LENGTH, IDC_MOVIE_CONTENT, IDC_MOVIE_COMPRESSION}) pane.push_back(Utf8(ItemText(d, id)));
      panes.push_back(pane);
    }
    // Pending painting is done first. The last file selected is the unreadable TEXT.WAV, so the
    // control that says there is no preview has to be visible.
    UpdateWindow(d);
    preview = IsWindowVisible(GetDlgItem(d, IDC_PREVIEW_NONE)) ? "ej tillgänglig" : "bild";
    ClickDlgItem(d, IDCANCEL);
  });
  CString name;
  EXPECT_FALSE(app.DoPromptFileName(name, 0, 0, TRUE, nullptr));
  // 75000 ms become 1 minute 15 seconds. W11.WAV holds 110250 bytes at 11025 a second, which gives
  // 10.0 seconds, and the unreadable file shows a length of zero and no content.
  EXPECT_EQ(panes, (std::vector<std::vector<std::string>>{{"1 min. 15 sek.", "ljud och bild", "IMA ADPCM "},
                                                          {"10.0 sek.", "endast ljud", "ingen"},
                                                          {"0.0 sek.", "ingen", "ingen"}}));
  EXPECT_EQ(preview, "ej tillgänglig");
}

TEST_F(MovieDialogsTest, SaveShowsTheEstimateAndTheDescription) {
  SetCurrent(true, true, 10000, 0);
  // Longer than the field takes: the dialog shows the first 512 of the 600 characters.
  Stage()->GetFileRequest().description = std::string(600, 'x').c_str();
  CKGMovieFile movie("C:\\AKTUELL.KGM");
  ASSERT_TRUE(movie.Load());
  // The expected estimates come from a movie object of the test's own, loaded from the same file,
  // for sound without and with compression.
  CString plain, compressed;
  movie.FormatRecompressedSize(0, plain);
  movie.FormatRecompressedSize(1, compressed);
  // If the two estimates were equal, the check on toggling the box could not tell one from the
  // other.
  ASSERT_NE(std::string(static_cast<LPCSTR>(plain)), std::string(static_cast<LPCSTR>(compressed)));
  std::vector<std::string> estimates;
  size_t description = 0;
  QueueDialogAnswer([&](HWND d) {
    description = size_t(GetWindowTextLength(GetDlgItem(d, IDC_MOVIE_DESCRIPTION)));
    estimates.push_back(ItemText(d, IDC_MOVIE_LENGTH));
    ClickDlgItem(d, IDC_COMPRESS);
    estimates.push_back(ItemText(d, IDC_MOVIE_LENGTH));
    ClickDlgItem(d, IDC_COMPRESS);
    estimates.push_back(ItemText(d, IDC_MOVIE_LENGTH));
    ClickDlgItem(d, IDCANCEL);
  });
  CString name;
  EXPECT_FALSE(app.DoPromptFileName(name, 0, 0, FALSE, nullptr));
  EXPECT_EQ(description, 512u);
  std::string p = static_cast<LPCSTR>(plain), c = static_cast<LPCSTR>(compressed);
  // The movie's sound is not compressed, so the box starts without a tick: plain first, compressed
  // after one click and plain again after the second.
  EXPECT_EQ(estimates, (std::vector<std::string>{p, c, p}));
}

TEST_F(MovieDialogsTest, DeletingTheSelectedMovieEmptiesItsPane) {
  SetCurrent(true, true, 10000);
  session.WriteFile("C:\\FILMER\\BORT.KGM", Movie(false, true, 3000));
  std::vector<std::string> before, after;
  QueueDialogAnswer([&](HWND d) {
    LRESULT at = SendDlgItemMessage(d, kCdFileList, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("bort.kgm"));
    SendDlgItemMessage(d, kCdFileList, LB_SETCURSEL, WPARAM(at), 0);
    SendMessage(d, WM_COMMAND, kCdFileList, MAKELPARAM(GetDlgItem(d, kCdFileList), LBN_SELCHANGE));
    // Read before the deletion to show that the pane was filled; otherwise empty fields afterwards
    // would prove nothing.
    for (int id : {IDC_MOVIE_LENGTH, IDC_MOVIE_CONTENT, IDC_MOVIE_COMPRESSION}) before.push_back(Utf8(ItemText(d, id)));
    ClickDlgItem(d, IDC_FILE_DELETE);
    for (int id : {IDC_MOVIE_LENGTH, IDC_MOVIE_CONTENT, IDC_MOVIE_COMPRESSION}) after.push_back(ItemText(d, id));
    ClickDlgItem(d, IDCANCEL);
  });
  // Queued after the dialog's answer but before the prompt opens, so they wait for the two
  // questions that the click on Delete brings up.
  AnswerNextBox(IDYES);
  AnswerNextBox(IDOK);
  CString name;
  EXPECT_FALSE(app.DoPromptFileName(name, 0, 0, TRUE, nullptr));
  EXPECT_EQ(before, (std::vector<std::string>{"3.0 sek.", "endast bild", "ingen"}));
  EXPECT_EQ(after, (std::vector<std::string>{"", "", ""}));
  EXPECT_FALSE(std::filesystem::exists(session.Host("C:\\FILMER\\BORT.KGM")));
}

}  // namespace

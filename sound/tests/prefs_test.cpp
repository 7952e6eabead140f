// The preferences dialog's choices over the format table.
#include "sound_fixture.h"

namespace kgsound::testing {
namespace {

namespace mm = win16::mmsystem;

using PrefsTest = SoundTest;

TEST_F(PrefsTest, ButtonsFollowTheInputCapabilities) {
  mm::SetInputCaps(WAVE_FORMAT_1M08 | WAVE_FORMAT_1S08, 2);
  Load();
  // Buttons 101 and 102 are the 8-bit mono and stereo rows at 11025 Hz, the two formats the device
  // reports; the other ten must be disabled.
  for (WORD id = 101; id <= 112; ++id) EXPECT_EQ(ControlEnabled(id), id <= 102) << id;
}

TEST_F(PrefsTest, CurrentFormatSelectsItsButton) {
  struct Case {
    SoundFormat format;
    WORD id;
  };
  // The order within a rate is not the same throughout: at 11025 the 8-bit stereo row comes
  // second, as 102, but at 44100 it is 111, after 16-bit mono at 110. 8000 has no row and falls
  // back to 101.
  const Case cases[] = {{{11025, 16, 2, 0}, 104}, {{8000, 8, 1, 0}, 101}, {{44100, 16, 1, 0}, 110},
                        {{44100, 8, 2, 0}, 111},  {{22050, 8, 1, 0}, 105}};
  for (const Case& c : cases) EXPECT_EQ(ControlOfFormat(c.format), c.id) << c.id;
}

TEST_F(PrefsTest, ChoosingARowKeepsTheCompression) {
  Load();
  Lib().current.compression = SOUND_COMPRESSION_NONE;
  ChooseFormat(111);
  EXPECT_EQ(Lib().current.rate, 44100);
  EXPECT_EQ(Lib().current.bits, 8);
  EXPECT_EQ(Lib().current.channels, 2);
  EXPECT_EQ(Lib().current.compression, SOUND_COMPRESSION_NONE);
  // A copy of the whole format, so that the bytewise comparison covers the compression as well.
  SoundFormat before = Lib().current;
  ChooseFormat(100);  // no such button: no change
  EXPECT_EQ(std::memcmp(&before, &Lib().current, sizeof before), 0);
}

// The dialog as the user sees it: DOSNDPREFS with the library's template,
// driven by the host's script.
class PrefsDialogTest : public SoundTest {
 protected:
  // What the dialog showed on opening; a checked value of 0 means no button was checked.
  struct Seen {
    std::vector<WORD> enabled;
    WORD checked = 0;
    WORD focus = 0;
    HWND owner = 0;
  };
  // Runs the dialog; `act` presses its controls after looking at it.
  Seen RunDialog(std::function<void(HWND)> act) {
    Seen seen;
    // The answer fills seen by reference, which works because DoSndPrefs is modal and runs it
    // before returning. The state is collected before act, whose clicks may change the check and
    // the focus.
    win16::user::QueueDialogAnswer([&, act](HWND dialog) {
      for (WORD id = 101; id <= 112; ++id) {
        if (IsWindowEnabled(GetDlgItem(dialog, id))) seen.enabled.push_back(id);
        if (IsDlgButtonChecked(dialog, id)) {
          EXPECT_EQ(seen.checked, 0) << "two buttons checked";
          seen.checked = id;
        }
      }
      seen.focus = static_cast<WORD>(GetDlgCtrlID(GetFocus()));
      seen.owner = GetParent(dialog);
      act(dialog);
    });
    DoSndPrefs(panel);
    EXPECT_EQ(win16::user::PendingDialogAnswers(), 0u);
    return seen;
  }
};

TEST_F(PrefsDialogTest, OpensOnTheCurrentFormatWithTheInputsFormatsEnabled) {
  mm::SetInputCaps(WAVE_FORMAT_1M08 | WAVE_FORMAT_1S08 | WAVE_FORMAT_1S16, 2);
  Load();
  // Set after Load, which chooses a current format of its own.
  Lib().current = {11025, 16, 2, SOUND_COMPRESSION_NONE};
  Seen seen = RunDialog([](HWND d) { win16::user::ClickDlgItem(d, IDCANCEL); });
  EXPECT_EQ(seen.enabled, (std::vector<WORD>{101, 102, 104}));
  EXPECT_EQ(seen.checked, 104);
  EXPECT_EQ(seen.focus, IDOK);
  EXPECT_EQ(seen.owner, panel);

  // Cancel leaves the current format alone, so the second dialog opens on exactly this value and
  // falls back to the first button.
  Lib().current = {8000, 8, 1, 2};  // not a row of the table
  seen = RunDialog([](HWND d) { win16::user::ClickDlgItem(d, IDCANCEL); });
  EXPECT_EQ(seen.checked, 101);
}

TEST_F(PrefsDialogTest, OkTakesTheClickedButtonAndCancelChangesNothing) {
  mm::SetInputCaps(0x0FFF, 2);
  Load();
  SoundFormat before = Lib().current;
  // The click on 111 alone must not reach the current format; only OK stores it.
  RunDialog([](HWND d) {
    win16::user::ClickDlgItem(d, 111);
    win16::user::ClickDlgItem(d, IDCANCEL);
  });
  EXPECT_EQ(std::memcmp(&before, &Lib().current, sizeof before), 0);

  RunDialog([](HWND d) {
    win16::user::ClickDlgItem(d, 111);
    // 101 was checked on opening, for the default 11025 Hz 8-bit mono, and the click on 111 has to
    // clear it.
    EXPECT_FALSE(IsDlgButtonChecked(d, 101));
    win16::user::ClickDlgItem(d, IDOK);
  });
  EXPECT_EQ(Lib().current.rate, 44100);
  EXPECT_EQ(Lib().current.bits, 8);
  EXPECT_EQ(Lib().current.channels, 2);
  EXPECT_EQ(Lib().current.compression, before.compression);

  // The next recording takes the chosen format.
  SoundFormat out{};
  ASSERT_EQ(RecordSndFile("C:\\TEMP\\R.SND", &out, panel), 0);
  EXPECT_EQ(out.rate, 44100);
  EXPECT_EQ(out.channels, 2);
  // Stopping finishes through device messages, so they are pumped until WM_SOUND_DONE arrives,
  // within 100 ms.
  StopSndFile();
  EXPECT_TRUE(RunUntilDone(100));
}

TEST_F(PrefsDialogTest, DisabledButtonsCannotBeChosen) {
  mm::SetInputCaps(WAVE_FORMAT_1M08, 1);
  Load();
  // The click on disabled 108 has no effect, so OK stores the button still checked, 101.
  RunDialog([](HWND d) {
    win16::user::ClickDlgItem(d, 108);
    win16::user::ClickDlgItem(d, IDOK);
  });
  EXPECT_EQ(Lib().current.rate, 11025);
  EXPECT_EQ(Lib().current.bits, 8);
  EXPECT_EQ(Lib().current.channels, 1);
}

TEST_F(PrefsDialogTest, BothButtonsEndTheDialogWithOne) {
  Load();
  // Since OK and Cancel both return 1, a caller cannot tell them apart by the result; the choice
  // shows only in the current format.
  for (int button : {IDOK, IDCANCEL}) {
    win16::user::QueueDialogAnswer([button](HWND d) { win16::user::ClickDlgItem(d, button); });
    DLGPROC proc(&SndPrefsProc);
    EXPECT_EQ(DialogBox(dll, "SNDPREFS", panel, proc), 1) << button;
  }
}

}  // namespace
}  // namespace kgsound::testing

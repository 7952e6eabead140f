// The preferences dialog's choices over the format table.
#include "sound_fixture.h"

namespace kgsound::testing {
namespace {

namespace mm = win16::mmsystem;

using PrefsTest = SoundTest;

TEST_F(PrefsTest, ButtonsFollowTheInputCapabilities) {
  mm::SetInputCaps(WAVE_FORMAT_1M08 | WAVE_FORMAT_1S08, 2);
  Load();
  for (WORD id = 101; id <= 112; ++id) EXPECT_EQ(ControlEnabled(id), id <= 102) << id;
}

TEST_F(PrefsTest, CurrentFormatSelectsItsButton) {
  struct Case {
    SoundFormat format;
    WORD id;
  };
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
  SoundFormat before = Lib().current;
  ChooseFormat(100);  // no such button: no change
  EXPECT_EQ(std::memcmp(&before, &Lib().current, sizeof before), 0);
}

}  // namespace
}  // namespace kgsound::testing

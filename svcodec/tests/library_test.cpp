// SVCODEC.DLL as KGMAKER and the sound library use it: loaded from a DOS
// path, its entries found by name in any case or by ordinal, and called
// through them.
#include <gtest/gtest.h>

#include "helpers.h"
#include "session_fixture.h"

namespace {

using svtest::Bytes;

class LibraryTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    session.InstallModule("SVCODEC.DLL", "C:\\KINOGLYPH");
    library = LoadLibrary("C:\\KINOGLYPH\\SVCODEC.DLL");
    // In Win16, LoadLibrary reports failure with a small number rather than zero, so a plain null
    // test would take an error code for a handle.
    ASSERT_GT(library, 32);
  }
  void TearDown() override { FreeLibrary(library); }
  HINSTANCE library = 0;
};

TEST_F(LibraryTest, ExportsTheEntriesUnderTheirOrdinals) {
  const std::pair<int, const char*> entries[] = {
      {1, "LibMain"}, {2, "WEP"}, {3, "svReset"}, {4, "svIsConvertSupported"},
      {5, "svGetRatio"}, {6, "svConvert"}, {7, "svFree"}, {8, "svInitConversion"}};
  for (auto [ordinal, name] : entries) {
    FARPROC byName = GetProcAddress(library, name);
    // Two failed lookups would compare equal in the next check, so the name has to be found first.
    EXPECT_TRUE(byName) << name;
    EXPECT_EQ(byName, GetProcAddress(library, MAKEINTRESOURCE(ordinal))) << name;
  }
  EXPECT_FALSE(GetProcAddress(library, MAKEINTRESOURCE(9)));
}

TEST_F(LibraryTest, CompressesAndDecompressesThroughItsEntries) {
  SvInitConversionProc init(GetProcAddress(library, "svInitConversion"));
  SvConvertProc convert(GetProcAddress(library, "svconvert"));
  SvFreeProc release(GetProcAddress(library, "SVFREE"));
  ASSERT_TRUE(init && convert && release);

  svcodec::WaveFormatRecord pcm = svtest::Pcm(1, 8), ima = svtest::Ima();
  Bytes sound(1200);
  std::vector<int16_t> tone = svtest::Tone(1200, 200, 40);
  // Unsigned 8-bit PCM is centred on 128. An amplitude of 40 keeps the values between 88 and 168,
  // so the cast does not wrap.
  for (size_t i = 0; i < sound.size(); ++i) sound[i] = static_cast<uint8_t>(128 + tone[i]);

  DWORD enc = init(&pcm, 16, &ima, 20);
  ASSERT_NE(enc, 0u);
  Bytes packed(1024);
  DWORD in = 1200, out = 1024;
  // in and out go in as bytes offered and room, and come back as bytes used and written. The 1200
  // samples make two blocks of 505, or 512 bytes, and leave 190 samples held in the object. The
  // return value is the room left over.
  EXPECT_EQ(convert(enc, sound.data(), &in, packed.data(), &out), 1024u - 512u);
  EXPECT_EQ(in, 1200u);
  EXPECT_EQ(out, 512u);
  DWORD none = 0, room = 512;
  // A call without source pads the 190 held samples to a third block. Placed behind the first two,
  // it makes the 768 bytes decoded below.
  convert(enc, nullptr, &none, packed.data() + 512, &room);  // end of the track
  EXPECT_EQ(room, 256u);
  release(enc);

  DWORD dec = init(&ima, 20, &pcm, 16);
  ASSERT_NE(dec, 0u);
  Bytes back(2000);
  in = 768;
  out = 2000;
  // Three blocks give 3 * 505 = 1515 one-byte samples. The last 315 are padding, so the comparison
  // below stops at the size of sound.
  EXPECT_EQ(convert(dec, packed.data(), &in, back.data(), &out), 2000u - 1515u);
  EXPECT_EQ(in, 768u);
  EXPECT_EQ(out, 1515u);
  release(dec);
  // Once the step has grown from its first value the tone comes back close.
  for (size_t i = 32; i < sound.size(); ++i)
    EXPECT_LE(std::abs(back[i] - sound[i]), 2) << i;
  // A size of 13 cuts blockAlign, at offsets 12 and 13, in half; such a record gets no conversion
  // handle.
  EXPECT_EQ(init(&pcm, 13, &ima, 20), 0u);
}

TEST_F(LibraryTest, RatioResetAndSupportThroughTheirEntries) {
  win16::Proc<SvGetRatioFn> ratio(GetProcAddress(library, MAKEINTRESOURCE(5)));
  win16::Proc<SvResetFn> reset(GetProcAddress(library, MAKEINTRESOURCE(3)));
  win16::Proc<SvIsConvertSupportedFn> supported(GetProcAddress(library, MAKEINTRESOURCE(4)));
  int s = 0, d = 0;
  EXPECT_EQ(ratio(0, &s, &d), 1);
  EXPECT_EQ(reset(0), 0);
  svcodec::WaveFormatRecord pcm = svtest::Pcm(2, 16), ima = svtest::Ima();
  EXPECT_TRUE(supported(&pcm, 16, &ima, 20));
  // A size of 14 ends just before bitsPerSample, so the PCM width is absent.
  EXPECT_FALSE(supported(&ima, 20, &pcm, 14));
}

}  // namespace

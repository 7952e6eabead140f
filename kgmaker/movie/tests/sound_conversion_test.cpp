// The movie file's binding of the sound compression library: a conversion
// handle in the type-1 slot made through the real SVCODEC, its converter,
// the slot cleared on close, and quiet failures without the library.
#include <vector>

#include <win16/dialogs.h>
#include <win16/faults.h>

#include "module_loader.h"
#include "movie_builder.h"
#include "movie_file.h"
#include "program_fixture.h"
#include "svcodec/svcodec.h"

namespace kg::movie::testing {
namespace {

constexpr char kPath[] = "C:\\FILM.KGM";

class SoundConversionTest : public ProgramTest {
 protected:
  // Puts a movie with one sound stretch on the disk: format item 2, covering 0 to 1000, and data
  // item 3 with 5600 bytes. SVCODEC.DLL is not installed here, since each test decides for itself
  // whether the library can be found.
  void SetUp() override {
    ProgramTest::SetUp();
    TestMovie m;
    m.flags = MOVIE_FLAG_SOUND;
    m.length = 1000;
    m.items.push_back({DIR_SOUND_FORMAT, 2, testing::SoundFormat(11025, 16, 1, 1, 3), 0, 1000});
    m.items.push_back({DIR_SOUND_DATA, 3, Filler(5600, 3)});
    Bytes b = m.Build();
    session.WriteFile(kPath, std::string(b.begin(), b.end()));
  }
};

TEST_F(SoundConversionTest, TheRealCodecDecodesABlockThroughTheSlot) {
  session.InstallModule("SVCODEC.DLL", "C:\\KINO");
  CKGMovieFile movie(kPath);
  ASSERT_TRUE(movie.Load());
  DWORD handle = movie.OpenSoundConversion(1, TRUE);
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(movie.GetSoundConversion(1), handle);
  FARPROC proc = movie.GetSoundConvertProc(1);
  ASSERT_TRUE(proc);
  // The converter must be the export of the loaded module itself, so the two addresses are
  // compared rather than just tested for null.
  EXPECT_EQ(proc, GetProcAddress(GetModuleHandle("SVCODEC"), "SVCONVERT"));
  // One 256-byte block of 505 samples, to 16-bit mono PCM.
  std::vector<BYTE> block(256, 0x11), pcm(8192);
  // Both counts go in as buffer sizes and come back as bytes used and bytes written. The block's
  // 4-byte header gives the first sample and the other 252 bytes give two each, so 1 + 504 = 505
  // samples of 2 bytes make 1010.
  DWORD in = DWORD(block.size()), out = DWORD(pcm.size());
  SvConvertProc convert(proc);
  convert(handle, block.data(), &in, pcm.data(), &out);
  EXPECT_EQ(in, 256u);
  EXPECT_EQ(out, 1010u);
  // A handle of 0 stands for whatever the slot holds.
  EXPECT_TRUE(movie.CloseSoundConversion(1, 0));
  EXPECT_EQ(movie.GetSoundConversion(1), 0u);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(SoundConversionTest, CompressionTakesTheSlotAndAGivenHandleIsFreedAlone) {
  session.InstallModule("SVCODEC.DLL", "C:\\KINO");
  CKGMovieFile movie(kPath);
  ASSERT_TRUE(movie.Load());
  // Counted after Load, so that the movie file's own memory is part of the base and only the
  // conversions can change the number.
  size_t before = win16::faults::LiveGlobalBlocks();
  DWORD encoder = movie.OpenSoundConversion(1, FALSE);
  ASSERT_NE(encoder, 0u);
  // The second open replaces the encoder in the slot without freeing it. From here on the encoder
  // can be freed only through the handle the caller kept, which is why both handles are closed
  // below before the blocks are counted.
  DWORD decoder = movie.OpenSoundConversion(1, TRUE);
  ASSERT_NE(decoder, 0u);
  EXPECT_EQ(movie.GetSoundConversion(1), decoder);
  // Freeing another handle leaves the slot alone.
  EXPECT_TRUE(movie.CloseSoundConversion(1, encoder));
  EXPECT_EQ(movie.GetSoundConversion(1), decoder);
  EXPECT_TRUE(movie.CloseSoundConversion(1, decoder));
  EXPECT_EQ(movie.GetSoundConversion(1), 0u);
  EXPECT_EQ(win16::faults::LiveGlobalBlocks(), before);
  EXPECT_TRUE(movie.CloseSoundConversion(1, 0));  // nothing to free
}

TEST_F(SoundConversionTest, TheMovieFileFreesItsConversionWhenDestroyed) {
  session.InstallModule("SVCODEC.DLL", "C:\\KINO");
  size_t before = win16::faults::LiveGlobalBlocks();
  {
    // The inner scope ends the movie file's life before the last count. No close is called, so the
    // destructor has to give back the open conversion.
    CKGMovieFile movie(kPath);
    ASSERT_TRUE(movie.Load());
    ASSERT_NE(movie.OpenSoundConversion(1, TRUE), 0u);
    EXPECT_GT(win16::faults::LiveGlobalBlocks(), before);
  }
  EXPECT_EQ(win16::faults::LiveGlobalBlocks(), before);
}

TEST_F(SoundConversionTest, OnlyTypeOneHasAConverter) {
  session.InstallModule("SVCODEC.DLL", "C:\\KINO");
  CKGMovieFile movie(kPath);
  ASSERT_TRUE(movie.Load());
  for (WORD type : {0, 2, 3, 4}) {
    EXPECT_EQ(movie.OpenSoundConversion(type, TRUE), 0u) << type;
    EXPECT_EQ(movie.GetSoundConvertProc(type), nullptr) << type;
    // The made-up handle must never reach a library: for these types a close reports success
    // without looking at it, and the codec is still not loaded after the loop.
    EXPECT_TRUE(movie.CloseSoundConversion(type, 0x12345678)) << type;
    EXPECT_EQ(movie.GetSoundConversion(type), 0u) << type;
  }
  EXPECT_FALSE(IsModuleLoaded(MODULE_SOUND_CODEC));
}

TEST_F(SoundConversionTest, WithoutTheCodecNothingConvertsAndTheLoaderSpeaksOnce) {
  CKGMovieFile movie(kPath);
  ASSERT_TRUE(movie.Load());
  // One answer is queued for one box. Both the open and the converter lookup fail for want of the
  // library, as does the close with a handle, yet the box list at the end holds a single entry.
  win16::user::AnswerNextBox(IDOK);
  EXPECT_EQ(movie.OpenSoundConversion(1, TRUE), 0u);
  EXPECT_EQ(movie.GetSoundConvertProc(1), nullptr);
  EXPECT_FALSE(movie.CloseSoundConversion(1, 0x12345678));
  EXPECT_TRUE(movie.CloseSoundConversion(1, 0));  // no handle: nothing to free
  EXPECT_EQ(Boxes(), std::vector<Box>{LoaderBox("SVCODEC.DLL")});
}

}  // namespace
}  // namespace kg::movie::testing

// Whole streams through conversion objects: the round trip stays within
// the codec's error bound, cutting a stream into buffers anywhere changes
// no byte, and the end of a stream is kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "helpers.h"
#include "session_fixture.h"

namespace {

using svtest::Bytes;
using svtest::Ima;
using svtest::Pcm;

class StreamTest : public win16::testing::SessionTest {};

double SnrDb(const std::vector<int16_t>& x, const std::vector<int16_t>& y, size_t n) {
  double signal = 0, noise = 0;
  for (size_t i = 0; i < n; ++i) {
    signal += double(x[i]) * x[i];
    noise += double(x[i] - y[i]) * (x[i] - y[i]);
  }
  return noise == 0 ? 1e9 : 10 * std::log10(signal / noise);
}

// Away from slope overload (code magnitude 7) a reconstructed sample is
// within a quarter step (plus rounding) of its input; a block's first
// sample is exact. extra widens the bound for a narrowed destination.
void ExpectWithinBound(const std::vector<int16_t>& x, const Bytes& ima,
                       const std::vector<int16_t>& y, int extra = 0) {
  ASSERT_GE(y.size(), x.size());
  for (size_t b = 0; b * 505 < x.size(); ++b) {
    auto ref = svtest::ReferenceDecode(ima.data() + b * 256);
    for (size_t i = 0; i < 505 && b * 505 + i < x.size(); ++i) {
      size_t n = b * 505 + i;
      if (extra == 0) {
        ASSERT_EQ(y[n], ref[i].value);
      }
      if (ref[i].code < 0) {
        ASSERT_LE(std::abs(x[n] - y[n]), extra) << "sample " << n;
      } else if ((ref[i].code & 7) != 7) {
        ASSERT_LE(std::abs(x[n] - y[n]), (ref[i].step >> 2) + 2 + extra) << "sample " << n;
      }
    }
  }
}

TEST_F(StreamTest, RoundTripStaysWithinTheErrorBound) {
  struct Signal {
    const char* what;
    std::vector<int16_t> x;
    double minSnr;
  };
  const Signal signals[] = {
      {"tone 440 Hz", svtest::Tone(11025, 440, 8000), 25},
      {"tone 2 kHz full scale", svtest::Tone(11025, 2000, 32767), 15},
      {"quiet tone", svtest::Tone(11025, 300, 200), 15},
      {"noise", svtest::Noise(11025, 10000), 5},
  };
  for (const Signal& s : signals) {
    SCOPED_TRACE(s.what);
    Bytes ima = svtest::Encode(s.x);
    ASSERT_EQ(ima.size(), (s.x.size() + 504) / 505 * 256);
    std::vector<int16_t> y = svtest::Decode(ima);
    ExpectWithinBound(s.x, ima, y);
    EXPECT_GT(SnrDb(s.x, y, s.x.size()), s.minSnr);
  }
}

TEST_F(StreamTest, SilenceStaysSilent) {
  std::vector<int16_t> zero(5050, 0);
  Bytes ima = svtest::Encode(zero);
  EXPECT_EQ(ima, Bytes(2560, 0));
  EXPECT_EQ(svtest::Decode(ima), zero);
  // 8-bit silence is 0x80 on both sides.
  Bytes silence8(3000, 0x80);
  DWORD enc = svtest::PcmToIma(8), dec = svtest::ImaToPcm(8);
  Bytes back = svtest::Pump(dec, svtest::Pump(enc, silence8, {}, 4096), {}, 4096);
  back.resize(3000);
  EXPECT_EQ(back, silence8);
  svFree(enc);
  svFree(dec);
}

TEST_F(StreamTest, EightBitRoundTripIsWithinTheBoundPlusNarrowing) {
  std::vector<int16_t> tone = svtest::Tone(4000, 500, 90);
  Bytes pcm8(tone.size());
  for (size_t i = 0; i < tone.size(); ++i) pcm8[i] = static_cast<uint8_t>(128 + tone[i]);
  DWORD enc = svtest::PcmToIma(8), dec = svtest::ImaToPcm(8);
  Bytes ima = svtest::Pump(enc, pcm8, {}, 4096);
  Bytes back = svtest::Pump(dec, ima, {}, 4096);
  ASSERT_EQ(back.size(), (tone.size() + 504) / 505 * 505);
  std::vector<int16_t> x(tone.size()), y(back.size());
  for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<int16_t>((pcm8[i] - 128) * 256);
  for (size_t i = 0; i < y.size(); ++i) y[i] = static_cast<int16_t>((back[i] - 128) * 256);
  ExpectWithinBound(x, ima, y, 255);
  svFree(enc);
  svFree(dec);
}

struct Route {
  const char* what;
  svcodec::WaveFormatRecord from;
  UINT fromSize;
  svcodec::WaveFormatRecord to;
  UINT toSize;
};

Bytes SourceFor(const Route& r, size_t bytes) {
  if (r.from.formatTag == 17) return svtest::Encode(svtest::Tone(bytes / 256 * 505, 700, 12000));
  return svtest::AsBytes(svtest::Noise(bytes / 2, 15000, 5));
}

TEST_F(StreamTest, CuttingTheSourceAnywhereChangesNoByte) {
  const Route routes[] = {
      {"16-bit mono to IMA", Pcm(1, 16), 16, Ima(), 20},
      {"8-bit stereo to IMA", Pcm(2, 8), 16, Ima(), 20},
      {"16-bit stereo to IMA", Pcm(2, 16), 16, Ima(), 20},
      {"IMA to 16-bit mono", Ima(), 20, Pcm(1, 16), 16},
      {"IMA to 8-bit stereo", Ima(), 20, Pcm(2, 8), 16},
  };
  for (const Route& r : routes) {
    SCOPED_TRACE(r.what);
    Bytes input = SourceFor(r, r.from.formatTag == 17 ? 1536 : 3214);
    DWORD c = svtest::Open(r.from, r.fromSize, r.to, r.toSize);
    Bytes whole = svtest::Pump(c, input, {}, 65536);
    svFree(c);
    ASSERT_FALSE(whole.empty());
    for (size_t cut = 0; cut <= input.size(); ++cut) {
      c = svtest::Open(r.from, r.fromSize, r.to, r.toSize);
      Bytes pieces = svtest::Pump(c, input, {cut}, 8192);
      svFree(c);
      ASSERT_EQ(pieces, whole) << "cut at " << cut;
    }
    // Many small stretches in a row.
    std::vector<size_t> cuts;
    for (size_t p = 3; p < input.size(); p += 1 + p % 37) cuts.push_back(p);
    c = svtest::Open(r.from, r.fromSize, r.to, r.toSize);
    EXPECT_EQ(svtest::Pump(c, input, cuts, 8192), whole);
    svFree(c);
  }
}

TEST_F(StreamTest, DestinationRoomOfAnySizeChangesNoByte) {
  const Route routes[] = {
      {"16-bit mono to IMA", Pcm(1, 16), 16, Ima(), 20},
      {"IMA to 8-bit mono", Ima(), 20, Pcm(1, 8), 16},
      {"IMA to 16-bit stereo", Ima(), 20, Pcm(2, 16), 16},
  };
  for (const Route& r : routes) {
    SCOPED_TRACE(r.what);
    Bytes input = SourceFor(r, r.from.formatTag == 17 ? 1536 : 6000);
    DWORD c = svtest::Open(r.from, r.fromSize, r.to, r.toSize);
    Bytes whole = svtest::Pump(c, input, {}, 65536);
    svFree(c);
    // From the smallest room that takes a block or a frame.
    DWORD first = r.to.formatTag == 17 ? 256 : r.to.channels * r.to.bitsPerSample / 8;
    for (DWORD room = first; room <= 1300; ++room) {
      c = svtest::Open(r.from, r.fromSize, r.to, r.toSize);
      Bytes pieces = svtest::Pump(c, input, {}, room);
      svFree(c);
      ASSERT_EQ(pieces, whole) << "room " << room;
    }
  }
}

TEST_F(StreamTest, EndOfStreamWritesThePartialBlockPadded) {
  std::vector<int16_t> x = svtest::Tone(505 * 3 + 77, 440, 9000);
  Bytes src = svtest::AsBytes(x);
  DWORD c = svtest::PcmToIma();
  Bytes body = svtest::Pump(c, src, {}, 8192, /*end=*/false);
  EXPECT_EQ(body.size(), 3u * 256);  // 77 samples wait for more
  Bytes out(300);
  svtest::Step s = svtest::Convert(c, nullptr, 0, out.data(), 255);
  EXPECT_EQ(s.produced, 0u);  // no room for a block: still waiting
  s = svtest::Convert(c, nullptr, 0, out.data(), 300);
  EXPECT_EQ(s.consumed, 0u);
  EXPECT_EQ(s.produced, 256u);
  EXPECT_EQ(s.left, 44u);
  s = svtest::Convert(c, nullptr, 0, out.data(), 300);
  EXPECT_EQ(s.produced, 0u);  // nothing more
  svFree(c);

  body.insert(body.end(), out.begin(), out.begin() + 256);
  std::vector<int16_t> y = svtest::Decode(body);
  ASSERT_EQ(y.size(), 4u * 505);
  ExpectWithinBound(x, body, y);
  // The padding holds the last sample: the decoder settles on it.
  for (size_t i = x.size(); i < y.size(); ++i) EXPECT_LE(std::abs(y[i] - x.back()), 512) << i;
  EXPECT_LE(std::abs(y.back() - x.back()), 8);
}

TEST_F(StreamTest, RepeatedRecompressionKeepsTheTail) {
  std::vector<int16_t> x = svtest::Tone(505 * 5 + 200, 330, 7000);
  Bytes ima = svtest::Encode(x);
  std::vector<int16_t> first = svtest::Decode(ima);
  for (int round = 0; round < 6; ++round) {
    ima = svtest::Encode(svtest::Decode(ima));
    ASSERT_EQ(ima.size(), 6u * 256) << "round " << round;
  }
  std::vector<int16_t> last = svtest::Decode(ima);
  // The last real samples survive the rounds as well as the first ones.
  std::vector<int16_t> tailX(x.end() - 200, x.end()), tailY(last.begin() + 2525, last.begin() + 2725);
  EXPECT_GT(SnrDb(tailX, tailY, 200), 20);
  EXPECT_GT(SnrDb(x, last, x.size()), 20);
  EXPECT_GT(SnrDb(first, last, x.size()), 30);
}

TEST_F(StreamTest, DecodingInTheMovieEnginesPiecesLosesNothing) {
  // 4096-byte pieces of ADPCM into 8192-byte buffers of 16-bit PCM: each
  // piece needs two calls or more, and the end of the stream drains the
  // samples decoded ahead.
  std::vector<int16_t> x = svtest::Noise(505 * 40, 3000, 4);
  Bytes ima = svtest::Encode(x);
  DWORD c = svtest::ImaToPcm();
  std::vector<size_t> cuts;
  for (size_t p = 4096; p < ima.size(); p += 4096) cuts.push_back(p);
  Bytes pieces = svtest::Pump(c, ima, cuts, 8192);
  svFree(c);
  EXPECT_EQ(svtest::AsSamples(pieces), svtest::Decode(ima, 1 << 20));
  EXPECT_EQ(pieces.size(), x.size() * 2);
}

}  // namespace

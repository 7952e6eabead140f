/*
 * Reads the format, sample position and duration of a WAVE file, and writes the header and size
 * fields of an exported one. A getter calls EnsureFormat, which runs ReadFormat until one read
 * succeeds and then answers from the stored fields while m_formatRead is set. Writing goes through
 * the base class inside Bracketed: the header goes out with both sizes zero, and SetRiffSize and
 * SetDataSize fill them in afterwards. m_compressionType decides the header's length, so
 * WriteHeader and SetDataSize agree on where the data size lies.
 */
#include "wave_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "access_bracket.h"
#include "movie_file.h"
#include "win16/bytes.h"

using kg::movie::kReferenceWaveFormats;

namespace {

// The buffered file services take a writable name.
struct MmioName {
  explicit MmioName(const CString& path) : text(path.str()) {}
  LPSTR get() { return text.data(); }
  std::string text;
};

// Opens the path for buffered reading and runs body on the handle, which is
// closed afterwards whatever body says.
template <class Body>
bool WithMmio(const CString& path, Body body) {
  MmioName name(path);
  HMMIO h = mmioOpen(name.get(), nullptr, MMIO_READ);
  if (!h) return false;
  bool ok = body(h);
  mmioClose(h, 0);
  return ok;
}

}  // namespace

CKGWaveFile::CKGWaveFile(WORD compressionType) : m_compressionType(compressionType) {}

CKGWaveFile::~CKGWaveFile() = default;

// ---- Reading ---------------------------------------------------------------

BOOL CKGWaveFile::IsWaveFile() {
  CFileStatus status;
  if (GetPath().IsEmpty() || !CFile::GetStatus(GetPath(), status)) return FALSE;
  if (status.m_attribute & (CFile::directory | CFile::volume)) return FALSE;
  return WithMmio(GetPath(), [&](HMMIO h) {
    MMCKINFO riff{};
    riff.fccType = mmioStringToFOURCC(m_waveId, 0);
    if (mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR) return false;
    MMCKINFO format{};
    format.ckid = mmioStringToFOURCC(m_formatId, 0);
    if (mmioDescend(h, &format, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR || format.cksize == 0) return false;
    // Leaving the format chunk puts the position behind it, so the search for "data" starts there
    // and does not find one that comes earlier.
    if (mmioAscend(h, &format, 0) != MMSYSERR_NOERROR) return false;
    MMCKINFO data{};
    data.ckid = mmioStringToFOURCC(m_dataId, 0);
    return mmioDescend(h, &data, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR && data.cksize != 0;
  }) ? TRUE : FALSE;
}

// Results are gathered in locals and stored after the last check, so a failed read leaves
// m_formatRead at 0 and no half-filled format.
BOOL CKGWaveFile::ReadFormat() {
  m_formatRead = 0;
  if (!IsWaveFile()) return FALSE;
  kg::movie::WaveFormat format;
  WORD samplesPerBlock = 0;
  DWORD dataLength = 0, dataOffset = 0;
  bool ok = WithMmio(GetPath(), [&](HMMIO h) {
    MMCKINFO riff{};
    riff.fccType = mmioStringToFOURCC(m_waveId, 0);
    if (mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR) return false;
    MMCKINFO chunk{};
    chunk.ckid = mmioStringToFOURCC(m_formatId, 0);
    if (mmioDescend(h, &chunk, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) return false;
    // A shorter chunk would have its format completed from the next chunk.
    if (chunk.cksize < kg::movie::kWaveFormatSize) return false;
    // Room for the 16 format bytes plus two words, the extra size at 16 and the samples per block
    // at 18. The second pair is optional: if it is absent or cannot be read, samplesPerBlock stays
    // 0 and reading goes on.
    BYTE head[kg::movie::kWaveFormatSize + 4];
    if (mmioRead(h, reinterpret_cast<HPSTR>(head), kg::movie::kWaveFormatSize) !=
        static_cast<LONG>(kg::movie::kWaveFormatSize))
      return false;
    format = kg::movie::ReadWaveFormat(std::span<const BYTE, kg::movie::kWaveFormatSize>(head, kg::movie::kWaveFormatSize));
    // The extra size and, for IMA ADPCM, the samples per block.
    if (chunk.cksize >= kg::movie::kWaveFormatSize + 4 &&
        mmioRead(h, reinterpret_cast<HPSTR>(head + 16), 4) == 4 && win16::bytes::GetU16(head + 16) >= 2)
      samplesPerBlock = win16::bytes::GetU16(head + 18);
    // Ascending skips whatever is left of the format chunk, however many bytes were read above.
    if (mmioAscend(h, &chunk, 0) != MMSYSERR_NOERROR) return false;
    MMCKINFO data{};
    data.ckid = mmioStringToFOURCC(m_dataId, 0);
    if (mmioDescend(h, &data, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) return false;
    // Descending left the position on the first sample byte, so this is the data offset.
    LONG at = mmioSeek(h, 0, SEEK_CUR);
    if (at == -1) return false;
    LONG end = mmioSeek(h, 0, SEEK_END);
    // With samples starting at 44 in a file of 1000 bytes, a stated size up to 956 passes and 957
    // fails.
    if (end == -1 || data.cksize > static_cast<DWORD>(end - at)) return false;
    dataLength = data.cksize;
    dataOffset = static_cast<DWORD>(at);
    // GetDuration divides by avgBytesPerSec, so a zero must never be stored as a usable format.
    return format.avgBytesPerSec != 0 && format.channels != 0;
  });
  if (!ok) return FALSE;
  m_format = format;
  m_samplesPerBlock = samplesPerBlock;
  m_dataLength = dataLength;
  m_dataOffset = dataOffset;
  m_formatRead = 1;
  return TRUE;
}

DWORD CKGWaveFile::GetSampleRate() { return EnsureFormat() ? m_format.samplesPerSec : 0; }

WORD CKGWaveFile::GetSampleBits() {
  if (!EnsureFormat()) return 0;
  return m_format.bitsPerSample == 4 ? 8 : m_format.bitsPerSample;
}

WORD CKGWaveFile::GetChannels() { return EnsureFormat() ? m_format.channels : 0; }
DWORD CKGWaveFile::GetDataLength() { return EnsureFormat() ? m_dataLength : 0; }
DWORD CKGWaveFile::GetDataOffset() { return EnsureFormat() ? m_dataOffset : 0; }

LONG CKGWaveFile::GetDuration() {
  if (!EnsureFormat()) return 0;
  // The quotient is in hundredths of a second; adding 5 and dividing by 10 rounds to tenths. 12000
  // bytes at 11025 per second give 108, then 113 / 10 = 11. The 64-bit product matters because
  // length * 100 passes 32 bits above 42,949,672 bytes.
  uint64_t tenths = (uint64_t{m_dataLength} * 100 / m_format.avgBytesPerSec + 5) / 10;
  return static_cast<LONG>(std::min<uint64_t>(tenths, std::numeric_limits<LONG>::max()));
}

// The movie's own IMA ADPCM is mono 11,025 Hz in 256-byte blocks of 505
// samples; nothing else can be decoded here.
BOOL CKGWaveFile::ImaLayoutDecodable() const {
  const kg::movie::ReferenceWaveFormat& ima = kReferenceWaveFormats[kg::movie::SOUND_IMA_ADPCM];
  // A samples-per-block value of 0 means the format carried none, and the block size of 256 is
  // then enough to accept it.
  return m_format.channels == ima.channels && m_format.samplesPerSec == ima.samplesPerSec &&
         m_format.blockAlign == ima.blockAlign && m_format.bitsPerSample == ima.bitsPerSample &&
         (m_samplesPerBlock == 0 || m_samplesPerBlock == kg::movie::kImaSamplesPerBlock);
}

SHORT CKGWaveFile::GetCompressionType() {
  // Type 0 is uncompressed sound, so failure needs -1 rather than the 0 the other getters use.
  if (!EnsureFormat()) return -1;
  for (SHORT type = 0; type < static_cast<SHORT>(kReferenceWaveFormats.size()); ++type) {
    // The tag alone decides, so PCM of any rate or width is type 0; IMA ADPCM must also match the
    // layout.
    if (m_format.formatTag != kReferenceWaveFormats[type].formatTag) continue;
    if (type == kg::movie::SOUND_IMA_ADPCM && !ImaLayoutDecodable()) return -1;
    return type;
  }
  return -1;
}

void CKGWaveFile::FormatCompressionName(WORD type, CString& text, BOOL withMaker) {
  CKGMovieFile::FormatCompressionName(type, text, withMaker);
}

// ---- Writing ---------------------------------------------------------------

kg::movie::ReferenceWaveFormat CKGWaveFile::ExportFormat(CKGMovieFile* movie) const {
  // These defaults matter for uncompressed sound; ExportWaveFormat ignores channels, rate and bits
  // for types 1-3.
  const kg::movie::ReferenceWaveFormat& pcm = kReferenceWaveFormats[0];
  WORD channels = pcm.channels, bits = pcm.bitsPerSample;
  DWORD rate = pcm.samplesPerSec;
  if (movie) {
    // A movie that cannot say keeps the reference value.
    if (WORD c = movie->GetChannels()) channels = c;
    if (WORD r = movie->GetSampleRate()) rate = r;
    if (WORD b = movie->GetSampleBits()) bits = b;
  }
  return kg::movie::ExportWaveFormat(m_compressionType, channels, rate, bits);
}

void CKGWaveFile::WriteHeader(CKGMovieFile* movie) {
  std::vector<BYTE> bytes = kg::movie::WriteWaveHeader(ExportFormat(movie));
  Bracketed(*this, TRUE, TRUE, [&] { Write(bytes.data(), static_cast<UINT>(bytes.size())); });
}

void CKGWaveFile::WriteDwordAt(DWORD position, DWORD value) {
  BYTE field[4];
  win16::bytes::PutU32(field, value);
  Bracketed(*this, TRUE, TRUE, [&] {
    Seek(static_cast<LONG>(position), CFile::begin);
    Write(field, sizeof field);
  });
}

void CKGWaveFile::SetRiffSize(DWORD size) { WriteDwordAt(kg::movie::kRiffSizeOffset, size); }

void CKGWaveFile::SetDataSize(DWORD size) {
  // Passing no movie is enough because the offset depends on sizeWritten, which the compression
  // type alone sets: 24 + 16 = 40 for PCM and 24 + 20 = 44 for IMA ADPCM.
  WriteDwordAt(kg::movie::WaveDataSizeOffset(ExportFormat(nullptr)), size);
}

// CKGWaveFile: a WAVE file (RIFF form "WAVE"). Read through the multimedia
// file services, it tells the format and where the samples lie, for a
// sound track's import and for the file dialogs; written through CEFile, it
// takes the header of a movie's exported sound track. The file is outside
// input: every reader checks what it is told before it answers.
#pragma once

#include <foundation/efile.h>
#include <framework/cstring.h>
#include <win16.h>

#include "wave_formats.h"

class CKGMovieFile;

class CKGWaveFile : public CEFile {
 public:
  // The compression type an export writes; the path is set afterwards.
  explicit CKGWaveFile(WORD compressionType = 0);
  ~CKGWaveFile() override;

  // Pointing the object at another file forgets the format read.
  BOOL SetPath(LPCSTR path, BOOL temporary) {
    m_formatRead = 0;
    return CEFile::SetPath(path, temporary);
  }

  // ---- Reading.
  // A plain file holding a RIFF form "WAVE" with a non-empty "fmt " chunk
  // and after it a non-empty "data" chunk.
  BOOL IsWaveFile();
  // Reads the format and locates the samples; FALSE for anything that is
  // no usable WAVE file (short format, no bytes per second, no channels,
  // samples reaching past the end of the file).
  BOOL ReadFormat();
  // Each reads the format first when needed and answers 0 when it cannot.
  DWORD GetSampleRate();
  // 4-bit samples are reported as 8 bits.
  WORD GetSampleBits();
  WORD GetChannels();
  DWORD GetDataLength();
  DWORD GetDataOffset();
  // Tenths of a second, rounded.
  LONG GetDuration();
  // The SoundCompressionType of the format tag, or -1 for a tag this
  // program does not know, an IMA ADPCM layout it cannot decode, or a file
  // it cannot read.
  SHORT GetCompressionType();
  static void FormatCompressionName(WORD type, CString& text, BOOL withMaker);

  // ---- Writing, on the file opened read-write by the caller or for the call.
  // The header at the current position, which is left behind it. Uncompressed
  // sound takes its channels, rate and bits from the movie being exported.
  void WriteHeader(CKGMovieFile* movie = nullptr);
  // Each leaves the position behind the field written.
  void SetRiffSize(DWORD size);
  void SetDataSize(DWORD size);

 private:
  BOOL EnsureFormat() { return m_formatRead || ReadFormat(); }
  BOOL ImaLayoutDecodable() const;
  kg::movie::ReferenceWaveFormat ExportFormat(CKGMovieFile* movie) const;
  void WriteDwordAt(DWORD position, DWORD value);

  CString m_riffId = "RIFF";
  CString m_waveId = "WAVE";
  CString m_formatId = "fmt ";
  CString m_dataId = "data";
  WORD m_formatRead = 0;
  kg::movie::WaveFormat m_format;
  DWORD m_dataLength = 0;
  DWORD m_dataOffset = 0;
  WORD m_compressionType = 0;
  // From the format's extra bytes; 0 when the format has none.
  WORD m_samplesPerBlock = 0;
};

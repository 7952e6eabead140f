// CKGMovieFile's binding of the sound compression library (SVCODEC).
#include <framework/app.h>

#include "module_loader.h"
#include "movie_file.h"
#include "shell/app.h"
#include "svcodec/svcodec.h"
#include "wave_formats.h"

namespace {

// The same value picks the conversion's handle slot and its entry in kReferenceWaveFormats, where
// entry 0 is PCM.
constexpr WORD kAdpcm = 1;

CKGModuleLoader* Loader() {
  CKGApp* app = GetKGApp();
  return app ? app->GetModuleLoader() : nullptr;
}

FARPROC LookUp(LPCSTR name) {
  CKGModuleLoader* loader = Loader();
  return loader ? loader->GetProcByName(MODULE_SOUND_CODEC, name) : FARPROC();
}

}  // namespace

// The source format goes first to svInitConversion, so decompress merely swaps the two formats. A
// call that finds the function opens a new conversion and overwrites the stored handle, so check
// GetConversionHandle first, as CKGSoundChunk::Play does. If the function cannot be found, the
// stored handle is returned instead.
DWORD CKGMovieFile::OpenSoundConversion(WORD type, BOOL decompress) {
  if (type != kAdpcm) return 0;
  SvInitConversionProc init(LookUp("svInitConversion"));
  if (!init) return GetConversionHandle(kAdpcm);
  // Conversions run at the reference rate; PCM takes the movie's channels
  // and sample size.
  std::vector<BYTE> adpcm = kg::movie::WaveFormatBytes(kg::movie::kReferenceWaveFormats[kAdpcm]);
  kg::movie::ReferenceWaveFormat pcmFormat = kg::movie::kReferenceWaveFormats[0];
  pcmFormat.channels = GetChannels();
  pcmFormat.bitsPerSample = GetSampleBits();
  std::vector<BYTE> pcm = kg::movie::WaveFormatBytes(pcmFormat);
  DWORD handle = decompress ? init(adpcm.data(), UINT(adpcm.size()), pcm.data(), UINT(pcm.size()))
                            : init(pcm.data(), UINT(pcm.size()), adpcm.data(), UINT(adpcm.size()));
  SetConversionHandle(kAdpcm, handle);
  return handle;
}

// A handle of 0 means the stored one. The slot is cleared whenever its own handle is the one being
// closed, even if svFree cannot be found and the result is FALSE.
BOOL CKGMovieFile::CloseSoundConversion(WORD type, DWORD handle) {
  if (type != kAdpcm) return TRUE;
  DWORD slot = GetConversionHandle(kAdpcm);
  DWORD victim = handle ? handle : slot;
  if (!victim) return TRUE;
  SvFreeProc release(LookUp("svFree"));
  if (release) release(victim);
  if (!handle || handle == slot) SetConversionHandle(kAdpcm, 0);
  return release ? TRUE : FALSE;
}

FARPROC CKGMovieFile::GetSoundConvertProc(WORD type) {
  return type == kAdpcm ? LookUp("svConvert") : FARPROC();
}

// The movie's facts as display texts, in the user's number and date forms.
#include <foundation/datetimeformat.h>
#include <foundation/numberformat.h>

#include "movie_file.h"
#include "resources/resource.h"

namespace {

CString Text(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

// Builds a text; whatever goes wrong leaves what was built so far.
template <class Build>
void Guarded(CString& text, Build build) {
  // CException objects are thrown by pointer and must be released with Delete. Exceptions of other
  // kinds still pass through to the caller.
  try {
    build();
  } catch (CException* e) {
    e->Delete();
  }
}

}  // namespace

void CKGMovieFile::GetDescription(CString& text) {
  text.Empty();
  Guarded(text, [&] {
    if (EnsureLoaded()) text = m_description;
  });
}

void CKGMovieFile::GetAuthor(CString& text) {
  text.Empty();
  Guarded(text, [&] {
    // The same text stands for a movie that cannot be loaded and for one that names no author.
    text = EnsureLoaded() && !m_author.IsEmpty() ? m_author : Text(IDS_UNKNOWN);
  });
}

void CKGMovieFile::GetCompany(CString& text) {
  text.Empty();
  Guarded(text, [&] {
    text = EnsureLoaded() && !m_company.IsEmpty() ? m_company : Text(IDS_UNKNOWN);
  });
}

void CKGMovieFile::GetContentText(CString& text) {
  text.Empty();
  Guarded(text, [&] {
    // A playing time of 0 counts as no content, whatever entries the directory holds.
    if (!EnsureLoaded() || m_header.length == 0)
      text = Text(IDS_NONE);
    else if (HasSound() && HasPicture())
      text = Text(IDS_SOUND_AND_PICTURE);
    else if (HasSound())
      text = Text(IDS_SOUND_ONLY);
    else
      text = Text(IDS_PICTURE_ONLY);
  });
}

void CKGMovieFile::FormatDuration(LONG hundredths, CString& text) {
  text.Empty();
  Guarded(text, [&] {
    CENumberFormat numbers;
    // Below one minute the text is seconds with one decimal; from 6000 on it is minutes and whole
    // seconds. Negative values always come this way.
    if (hundredths < 6000) {
      // Rounded on the magnitude, so the sign is written once: -12,3.
      int64_t magnitude = hundredths < 0 ? -int64_t{hundredths} : hundredths;
      // Adding 5 rounds to the nearest tenth: -1234 has magnitude 1234, giving 123 tenths, shown
      // as 12 and 3 behind the sign. The 64-bit magnitude also holds the negated lowest LONG.
      int64_t tenths = (magnitude + 5) / 10;
      // A value that rounds to nothing gets no sign: -4 gives 0 tenths and shows as zero, not
      // minus zero.
      if (hundredths < 0 && tenths != 0) text += '-';
      numbers.AppendDecimal(text, static_cast<DWORD>(tenths / 10), static_cast<DWORD>(tenths % 10));
    } else {
      // Rounds to whole seconds before the split, so the seconds part cannot show 60: 11970
      // becomes 120 seconds, that is 2 minutes and 0 seconds. Dividing by 10 before adding keeps
      // the largest LONG from overflowing.
      LONG seconds = (hundredths / 10 + 5) / 10;
      numbers.AppendLong(text, seconds / 60);
      text += Text(IDS_MINUTES);
      numbers.AppendLong(text, seconds % 60);
    }
    text += Text(IDS_SECONDS);
  });
}

void CKGMovieFile::GetDisplaySizeText(CString& text) {
  text.Empty();
  Guarded(text, [&] {
    // The text stays empty, without a placeholder, when there is no picture to measure.
    if (!EnsureLoaded() || m_header.length == 0 || !(m_header.flags & kg::movie::MOVIE_FLAG_PICTURE))
      return;
    WORD width = m_header.displayWidth, height = m_header.displayHeight;
    CENumberFormat numbers;
    numbers.AppendInt(text, static_cast<SHORT>(width));
    text += Text(IDS_SIZE_TIMES);
    numbers.AppendInt(text, static_cast<SHORT>(height));
    text += Text(IDS_PIXELS);
  });
}

void CKGMovieFile::FormatByteCount(LONG count, CString& text) {
  text.Empty();
  Guarded(text, [&] {
    CENumberFormat numbers;
    numbers.AppendGroupedLong(text, count);
    text += Text(IDS_BYTE);
  });
}

namespace {
// Byte sums are unsigned; the text form is signed 32-bit.
LONG AsByteCount(DWORD bytes) { return bytes > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<LONG>(bytes); }
}  // namespace

void CKGMovieFile::FormatPictureBytes(CString& text) {
  text.Empty();
  // AsByteCount caps the sum, so 3,000,000,000 bytes show as 2,147,483,647 and not as a negative
  // number. FormatByteCount has its own guard and empties text again.
  Guarded(text, [&] { FormatByteCount(AsByteCount(GetPictureBytes()), text); });
}

void CKGMovieFile::FormatSoundBytes(CString& text) {
  text.Empty();
  Guarded(text, [&] { FormatByteCount(AsByteCount(GetSoundBytes()), text); });
}

void CKGMovieFile::FormatRecompressedSize(WORD type, CString& text) {
  text.Empty();
  Guarded(text, [&] { FormatByteCount(EstimateRecompressedSize(type), text); });
}

void CKGMovieFile::FormatSampleRate(WORD rate, CString& text) {
  text.Empty();
  Guarded(text, [&] {
    CENumberFormat numbers;
    // Whole kilohertz, cut and not rounded: 11025 gives 11 and 22050 gives 22.
    numbers.AppendUnsignedInt(text, static_cast<WORD>(rate / 1000));
    text += Text(IDS_KHZ);
  });
}

void CKGMovieFile::FormatSampleBits(WORD bits, CString& text) {
  text.Empty();
  Guarded(text, [&] {
    CENumberFormat numbers;
    numbers.AppendGroupedUnsignedLong(text, bits);
    text += Text(IDS_BITS);
  });
}

void CKGMovieFile::FormatChannels(WORD channels, CString& text) {
  text.Empty();
  // Any count other than 1 or 2 is shown as none, including the 0 of a movie without channels.
  Guarded(text, [&] { text = Text(channels == 1 ? IDS_MONO : channels == 2 ? IDS_STEREO : IDS_NONE); });
}

void CKGMovieFile::FormatCompressionName(WORD type, CString& text, BOOL withMaker) {
  text.Empty();
  Guarded(text, [&] {
    switch (type) {
      case kg::movie::SOUND_NONE: text = Text(IDS_NONE); break;
      case kg::movie::SOUND_IMA_ADPCM:
        text = Text(IDS_CODEC_IMA_ADPCM);
        // Nothing is put between name and maker, so any space has to come from the maker string
        // itself.
        if (withMaker) text += Text(IDS_MAKER_IMA_ADPCM);
        break;
      case kg::movie::SOUND_TRUESPEECH:
        text = Text(IDS_CODEC_TRUESPEECH);
        if (withMaker) text += Text(IDS_MAKER_TRUESPEECH);
        break;
      case kg::movie::SOUND_LH:
        text = Text(IDS_CODEC_LH);
        if (withMaker) text += Text(IDS_MAKER_LH);
        break;
      // Takes in kUnknownCompression, which CompressionType returns for stored values it does not
      // know.
      default: text = Text(IDS_UNKNOWN); break;
    }
  });
}

void CKGMovieFile::FormatFileTime(CString& text) {
  text.Empty();
  Guarded(text, [&] {
    CFileStatus status;
    // The status is asked for by path, so the movie need not be open or loaded; without a path or
    // a status the text stays empty.
    if (GetPath().IsEmpty() || !CFile::GetStatus(GetPath(), status)) return;
    CEDateTimeFormat format;
    format.AppendDate(text, status.m_mtime.GetTime());
    text += "  ";
    format.AppendTime(text, status.m_mtime.GetTime(), FALSE);
  });
}

void CKGMovieFile::GetDurationText(CString& text) {
  text.Empty();
  // Turns milliseconds into hundredths. Dividing before the cast makes even the largest DWORD fit
  // a LONG. 83456 ms becomes 8345 and shows as 1 minute 23 seconds.
  Guarded(text, [&] { FormatDuration(static_cast<LONG>(GetLength() / 10), text); });
}

void CKGMovieFile::GetSizeText(CString& text) {
  text.Empty();
  Guarded(text, [&] { FormatByteCount(AsByteCount(GetMovieSize()), text); });
}

void CKGMovieFile::GetSampleRateText(CString& text) {
  text.Empty();
  Guarded(text, [&] { FormatSampleRate(GetSampleRate(), text); });
}

void CKGMovieFile::GetSampleBitsText(CString& text) {
  text.Empty();
  Guarded(text, [&] { FormatSampleBits(GetSampleBits(), text); });
}

void CKGMovieFile::GetChannelsText(CString& text) {
  text.Empty();
  // Query and formatter are kept apart, here and in the neighbouring methods, so the same text
  // form also serves values that do not come from this movie.
  Guarded(text, [&] { FormatChannels(GetChannels(), text); });
}

void CKGMovieFile::GetCompressionText(CString& text, BOOL withMaker) {
  text.Empty();
  // A compression type of 0 gives the text for none; only values above 3 give the text for
  // unknown.
  Guarded(text, [&] { FormatCompressionName(GetCompressionType(), text, withMaker); });
}

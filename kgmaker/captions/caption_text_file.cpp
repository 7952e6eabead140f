#include "caption_text_file.h"

#include <cstring>

#include <foundation/kgexception.h>
#include <foundation/numberformat.h>
#include <framework/app.h>

#include "caption_set.h"
#include "resources/resource.h"

namespace {

CString Text(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

CString Number(int n) {
  CString text;
  CENumberFormat().AppendLong(text, n);
  return text;
}

// Walks a text line by line. A line ends at a CR or an LF; several of them
// in a row (blank lines) are passed over as one.
class LineWalker {
 public:
  LineWalker(const CString& text, char cr, char lf)
      : text_(text), length_(text.GetLength()), cr_(cr), lf_(lf) {}

  int Length() const { return length_; }
  BOOL IsLineEnd(int at) const { return at < length_ && (text_[at] == cr_ || text_[at] == lf_); }
  BOOL StartsWith(int at, const CString& marker) const {
    int n = marker.GetLength();
    return at + n <= length_ && std::memcmp(static_cast<LPCSTR>(text_) + at, static_cast<LPCSTR>(marker), n) == 0;
  }
  // The first line end at or after at.
  int LineEnd(int at) const {
    while (at < length_ && !IsLineEnd(at)) ++at;
    return at;
  }
  // The start of the next line that is not blank.
  int NextLineStart(int at) const {
    at = LineEnd(at);
    while (IsLineEnd(at)) ++at;
    return at;
  }
  // Past one line end (CR LF, LF or CR) at at.
  int PastOneLineEnd(int at) const {
    if (at < length_ && text_[at] == cr_ && at + 1 < length_ && text_[at + 1] == lf_) return at + 2;
    return IsLineEnd(at) ? at + 1 : at;
  }
  // Before the one line end that ends at end, but not before start.
  int BeforeOneLineEnd(int start, int end) const {
    if (end - 2 >= start && text_[end - 2] == cr_ && text_[end - 1] == lf_) return end - 2;
    if (end - 1 >= start && IsLineEnd(end - 1)) return end - 1;
    return end;
  }
  // The first line at or after at that starts with marker, or the length.
  int FindLineStartingWith(int at, const CString& marker) const {
    while (at < length_ && !StartsWith(at, marker)) at = NextLineStart(at);
    return at;
  }

 private:
  const CString& text_;
  int length_;
  char cr_, lf_;
};

}  // namespace

CKGCaptionTextFile::CKGCaptionTextFile() = default;

CKGCaptionTextFile::~CKGCaptionTextFile() = default;

void CKGCaptionTextFile::WriteCaptions(CKGCaptionSet& set) {
  FileAccessState state = BeginAccess(TRUE);
  try {
    auto put = [this](const CString& text) { Write(static_cast<LPCSTR>(text), static_cast<UINT>(text.GetLength())); };
    if (!set.GetScriptFilePath().IsEmpty()) {
      put(Text(IDS_CAPTION_TEXT_SOURCE));
      put(set.GetScriptFilePath());
      put(m_lineEnd + m_lineEnd);
    }
    if (!set.GetDescription().IsEmpty()) {
      put(Text(IDS_CAPTION_TEXT_DESCRIPTION));
      put(set.GetDescription());
      put(m_lineEnd + m_lineEnd);
    }
    put(Text(IDS_CAPTION_TEXT_WARNING));
    put(m_lineEnd);
    put(Text(IDS_CAPTION_TEXT_MARKERS));
    put(m_lineEnd + m_lineEnd);
    int count = set.m_captions.GetCount();
    int k = 0;
    for (POSITION p = set.m_captions.GetHeadPosition(); p;) {
      const CKGCaption* caption = static_cast<CKGCaption*>(set.m_captions.GetNext(p));
      CString counter;
      AfxFormatString2(counter, IDS_CAPTION_COUNTER, Number(++k), Number(count));
      put(counter);
      put(m_lineEnd);
      put(m_beginMarker);
      put(m_lineEnd);
      put(caption->GetText());
      put(m_lineEnd);
      put(m_endMarker);
      put(m_lineEnd + m_lineEnd);
    }
  } catch (...) {
    EndAccess(state, state.oldPosition);
    throw;
  }
  EndAccess(state, state.oldPosition);
}

BOOL CKGCaptionTextFile::AskToGoOn(int n) {
  CString question;
  AfxFormatString1(question, IDS_CAPTION_NO_END, Number(n));
  question += Text(IDS_CAPTION_CHECK_FILE);
  question += Text(IDS_CONTINUE_READING);
  return AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void CKGCaptionTextFile::ReadCaptions(CKGCaptionSet& set) {
  CString text;
  ReadAll(text);
  LineWalker walk(text, m_cr, m_lf);
  const int length = walk.Length();

  int at = walk.FindLineStartingWith(0, m_beginMarker);
  if (at >= length) {
    AfxMessageBox(Text(IDS_CAPTION_NO_BEGIN) + Text(IDS_CAPTION_CHECK_FILE), MB_OK);
    ThrowKinoglyphException(KGERR_SILENT);
  }

  POSITION place = set.m_captions.GetHeadPosition();
  CKGCaption* previous = nullptr;
  int number = 1;
  for (int read = 0; at < length && read < set.m_limit; ++read) {
    // The text starts on the line after the begin marker.
    const int start = walk.PastOneLineEnd(walk.LineEnd(at));
    int line = start;
    BOOL ended = FALSE;
    while (line < length) {
      if (walk.StartsWith(line, m_beginMarker)) {
        // A begin marker inside the text: the user says whether it belongs to it.
        if (!AskToGoOn(number)) ThrowKinoglyphException(KGERR_SILENT);
      } else if (walk.StartsWith(line, m_endMarker)) {
        ended = TRUE;
        break;
      }
      line = walk.NextLineStart(line);
    }
    int end = line < length ? line : length;
    if ((!ended || end - start >= 32767) && !AskToGoOn(number)) ThrowKinoglyphException(KGERR_SILENT);
    // The line end before the end marker is the one every export writes.
    if (ended) end = walk.BeforeOneLineEnd(start, end);
    CString captionText(static_cast<LPCSTR>(text) + start, end - start);

    CKGCaption* caption;
    if (place) {
      caption = set.m_captions.CaptionAt(place);
      set.m_captions.GetNext(place);
    } else {
      caption = new CKGCaption;
      set.m_captions.AddCaption(caption);
      if (previous) caption->CopyFrom(previous);
    }
    caption->SetText(captionText);
    previous = caption;
    ++number;

    if (!ended) break;
    at = walk.FindLineStartingWith(walk.NextLineStart(line), m_beginMarker);
  }
}

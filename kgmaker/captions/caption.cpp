/*
 * Fills captions from the stored settings, resizes, compares and copies them, and keeps them in an
 * owning list. A new caption runs LoadDefaults, which reads settings when a store can be reached
 * and takes its size from the background bitmap through ResizeWidth and ResizeHeight. CopyFrom
 * runs the same defaults and then overwrites them. The list stores each caption's node in the
 * caption itself, so stepping to a neighbour needs no search, and each insertion renumbers the
 * whole list.
 */
#include "caption.h"

#include <cstring>

#include <foundation/image.h>
#include <foundation/regsettings.h>
#include <foundation/stringutil.h>
#include <framework/resources.h>

#include "shell/app.h"

IMPLEMENT_DYNAMIC(CKGCaption, CObject)
IMPLEMENT_DYNAMIC(CKGCaptionList, CObList)

namespace {

// The face field holds 31 characters and its terminating zero.
constexpr int kMaxFaceLength = LF_FACESIZE - 1;

// Builds the path from the directory of the running module, not the current directory. The
// framework's instance handle stands in when there is no application object or it has no handle
// yet.
CString DefaultBackgroundFile() {
  CKGApp* app = GetKGApp();
  HINSTANCE instance = app && app->m_hInstance ? app->m_hInstance : AfxGetInstanceHandle();
  char name[256] = {};
  GetModuleFileName(instance, name, sizeof name);
  CString path(name);
  CEStringUtil::RemoveFileName(path);
  CEStringUtil::AddBackslash(path);
  return path + "CAPTIONS\\1MERVO.BMP";
}

// Compares field by field, because bytes behind the end of the face name may differ between two
// equal fonts and would upset a plain memory comparison.
BOOL SameLogFont(const LOGFONT& a, const LOGFONT& b) {
  return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
         a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight &&
         a.lfItalic == b.lfItalic && a.lfUnderline == b.lfUnderline &&
         a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
         a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision &&
         a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily &&
         lstrcmp(a.lfFaceName, b.lfFaceName) == 0;
}

}  // namespace

// ---- CKGCaption -----------------------------------------------------------

CKGCaption::CKGCaption() { LoadDefaults(); }

CKGCaption::~CKGCaption() = default;

// Leaves the list node, index and in-list flag alone, so a caption that is already in a list keeps
// its place when it is reset.
void CKGCaption::LoadDefaults() {
  CKGApp* app = GetKGApp();
  // Without the application there is no store: every value takes its default.
  CERegSettings* store = app ? &app->GetSettings() : nullptr;
  BOOL opened = FALSE;
  // Opens the store only if it was closed and remembers that, so the end of the method does not
  // close a store the caller had open.
  if (store && !store->IsOpen()) opened = store->Open();

  m_text.Empty();
  SetPosition(0, 0);
  m_textBoxWidth = m_textBoxHeight = static_cast<SHORT>(GetSystemMetrics(SM_CYMENU));
  m_textBoxLeft = m_textBoxTop = 0;
  // A size of 0 means no size yet. ResizeWidth and ResizeHeight then give the text box the full
  // size of the bitmap: one of 320 x 80 makes both caption and text box 320 x 80.
  m_width = m_height = 0;

  if (store) store->SetBaseKey(app->GetFileTypeId() + "\\Captions\\");
  auto readInt = [store](LPCSTR name, LONG defaultValue) {
    LONG value = defaultValue;
    // Sets the default again after a failed read, so nothing the call may have left in value is
    // used.
    if (store && !store->GetInt(name, &value, defaultValue)) value = defaultValue;
    return value;
  };
  auto readString = [store](LPCSTR name, LPCSTR defaultValue) {
    CString value(defaultValue);
    if (store && !store->GetString(name, value, defaultValue)) value = defaultValue;
    return value;
  };

  m_justification = static_cast<SHORT>(readInt("Justification", kLeft));
  m_textColor = static_cast<COLORREF>(readInt("TextColor", 0));

  SetBackgroundFile(readString("CaptionBackgroundFile", DefaultBackgroundFile()));
  {
    CEImage background;
    // When the bitmap does not load, the caption stays 0 x 0 and the text box keeps the menu bar's
    // height in both directions.
    if (background.LoadBmpFile(m_backgroundFile)) {
      ResizeWidth(background.GetWidth());
      ResizeHeight(background.GetHeight());
    }
  }

  m_transparent = static_cast<SHORT>(readInt("Transparent", 0));

  m_pFont.reset();
  LOGFONT font{};
  // The system font is the template: fields with no setting of their own, such as the character
  // set, keep its values.
  GetObject(GetStockObject(SYSTEM_FONT), sizeof font, &font);
  CString face = readString("FontFacename", font.lfFaceName);
  // Clearing the field first leaves no tail of the old name behind a shorter one and guarantees
  // the terminating zero. A name of 40 characters is cut to 31.
  std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
  std::memcpy(font.lfFaceName, static_cast<LPCSTR>(face),
              static_cast<size_t>(face.GetLength() < kMaxFaceLength ? face.GetLength() : kMaxFaceLength));
  font.lfHeight = static_cast<int16_t>(readInt("FontHeight", font.lfHeight));
  font.lfWeight = static_cast<int16_t>(readInt("FontWeight", font.lfWeight));
  font.lfItalic = static_cast<BYTE>(readInt("FontItalic", font.lfItalic));
  auto created = std::make_unique<CFont>();
  if (created->CreateFontIndirect(&font)) m_pFont = std::move(created);

  if (opened) store->Close();
}

void CKGCaption::SetText(LPCSTR text) {
  // An exception in the assignment ends here, so the caller is not told when the text could not be
  // stored.
  TRY { m_text = text; }
  CATCH_ALL(e) {}
  END_CATCH_ALL
}

void CKGCaption::SetBackgroundFile(LPCSTR path) {
  TRY { m_backgroundFile = path; }
  CATCH_ALL(e) {}
  END_CATCH_ALL
}

void CKGCaption::SetFont(CFont* font) {
  // Read first: the given font may be this caption's own.
  LOGFONT logFont{};
  // GetObject returns the number of bytes written. A null font or a short answer leaves the
  // caption without a font.
  BOOL got = font && font->GetObject(sizeof logFont, &logFont) == sizeof logFont;
  m_pFont.reset();
  if (!got) return;
  auto created = std::make_unique<CFont>();
  if (created->CreateFontIndirect(&logFont)) m_pFont = std::move(created);
}

void CKGCaption::ResizeWidth(int width) {
  int floor = GetSystemMetrics(SM_CYMENU);
  // Tests the old width, so m_width may be set only at the end. With a menu bar height of 20 and a
  // text box 200 wide at left 10, a new width of 150 narrows the box to 150; 10 + 150 exceeds 150,
  // so left becomes 0.
  if (m_width != 0) {
    int m = width < m_textBoxWidth ? width : m_textBoxWidth;
    m_textBoxWidth = static_cast<SHORT>(m > floor ? m : floor);
  } else {
    m_textBoxWidth = static_cast<SHORT>(width);
  }
  if (m_textBoxLeft + m_textBoxWidth > width) m_textBoxLeft = 0;
  m_width = static_cast<SHORT>(width);
}

void CKGCaption::ResizeHeight(int height) {
  int floor = GetSystemMetrics(SM_CYMENU);
  // Works as in ResizeWidth. A box 60 high at top 30 in a caption shrunk to 80 keeps its 60, but
  // 30 + 60 exceeds 80, so top becomes 0.
  if (m_height != 0) {
    int m = height < m_textBoxHeight ? height : m_textBoxHeight;
    m_textBoxHeight = static_cast<SHORT>(m > floor ? m : floor);
  } else {
    m_textBoxHeight = static_cast<SHORT>(height);
  }
  if (m_textBoxTop + m_textBoxHeight > height) m_textBoxTop = 0;
  m_height = static_cast<SHORT>(height);
}

BOOL CKGCaption::IsDifferent(const CKGCaption* other) const {
  if (!other) return TRUE;
  if (m_justification != other->m_justification) return TRUE;
  // The negations turn the pointers into yes or no: this is true when just one caption has a font.
  // Two separate font objects with equal attributes count as the same.
  if (!m_pFont != !other->m_pFont) return TRUE;
  if (m_pFont) {
    LOGFONT a{}, b{};
    m_pFont->GetObject(sizeof a, &a);
    other->m_pFont->GetObject(sizeof b, &b);
    if (!SameLogFont(a, b)) return TRUE;
  }
  return lstrcmp(m_backgroundFile, other->m_backgroundFile) != 0 ||
         m_transparent != other->m_transparent || m_textColor != other->m_textColor ||
         m_textBoxWidth != other->m_textBoxWidth || m_textBoxHeight != other->m_textBoxHeight ||
         m_textBoxLeft != other->m_textBoxLeft || m_textBoxTop != other->m_textBoxTop ||
         m_position.x != other->m_position.x || m_position.y != other->m_position.y ||
         m_width != other->m_width || m_height != other->m_height ||
         lstrcmp(m_text, other->m_text) != 0;
}

void CKGCaption::CopyFrom(const CKGCaption* source) {
  // Copying onto itself must stop here, since LoadDefaults would wipe the very values to be
  // copied.
  if (!source || source == this) return;
  LoadDefaults();
  m_position = source->m_position;
  SetText(source->m_text);
  SetFont(source->m_pFont.get());
  m_justification = source->m_justification;
  SetBackgroundFile(source->m_backgroundFile);
  m_transparent = source->m_transparent;
  m_textColor = source->m_textColor;
  // Sizes are assigned directly, because the resize methods would adjust the text box instead of
  // copying it.
  m_width = source->m_width;
  m_height = source->m_height;
  m_textBoxWidth = source->m_textBoxWidth;
  m_textBoxHeight = source->m_textBoxHeight;
  m_textBoxLeft = source->m_textBoxLeft;
  m_textBoxTop = source->m_textBoxTop;
}

// ---- CKGCaptionList -------------------------------------------------------

void CKGCaptionList::Adopt(POSITION node, CKGCaption* caption) {
  caption->m_listPosition = node;
  caption->m_bInList = 1;
  Renumber();
}

void CKGCaptionList::AddCaption(CKGCaption* caption) {
  if (!caption) return;
  // AddTail runs first, so the new node is already in the list when Adopt renumbers it.
  Adopt(AddTail(caption), caption);
}

void CKGCaptionList::InsertBefore(POSITION position, CKGCaption* caption) {
  if (!caption || !position) return;
  // The base class must be named, as this class's own method hides the inherited one.
  Adopt(CObList::InsertBefore(position, caption), caption);
}

void CKGCaptionList::InsertAfter(POSITION position, CKGCaption* caption) {
  if (!caption || !position) return;
  Adopt(CObList::InsertAfter(position, caption), caption);
}

void CKGCaptionList::Renumber() {
  int index = 0;
  // GetNext returns the current caption and moves p on in the same call.
  for (POSITION p = GetHeadPosition(); p;) static_cast<CKGCaption*>(GetNext(p))->m_index = static_cast<SHORT>(index++);
}

void CKGCaptionList::RemoveCaption(CKGCaption* caption) {
  if (!caption) return;
  // The node goes before the caption is deleted, so the list never holds a dangling pointer.
  // Removing index 1 of 0, 1, 2 leaves 0 and 2 until the next insertion renumbers.
  if (POSITION node = Find(caption)) RemoveAt(node);
  delete caption;
}

CKGCaption* CKGCaptionList::GetNextCaption(const CKGCaption* caption) const {
  if (IsEmpty() || !caption || !caption->m_listPosition) return nullptr;
  POSITION p = caption->m_listPosition;
  // Called only to move p on; its result is the given caption itself.
  GetNext(p);
  return p ? CaptionAt(p) : nullptr;
}

CKGCaption* CKGCaptionList::GetPrevCaption(const CKGCaption* caption) const {
  if (IsEmpty() || !caption || !caption->m_listPosition) return nullptr;
  POSITION p = caption->m_listPosition;
  GetPrev(p);
  return p ? CaptionAt(p) : nullptr;
}

void CKGCaptionList::DeleteAll() {
  // p has already moved on when the caption is deleted. The nodes still hold the dead pointers
  // until RemoveAll drops them.
  for (POSITION p = GetHeadPosition(); p;) delete static_cast<CKGCaption*>(GetNext(p));
  RemoveAll();
}

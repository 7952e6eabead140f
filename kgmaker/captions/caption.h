// CKGCaption: one caption shown over the screen while recording: a box of
// a given size at a screen position, filled with a background bitmap, with
// a text in its own font and colour inside a text box, aligned left,
// centred or right. A new caption takes its defaults from the registration
// database.
//
// CKGCaptionList: the captions of a set in display order. It owns them:
// a caption leaves the list only by being deleted.
#pragma once

#include <memory>

#include <framework/collections.h>
#include <framework/cstring.h>
#include <framework/gdiobjects.h>
#include <framework/object.h>
#include <win16.h>

class CKGCaption : public CObject {
  DECLARE_DYNAMIC(CKGCaption)
 public:
  enum Justification : SHORT { kLeft = 0, kCentered = 1, kRight = 2 };

  CKGCaption();
  ~CKGCaption() override;
  CKGCaption(const CKGCaption&) = delete;
  CKGCaption& operator=(const CKGCaption&) = delete;

  // Every property from the settings "<type id>\Captions\...", each
  // missing one from the system: its font, black, left, opaque, and the
  // size of the default background bitmap (0 x 0 when it does not load).
  void LoadDefaults();

  const CString& GetText() const { return m_text; }
  void SetText(LPCSTR text);
  void GetPosition(POINT& point) const { point = {m_position.x, m_position.y}; }
  void SetPosition(int x, int y) {
    m_position.x = static_cast<int16_t>(x);
    m_position.y = static_cast<int16_t>(y);
  }
  int GetJustification() const { return m_justification; }
  void SetJustification(int justification) { m_justification = static_cast<SHORT>(justification); }
  CFont* GetFont() const { return m_pFont.get(); }
  // Takes a copy of the font; the given one stays the caller's.
  void SetFont(CFont* font);
  const CString& GetBackgroundFile() const { return m_backgroundFile; }
  void SetBackgroundFile(LPCSTR path);
  COLORREF GetTextColor() const { return m_textColor; }
  void SetTextColor(COLORREF color) { m_textColor = color; }
  BOOL GetTransparent() const { return m_transparent; }
  void SetTransparent(BOOL transparent) { m_transparent = static_cast<SHORT>(transparent); }
  int GetTextBoxLeft() const { return m_textBoxLeft; }
  void SetTextBoxLeft(int left) { m_textBoxLeft = static_cast<SHORT>(left); }
  int GetTextBoxTop() const { return m_textBoxTop; }
  void SetTextBoxTop(int top) { m_textBoxTop = static_cast<SHORT>(top); }
  int GetTextBoxWidth() const { return m_textBoxWidth; }
  void SetTextBoxWidth(int width) { m_textBoxWidth = static_cast<SHORT>(width); }
  int GetTextBoxHeight() const { return m_textBoxHeight; }
  void SetTextBoxHeight(int height) { m_textBoxHeight = static_cast<SHORT>(height); }
  int GetWidth() const { return m_width; }
  void SetWidth(int width) { m_width = static_cast<SHORT>(width); }
  int GetHeight() const { return m_height; }
  void SetHeight(int height) { m_height = static_cast<SHORT>(height); }
  POSITION GetListPosition() const { return m_listPosition; }
  void SetListPosition(POSITION position) { m_listPosition = position; }
  void SetIndex(int index) { m_index = static_cast<SHORT>(index); }

  // A new size that keeps the text box inside the caption; the text box
  // never gets narrower (lower) than the menu bar is high.
  void ResizeWidth(int width);
  void ResizeHeight(int height);
  // TRUE when other is null or differs in any property but its place in
  // a list.
  BOOL IsDifferent(const CKGCaption* other) const;
  // The defaults, then every property of source but its place in a list.
  void CopyFrom(const CKGCaption* source);

  struct Point16 {
    int16_t x = 0, y = 0;
  };
  Point16 m_position;
  POSITION m_listPosition = nullptr;  // its node in a CKGCaptionList
  SHORT m_index = 0;                  // kept by CKGCaptionList::Renumber
  CString m_text;
  SHORT m_bInList = 0;  // set once a list took it
  SHORT m_justification = kLeft;
  std::unique_ptr<CFont> m_pFont;
  CString m_backgroundFile;
  COLORREF m_textColor = 0;
  SHORT m_textBoxLeft = 0;  // relative to the caption's top-left corner
  SHORT m_textBoxTop = 0;
  SHORT m_textBoxWidth = 0;
  SHORT m_textBoxHeight = 0;
  SHORT m_width = 0;
  SHORT m_height = 0;
  SHORT m_transparent = 0;
};

class CKGCaptionList : public CObList {
  DECLARE_DYNAMIC(CKGCaptionList)
 public:
  CKGCaptionList() : CObList(10) {}
  ~CKGCaptionList() override { DeleteAll(); }

  // Each takes the caption over, stores its node in it and renumbers the
  // list; a null caption or position does nothing.
  void AddCaption(CKGCaption* caption);
  void InsertBefore(POSITION position, CKGCaption* caption);
  void InsertAfter(POSITION position, CKGCaption* caption);
  // Indices 0, 1, 2, ... from the head.
  void Renumber();
  // Takes the caption out of the list when it is in it and deletes it in
  // any case, without renumbering. Callers pass only a caption of this
  // list or one that is in no list at all.
  void RemoveCaption(CKGCaption* caption);
  // The caption after (before) the given one, by its stored node; null at
  // the end, for a null caption and in an empty list.
  CKGCaption* GetNextCaption(const CKGCaption* caption) const;
  CKGCaption* GetPrevCaption(const CKGCaption* caption) const;
  void DeleteAll();

  CKGCaption* CaptionAt(POSITION position) const { return static_cast<CKGCaption*>(GetAt(position)); }

 private:
  void Adopt(POSITION node, CKGCaption* caption);
};

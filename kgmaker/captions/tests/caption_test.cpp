// Captions and caption sets: defaults from the registration database and
// the default background, resizing that keeps the text box inside, the
// comparisons, list order and numbering, copies, and the table of
// extracted background files with its deleting and protecting.
#include <functional>
#include <memory>

#include "captions/caption_set.h"
#include "captions_fixture.h"

using namespace kgtest;

namespace {

// The struct starts zeroed, so a caption that has no font gives height 0 and an empty face instead
// of a read through a null pointer.
LOGFONT FontOf(const CKGCaption& c) {
  LOGFONT lf{};
  if (c.GetFont()) c.GetFont()->GetObject(sizeof lf, &lf);
  return lf;
}

// The tests build their fonts from this struct with one field altered, so a difference that shows
// up can be traced to that field. A stock font belongs to the system and needs no deleting here.
LOGFONT SystemFont() {
  LOGFONT lf{};
  GetObject(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
  return lf;
}

// GetNext returns the element at p and moves p on in the same call, so the loop header has no step
// of its own. The cast is needed because a CObList hands out CObject pointers.
std::vector<std::string> Texts(const CKGCaptionList& list) {
  std::vector<std::string> texts;
  for (POSITION p = list.GetHeadPosition(); p;) texts.emplace_back(static_cast<CKGCaption*>(list.GetNext(p))->GetText());
  return texts;
}

// Reads the number stored in each caption instead of counting nodes, so gaps and stale numbers
// after a removal become visible.
std::vector<int> Indices(const CKGCaptionList& list) {
  std::vector<int> indices;
  for (POSITION p = list.GetHeadPosition(); p;) indices.push_back(static_cast<CKGCaption*>(list.GetNext(p))->m_index);
  return indices;
}

// The caller gets a bare pointer that it must hand on to a list. The tests never delete such a
// caption themselves.
CKGCaption* NewCaption(const char* text) {
  auto* c = new CKGCaption;
  c->SetText(text);
  return c;
}

}  // namespace

using CaptionTest = CaptionsTest;

TEST_F(CaptionTest, WithoutSettingsANewCaptionHasTheSystemDefaults) {
  const int menu = GetSystemMetrics(SM_CYMENU);
  LOGFONT system = SystemFont();
  // The pass without the bitmap has to come first, because the file written in the second pass
  // would otherwise already give the caption a size.
  for (bool withBitmap : {false, true}) {
    SCOPED_TRACE(withBitmap);
    if (withBitmap) session.WriteFile("C:\\KINO\\CAPTIONS\\1MERVO.BMP", SolidBmp(120, 40, 255, 255, 200));
    CKGCaption c;
    EXPECT_EQ(c.GetText(), "");
    EXPECT_EQ(c.GetBackgroundFile(), "C:\\KINO\\CAPTIONS\\1MERVO.BMP");
    EXPECT_EQ(c.GetJustification(), CKGCaption::kLeft);
    EXPECT_EQ(c.GetTextColor(), RGB(0, 0, 0));
    EXPECT_FALSE(c.GetTransparent());
    LOGFONT lf = FontOf(c);
    // This compares the whole struct byte for byte, so a difference in any field of the font fails
    // the test.
    EXPECT_EQ(std::memcmp(&lf, &system, sizeof lf), 0);
    EXPECT_EQ(c.GetWidth(), withBitmap ? 120 : 0);
    EXPECT_EQ(c.GetHeight(), withBitmap ? 40 : 0);
    // Without a bitmap the caption itself measures 0 by 0, yet its text box is a square with the
    // menu-bar height as its side. With one, the box covers the full 120 by 40.
    EXPECT_EQ(c.GetTextBoxWidth(), withBitmap ? 120 : menu);
    EXPECT_EQ(c.GetTextBoxHeight(), withBitmap ? 40 : menu);
    EXPECT_EQ(c.GetTextBoxLeft(), 0);
    EXPECT_EQ(c.GetTextBoxTop(), 0);
    EXPECT_EQ(c.GetListPosition(), nullptr);
    EXPECT_EQ(c.m_bInList, 0);
  }
}

TEST_F(CaptionTest, SettingsGiveTheDefaultsAndALongFaceIsCut) {
  // The bitmap and all settings must be in place before the caption is constructed, since the
  // constructor is what picks them up.
  session.WriteFile("C:\\PICS\\NOTE.BMP", SolidBmp(64, 24, 0, 0, 255));
  SetCaptionSetting("CaptionBackgroundFile", "C:\\PICS\\NOTE.BMP");
  SetCaptionSetting("Transparent", "1");
  SetCaptionSetting("Justification", "2");
  // Settings are stored as decimal text. 16711680 is 0xFF0000, and a COLORREF keeps blue in its
  // third byte, so this is pure blue, RGB(0, 0, 255).
  SetCaptionSetting("TextColor", "16711680");
  SetCaptionSetting("FontFacename", "Ett mycket l\xE5ngt namn p\xE5 ett typsnitt, 40 tecken");
  SetCaptionSetting("FontHeight", "-17");
  SetCaptionSetting("FontWeight", "700");
  SetCaptionSetting("FontItalic", "1");
  CKGCaption c;
  EXPECT_EQ(c.GetBackgroundFile(), "C:\\PICS\\NOTE.BMP");
  EXPECT_EQ(c.GetWidth(), 64);
  EXPECT_EQ(c.GetHeight(), 24);
  EXPECT_TRUE(c.GetTransparent());
  EXPECT_EQ(c.GetJustification(), CKGCaption::kRight);
  EXPECT_EQ(c.GetTextColor(), RGB(0, 0, 255));
  LOGFONT lf = FontOf(c);
  // lfFaceName has room for 32 characters including the terminating null, so 31 are kept and the
  // name ends at "ett ty".
  EXPECT_STREQ(lf.lfFaceName, std::string("Ett mycket l\xE5ngt namn p\xE5 ett typsnitt, 40 tecken").substr(0, 31).c_str());
  EXPECT_EQ(lf.lfHeight, -17);
  EXPECT_EQ(lf.lfWeight, 700);
  EXPECT_EQ(lf.lfItalic, 1);
  // The other fields are the system font's.
  EXPECT_EQ(lf.lfCharSet, SystemFont().lfCharSet);
  EXPECT_EQ(lf.lfPitchAndFamily, SystemFont().lfPitchAndFamily);
  // The store is left as it was found: closed.
  EXPECT_FALSE(app.GetSettings().IsOpen());
}

TEST_F(CaptionTest, ResizingKeepsTheTextBoxInsideAboveTheMenuBarHeight) {
  const int menu = GetSystemMetrics(SM_CYMENU);
  // Worked rows: with box 50 at offset 30, the end at 80 fits into 100 and nothing moves. With box
  // 60 at offset 90, the end at 150 passes 120, and the box goes back to 0, not merely to 60 where
  // it would just fit. In the row with half the menu-bar height, the minimum wins and the box ends
  // up larger than the caption.
  struct Case {
    int size, box, offset, newSize;
    int wantBox, wantOffset;
  } cases[] = {
      {0, menu, 5, 10, 10, 0},               // a caption without size takes the new size whole
      {0, menu, 0, 300, 300, 0},
      {200, 150, 30, 100, 100, 0},           // narrowed, and moved in when it would stick out
      {200, 50, 30, 100, 50, 30},            // fits: stays
      {200, 150, 0, menu / 2, menu, 0},      // never below the menu-bar height
      {200, 60, 90, 120, 60, 0},             // sticks out without narrowing
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.size << " " << k.box << " " << k.offset << " -> " << k.newSize);
    CKGCaption c;
    // The plain setters put the caption into the row's starting state, and only the resize call
    // that follows is under test.
    c.SetWidth(k.size);
    c.SetTextBoxWidth(k.box);
    c.SetTextBoxLeft(k.offset);
    c.ResizeWidth(k.newSize);
    EXPECT_EQ(c.GetWidth(), k.newSize);
    EXPECT_EQ(c.GetTextBoxWidth(), k.wantBox);
    EXPECT_EQ(c.GetTextBoxLeft(), k.wantOffset);

    // The same row runs again on the vertical axis of the same caption, because height, box height
    // and top follow the same rule as width, box width and left.
    c.SetHeight(k.size);
    c.SetTextBoxHeight(k.box);
    c.SetTextBoxTop(k.offset);
    c.ResizeHeight(k.newSize);
    EXPECT_EQ(c.GetHeight(), k.newSize);
    EXPECT_EQ(c.GetTextBoxHeight(), k.wantBox);
    EXPECT_EQ(c.GetTextBoxTop(), k.wantOffset);
  }
}

TEST_F(CaptionTest, IsDifferentSeesEveryPropertyButThePlaceInAList) {
  // Both fonts must outlive the loop below, since the rows' lambdas hold them by reference. Each
  // differs from the system font in one respect: underlining here, the face name in the other.
  CFont other;
  LOGFONT lf = SystemFont();
  lf.lfUnderline = 1;
  other.CreateFontIndirect(&lf);
  LOGFONT face = SystemFont();
  lstrcpy(face.lfFaceName, "Arial");
  CFont otherFace;
  otherFace.CreateFontIndirect(&face);
  struct Row {
    // Each row changes one property of a fresh copy. The background row changes only the letter
    // case of the default path, so that comparison is case-sensitive although Windows treats both
    // paths as the same file.
    const char* property;
    std::function<void(CKGCaption&)> change;
  } rows[] = {
      {"justification", [](CKGCaption& c) { c.SetJustification(1); }},
      {"font field", [&](CKGCaption& c) { c.SetFont(&other); }},
      {"font face", [&](CKGCaption& c) { c.SetFont(&otherFace); }},
      {"no font", [](CKGCaption& c) { c.SetFont(nullptr); }},
      {"background", [](CKGCaption& c) { c.SetBackgroundFile("c:\\kino\\captions\\1mervo.bmp"); }},
      {"transparent", [](CKGCaption& c) { c.SetTransparent(TRUE); }},
      {"text colour", [](CKGCaption& c) { c.SetTextColor(RGB(1, 0, 0)); }},
      {"text-box width", [](CKGCaption& c) { c.SetTextBoxWidth(c.GetTextBoxWidth() + 1); }},
      {"text-box height", [](CKGCaption& c) { c.SetTextBoxHeight(c.GetTextBoxHeight() + 1); }},
      {"text-box left", [](CKGCaption& c) { c.SetTextBoxLeft(1); }},
      {"text-box top", [](CKGCaption& c) { c.SetTextBoxTop(1); }},
      {"x", [](CKGCaption& c) { c.SetPosition(1, 0); }},
      {"y", [](CKGCaption& c) { c.SetPosition(0, 1); }},
      {"width", [](CKGCaption& c) { c.SetWidth(5); }},
      {"height", [](CKGCaption& c) { c.SetHeight(5); }},
      {"text", [](CKGCaption& c) { c.SetText("a"); }},
  };
  CKGCaption base;
  // The text is a capital "A" so that the last row, which sets "a", differs from it in letter case
  // alone.
  base.SetText("A");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.property);
    CKGCaption changed;
    changed.CopyFrom(&base);
    // Equality before the change proves that the difference found afterwards comes from this row
    // alone.
    EXPECT_FALSE(changed.IsDifferent(&base));
    row.change(changed);
    EXPECT_TRUE(changed.IsDifferent(&base));
    // Asked from both sides, because a check for a missing font could easily work in one direction
    // only.
    EXPECT_TRUE(base.IsDifferent(&changed));
  }
  EXPECT_TRUE(base.IsDifferent(nullptr));
  CKGCaption same;
  same.CopyFrom(&base);
  same.SetIndex(7);
  // Any non-null value will do as a position here. The caption is in no list, and the address only
  // makes the field differ from that of base.
  same.SetListPosition(reinterpret_cast<POSITION>(&same));
  EXPECT_FALSE(same.IsDifferent(&base));
  // Two captions that both lack a font count as equal, whereas the "no font" row above has a font
  // on one side only and counts as different.
  same.SetFont(nullptr);
  base.SetFont(nullptr);
  EXPECT_FALSE(same.IsDifferent(&base));
}

TEST_F(CaptionTest, CopyFromTakesEveryPropertyButThePlace) {
  // The sizes and offsets set below all differ from one another, so a value copied into the wrong
  // field would show.
  CKGCaption source;
  source.SetText("Rad ett\r\nRad tv\xE5");
  source.SetPosition(-5, 300);
  source.SetJustification(1);
  source.SetBackgroundFile("C:\\PICS\\X.BMP");
  source.SetTransparent(TRUE);
  source.SetTextColor(RGB(10, 20, 30));
  source.SetWidth(77);
  source.SetHeight(33);
  source.SetTextBoxWidth(40);
  source.SetTextBoxHeight(20);
  source.SetTextBoxLeft(3);
  source.SetTextBoxTop(4);
  source.SetIndex(9);
  CKGCaption copy;
  copy.CopyFrom(&source);
  // This relies on IsDifferent noticing each property, which the test before this one establishes.
  EXPECT_FALSE(copy.IsDifferent(&source));
  // With separate font objects, either caption can be destroyed or given another font without
  // touching the other.
  EXPECT_NE(copy.GetFont(), source.GetFont());  // a font of its own
  EXPECT_EQ(copy.m_index, 0);
}

TEST_F(CaptionTest, ListOperationsKeepOrderAndNumbers) {
  CKGCaptionList list;
  list.AddCaption(NewCaption("b"));
  list.AddCaption(NewCaption("c"));
  list.AddCaption(NewCaption("d"));
  CKGCaption* b = list.CaptionAt(list.GetHeadPosition());
  CKGCaption* a = NewCaption("a");
  // Inserting at the head shifts every caption, so b, c and d go from 0, 1, 2 to 1, 2, 3 without a
  // call to Renumber.
  list.InsertBefore(b->GetListPosition(), a);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(Indices(list), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(a->m_bInList, 1);
  // The new caption takes number 2, and c and d move up to 3 and 4.
  list.InsertAfter(b->GetListPosition(), NewCaption("b2"));
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "b", "b2", "c", "d"}));
  EXPECT_EQ(Indices(list), (std::vector<int>{0, 1, 2, 3, 4}));

  EXPECT_EQ(list.GetNextCaption(a), b);
  EXPECT_EQ(list.GetPrevCaption(b), a);
  EXPECT_EQ(list.GetPrevCaption(a), nullptr);
  EXPECT_EQ(list.GetNextCaption(list.CaptionAt(list.GetTailPosition())), nullptr);
  EXPECT_EQ(list.GetNextCaption(nullptr), nullptr);

  // Removing leaves the numbers until the caller renumbers.
  list.RemoveCaption(b);
  // The gap at 1 is the number the removed caption had. RemoveCaption also deletes the object, so
  // b must not be used from here on.
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "b2", "c", "d"}));
  EXPECT_EQ(Indices(list), (std::vector<int>{0, 2, 3, 4}));
  list.Renumber();
  EXPECT_EQ(Indices(list), (std::vector<int>{0, 1, 2, 3}));

  // Nothing happens without a caption or a place.
  auto loose = std::make_unique<CKGCaption>();
  // An insertion that is refused must leave ownership with the caller. If the list took the
  // caption, it would be deleted twice, once by the list and once by the unique_ptr.
  list.InsertBefore(nullptr, loose.get());
  list.InsertAfter(nullptr, loose.get());
  list.AddCaption(nullptr);
  EXPECT_EQ(list.GetCount(), 4);
  EXPECT_EQ(loose->m_bInList, 0);
  // A caption in no list is deleted all the same.
  list.RemoveCaption(loose.release());
  // release() gave up ownership before the call, so RemoveCaption is the one to free the caption,
  // and the list's count stays as it was.
  EXPECT_EQ(list.GetCount(), 4);

  CKGCaptionList empty;
  // Caption a does have a successor in the other list, but the answer must come from the list that
  // is asked.
  EXPECT_EQ(empty.GetNextCaption(a), nullptr);
  EXPECT_STREQ(a->GetRuntimeClass()->m_lpszClassName, "CKGCaption");
  EXPECT_STREQ(list.GetRuntimeClass()->m_lpszClassName, "CKGCaptionList");
  EXPECT_TRUE(list.IsKindOf(RUNTIME_CLASS(CObList)));
}

TEST_F(CaptionTest, SetAllSettersReachEveryCaption) {
  CKGCaptionSet set;
  for (const char* t : {"1", "2", "3"}) set.m_captions.AddCaption(NewCaption(t));
  LOGFONT lf = SystemFont();
  // A weight of 900 sets this font apart from the system font each caption starts with.
  lf.lfWeight = 900;
  CFont heavy;
  heavy.CreateFontIndirect(&lf);
  set.SetAllBackgroundFiles("C:\\B.BMP");
  set.SetAllTransparent(TRUE);
  set.SetAllJustification(2);
  set.SetAllFonts(&heavy);
  set.SetAllTextColors(RGB(0, 128, 0));
  set.SetAllPositions(12, 34);
  for (POSITION p = set.m_captions.GetHeadPosition(); p;) {
    CKGCaption* c = set.m_captions.CaptionAt(p);
    // Called only to advance p. The caption has to be fetched first, because p already points to
    // the next one afterwards.
    set.m_captions.GetNext(p);
    POINT at;
    c->GetPosition(at);
    EXPECT_EQ(c->GetBackgroundFile(), "C:\\B.BMP");
    EXPECT_TRUE(c->GetTransparent());
    EXPECT_EQ(c->GetJustification(), 2);
    EXPECT_EQ(FontOf(*c).lfWeight, 900);
    // Each caption makes a font of its own from the one passed in, so the local font may go out of
    // scope while the captions live on.
    EXPECT_NE(c->GetFont(), &heavy);
    EXPECT_EQ(c->GetTextColor(), RGB(0, 128, 0));
    EXPECT_EQ(at.x, 12);
    EXPECT_EQ(at.y, 34);
  }
}

TEST_F(CaptionTest, CopiesAndComparisonsOfSets) {
  CKGCaptionSet a;
  a.SetScriptDirectory("C:\\KINO\\CAPTIONS");
  a.SetScriptFilePath("C:\\KINO\\CAPTIONS\\A.KGS");
  a.SetDescription("Beskrivning");
  // Both flags are switched on here so that finding them off in the copy proves CopyFrom leaves
  // them behind.
  a.SetWindowShown(TRUE);
  a.SetDeleteFilesOnClear(TRUE);
  a.m_captions.AddCaption(NewCaption("ett"));
  a.m_captions.AddCaption(NewCaption("tv\xE5"));
  a.AddBitmapFile("c:\\temp\\~mkg0001.tmp", "c:\\pics\\a.bmp");

  CKGCaptionSet b;
  b.CopyFrom(&a);
  EXPECT_EQ(Texts(b.m_captions), (std::vector<std::string>{"ett", "tv\xE5"}));
  EXPECT_EQ(Indices(b.m_captions), (std::vector<int>{0, 1}));
  EXPECT_EQ(b.GetScriptDirectory(), "C:\\KINO\\CAPTIONS");
  EXPECT_EQ(b.GetScriptFilePath(), "C:\\KINO\\CAPTIONS\\A.KGS");
  EXPECT_EQ(b.GetDescription(), "Beskrivning");
  // The entry was added in lower case and is looked up in upper case. The name comes back in upper
  // case, not as it was given.
  EXPECT_EQ(b.GetStoredName("C:\\TEMP\\~MKG0001.TMP"), "C:\\PICS\\A.BMP");
  EXPECT_FALSE(b.IsWindowShown());
  // The copy lists the same extracted files as its source. If the flag travelled along, clearing
  // the copy would delete files the source still refers to.
  EXPECT_FALSE(b.GetDeleteFilesOnClear());
  EXPECT_FALSE(b.IsDifferent(&a));
  EXPECT_TRUE(b.IsDifferent(nullptr));

  struct Row {
    // The last member tells whether the change counts. The script path and description may differ
    // between equal sets, while the script directory counts even when only its letter case
    // changes.
    const char* change;
    std::function<void(CKGCaptionSet&)> apply;
    bool different;
  } rows[] = {
      {"script path", [](CKGCaptionSet& s) { s.SetScriptFilePath("C:\\B.KGS"); }, false},
      {"description", [](CKGCaptionSet& s) { s.SetDescription("annan"); }, false},
      {"script directory case", [](CKGCaptionSet& s) { s.SetScriptDirectory("c:\\kino\\captions"); }, true},
      {"a caption's text", [](CKGCaptionSet& s) { s.m_captions.CaptionAt(s.m_captions.GetTailPosition())->SetText("tre"); }, true},
      {"one caption more", [](CKGCaptionSet& s) { s.m_captions.AddCaption(NewCaption("tre")); }, true},
      {"a table entry more", [](CKGCaptionSet& s) { s.AddBitmapFile("C:\\TEMP\\X", "C:\\Y"); }, true},
      {"another stored name", [](CKGCaptionSet& s) {
         // The table is emptied and rebuilt so that the one remaining difference is the stored
         // name, b.bmp instead of a.bmp. No file is deleted on the way, since the copy has its
         // delete flag off.
         s.RemoveAll();
         s.m_captions.AddCaption(NewCaption("ett"));
         s.m_captions.AddCaption(NewCaption("tv\xE5"));
         s.SetScriptDirectory("C:\\KINO\\CAPTIONS");
         s.AddBitmapFile("c:\\temp\\~mkg0001.tmp", "c:\\pics\\b.bmp");
       }, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.change);
    CKGCaptionSet c;
    c.CopyFrom(&a);
    row.apply(c);
    EXPECT_EQ(bool(c.IsDifferent(&a)), row.different);
  }
}

TEST_F(CaptionTest, StoredNamesAreFoundInAnyLetterCase) {
  CKGCaptionSet set;
  set.AddBitmapFile("C:\\Temp\\~mkg12AB.tmp", "d:\\bilder\\\xE5r.bmp");
  // Upper-casing reaches beyond ASCII: the byte E5 in the name given becomes C5.
  EXPECT_EQ(set.GetStoredName("c:\\temp\\~MKG12ab.TMP"), "D:\\BILDER\\\xC5R.BMP");
  // A path that is not in the table comes back unchanged, with its own letter case.
  EXPECT_EQ(set.GetStoredName("C:\\Other\\file.bmp"), "C:\\Other\\file.bmp");
}

TEST_F(CaptionTest, RemoveAllDeletesExtractedFilesOnlyWithTheFlag) {
  for (bool flag : {false, true}) {
    SCOPED_TRACE(flag);
    // Written anew in each pass, so that the check at the end depends on the flag alone.
    session.WriteFile("C:\\TEMP\\~MKG0001.TMP", "bitmap");
    CKGCaptionSet set;
    set.m_captions.AddCaption(NewCaption("x"));
    set.SetDescription("d");
    set.SetScriptFilePath("C:\\A.KGS");
    set.SetScriptDirectory("C:\\KINO");
    set.SetWindowShown(TRUE);
    set.AddBitmapFile("C:\\TEMP\\~MKG0001.TMP", "C:\\PICS\\A.BMP");
    set.SetDeleteFilesOnClear(flag);
    set.RemoveAll();
    EXPECT_EQ(set.m_captions.GetCount(), 0);
    // The table is emptied whether or not the files themselves are deleted.
    EXPECT_EQ(set.m_bitmapFiles.GetCount(), 0);
    EXPECT_EQ(set.GetDescription(), "");
    EXPECT_EQ(set.GetScriptFilePath(), "");
    // The script directory is the one text property that outlives RemoveAll here.
    EXPECT_EQ(set.GetScriptDirectory(), "C:\\KINO");
    EXPECT_FALSE(set.IsWindowShown());
    EXPECT_EQ(Exists("C:\\TEMP\\~MKG0001.TMP"), !flag);
  }
}

TEST_F(CaptionTest, AProtectedFileSurvivesAnotherSetsRemoveAll) {
  session.WriteFile("C:\\TEMP\\~MKG0002.TMP", "bitmap");
  CKGCaptionSet application;
  application.SetDeleteFilesOnClear(TRUE);
  application.AddBitmapFile("C:\\TEMP\\~MKG0002.TMP", "C:\\PICS\\A.BMP");
  application.ProtectBitmapFiles();
  CFileStatus status;
  ASSERT_TRUE(CFile::GetStatus("C:\\TEMP\\~MKG0002.TMP", status));
  // The comparison is for equality, so read-only must be the only attribute the file has.
  EXPECT_EQ(status.m_attribute, CFile::readOnly);

  CKGCaptionSet discarded;
  discarded.CopyFrom(&application);
  // Must be set by hand, because CopyFrom does not carry the flag over. Without it the file would
  // survive for the wrong reason.
  discarded.SetDeleteFilesOnClear(TRUE);
  discarded.RemoveAll();
  // Windows refuses to delete a read-only file, and that is how the protection works across sets
  // that know nothing of each other.
  EXPECT_TRUE(Exists("C:\\TEMP\\~MKG0002.TMP"));

  // Protection also holds against the set that applied it, so it has to be lifted before that set
  // can delete its own files.
  application.UnprotectBitmapFiles();
  ASSERT_TRUE(CFile::GetStatus("C:\\TEMP\\~MKG0002.TMP", status));
  EXPECT_EQ(status.m_attribute, CFile::normal);
  application.RemoveAll();
  EXPECT_FALSE(Exists("C:\\TEMP\\~MKG0002.TMP"));
  // A file that is gone is passed over.
  application.AddBitmapFile("C:\\TEMP\\GONE.TMP", "C:\\X.BMP");
  // No file of that name was created, and both calls must return without letting an exception out,
  // which would fail the test.
  application.ProtectBitmapFiles();
  application.DeleteBitmapFiles();
}

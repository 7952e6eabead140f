// The standard controls' messages and notifications, outside a dialog.
#include <algorithm>
#include <cstring>

#include "dialog_test_util.h"
#include "win16/dos.h"

using namespace usertest;

namespace {

// Sends messages to the standard controls and checks both their state and what they report to
// their parent. The fixture creates a parent of the logging class before each test, Make adds a
// control to it under an id, and Notices picks that id's notification codes out of the shared log.
// Entries pile up in the log, so tests clear it just before an action whose notices they compare.
// The owner-draw test brings its own parent procedure, because the parent has to answer with item
// heights.
class ControlsTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    RegisterLoggingClass("PARENT");
    parent = CreateWindow("PARENT", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0, nullptr);
  }
  HWND Make(const char* cls, DWORD style, int id, int h = 20) {
    // For a child window the menu argument carries the control id, which comes back in wParam of
    // WM_COMMAND.
    return CreateWindow(cls, "", WS_CHILD | WS_VISIBLE | style, 10, 10, 150, h, parent, id, 0, nullptr);
  }
  // In 16-bit WM_COMMAND the id is in wParam and the notification code in the high word of lParam.
  // The codes are returned in the order they were logged.
  std::vector<WORD> Notices(int id) {
    std::vector<WORD> out;
    for (const Logged& l : Log())
      if (l.hwnd == parent && l.msg == WM_COMMAND && l.wParam == id) out.push_back(HIWORD(l.lParam));
    return out;
  }
  HWND parent = 0;
};

TEST_F(ControlsTest, EditSelectionLimitReplaceAndLines) {
  HWND e = Make("EDIT", ES_AUTOHSCROLL, 5);
  SetWindowText(e, "Kinoglyph");
  EXPECT_EQ(Notices(5), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
  // The selection is packed into lParam with the start in the low word and the end in the high
  // word; 0 to 4 covers "Kino".
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 4));
  EXPECT_EQ(SendMessage(e, EM_GETSEL, 0, 0), MAKELRESULT(0, 4));
  SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("Bio"));
  char buf[32];
  GetWindowText(e, buf, sizeof buf);
  EXPECT_STREQ(buf, "Bioglyph");
  EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
  EXPECT_TRUE(SendMessage(e, EM_CANUNDO, 0, 0));
  SendMessage(e, EM_UNDO, 0, 0);
  GetWindowText(e, buf, sizeof buf);
  EXPECT_STREQ(buf, "Kinoglyph");

  // The limit cuts what is typed and says so.
  SendMessage(e, EM_LIMITTEXT, 10, 0);
  // The caret goes after the ninth character. With a limit of 10, X fits and gives EN_UPDATE and
  // EN_CHANGE, while Y is refused and gives EN_MAXTEXT alone.
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(9, 9));
  Log().clear();
  SendMessage(e, WM_CHAR, 'X', 0);
  SendMessage(e, WM_CHAR, 'Y', 0);
  GetWindowText(e, buf, sizeof buf);
  EXPECT_STREQ(buf, "KinoglyphX");
  EXPECT_EQ(Notices(5), (std::vector<WORD>{EN_UPDATE, EN_CHANGE, EN_MAXTEXT}));
  SendMessage(e, WM_CHAR, '\b', 0);
  GetWindowText(e, buf, sizeof buf);
  EXPECT_STREQ(buf, "Kinoglyph");

  // Read-only refuses typing; cut and paste go through the clipboard.
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 4));
  SendMessage(e, WM_COPY, 0, 0);
  SendMessage(e, EM_SETREADONLY, TRUE, 0);
  // "Kino" is still selected, so an accepted Z would have replaced it.
  SendMessage(e, WM_CHAR, 'Z', 0);
  SendMessage(e, EM_SETREADONLY, FALSE, 0);
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(9, 9));
  SendMessage(e, WM_PASTE, 0, 0);  // only what the limit leaves room for
  GetWindowText(e, buf, sizeof buf);
  EXPECT_STREQ(buf, "KinoglyphK");
  // A limit of 0 lifts the limit of 10, so the second paste puts in all four characters after the
  // K.
  SendMessage(e, EM_LIMITTEXT, 0, 0);
  SendMessage(e, WM_PASTE, 0, 0);
  GetWindowText(e, buf, sizeof buf);
  EXPECT_STREQ(buf, "KinoglyphKKino");

  HWND m = Make("EDIT", ES_MULTILINE, 6, 60);
  SetWindowText(m, "ett\r\ntv\xE5\r\ntre");
  EXPECT_EQ(SendMessage(m, EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessage(m, EM_LINEINDEX, 2, 0), 10);
  EXPECT_EQ(SendMessage(m, EM_LINEFROMCHAR, 6, 0), 1);
  EXPECT_EQ(SendMessage(m, EM_LINELENGTH, 5, 0), 3);
  char line[8];
  WORD size = sizeof line;
  // EM_GETLINE reads the buffer's size from its first word, so it must be stored there before the
  // call. The text comes back without a terminating zero, which is why n sets the string's length.
  std::memcpy(line, &size, 2);
  LRESULT n = SendMessage(m, EM_GETLINE, 1, reinterpret_cast<LPARAM>(line));
  EXPECT_EQ(std::string(line, static_cast<size_t>(n)), "tv\xE5");
}

TEST_F(ControlsTest, ListBoxSortingFindingAndSelection) {
  HWND l = Make("LISTBOX", LBS_SORT | LBS_NOTIFY, 7, 100);
  for (const char* s : {"gamma", "Alfa", "beta", "alfa"})
    SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  char buf[16];
  // Sorting ignores case, so both spellings of alfa come first, beta is at 2 and gamma at 3.
  SendMessage(l, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, "beta");
  // A start of -1 searches from the top. LB_FINDSTRING accepts a prefix in any case, while the
  // exact search below wants the whole string and so rejects "gam".
  EXPECT_EQ(SendMessage(l, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("BE")), 2);
  EXPECT_EQ(SendMessage(l, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("gam")), LB_ERR);
  EXPECT_EQ(SendMessage(l, LB_SETCURSEL, 3, 0), 3);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 3);
  // An index past the end fails and also clears the selection that was at 3.
  EXPECT_EQ(SendMessage(l, LB_SETCURSEL, 9, 0), LB_ERR);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), LB_ERR);
  SendMessage(l, LB_SETITEMDATA, 1, 77);
  EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 1, 0), 77);
  // The call returns the number of items left. The value 77 follows its item from index 1 to 0.
  EXPECT_EQ(SendMessage(l, LB_DELETESTRING, 0, 0), 3);
  EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 0, 0), 77);
  // Keys move the selection and tell the parent.
  SetFocus(l);
  Log().clear();
  // Three items remain, so End selects index 2, and typing b then selects beta at index 1.
  SendMessage(l, WM_KEYDOWN, VK_END, 0);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 2);
  SendMessage(l, WM_CHAR, 'b', 0);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Notices(7), (std::vector<WORD>{LBN_SELCHANGE, LBN_SELCHANGE}));

  HWND multi = Make("LISTBOX", LBS_MULTIPLESEL, 8, 100);
  for (const char* s : {"a", "b", "c", "d"}) SendMessage(multi, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  // In a multiple-selection list the flag goes in wParam and the index in lParam.
  SendMessage(multi, LB_SETSEL, TRUE, 1);
  SendMessage(multi, LB_SETSEL, TRUE, 3);
  EXPECT_EQ(SendMessage(multi, LB_GETSELCOUNT, 0, 0), 2);
  // The list writes 16-bit indexes, so the element type must be exactly that wide; the 4 passed
  // below is the array's capacity.
  int16_t items[4] = {};
  EXPECT_EQ(SendMessage(multi, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(items)), 2);
  EXPECT_EQ(items[0], 1);
  EXPECT_EQ(items[1], 3);
  EXPECT_EQ(SendMessage(multi, LB_SETCURSEL, 0, 0), LB_ERR);
}

int g_measured;
// Derives an item's height from its own data, so a height shows which item was measured: 5 gives
// 15 and 20 gives 30.
LRESULT OwnerDrawParent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_MEASUREITEM) {
    auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    m->itemHeight = 10 + m->itemData;
    ++g_measured;
    return TRUE;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(ControlsTest, OwnerDrawnVariableItemsAreMeasuredOneByOne) {
  WNDCLASS wc{};
  wc.lpfnWndProc = &OwnerDrawParent;
  wc.lpszClassName = "ODPARENT";
  RegisterClass(&wc);
  HWND p = CreateWindow("ODPARENT", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, 0, 0, 0, nullptr);
  g_measured = 0;
  HWND l = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWVARIABLE, 0, 0, 100, 100, p, 9, 0, nullptr);
  // Without strings in the list, the number passed in place of a text pointer becomes the item's
  // data.
  SendMessage(l, LB_ADDSTRING, 0, 5);
  SendMessage(l, LB_ADDSTRING, 0, 20);
  EXPECT_EQ(g_measured, 2);
  EXPECT_EQ(SendMessage(l, LB_GETITEMHEIGHT, 1, 0), 30);
  RECT r;
  SendMessage(l, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  // The second item starts below the first one's 15 pixels and is 30 high, so it ends at 45.
  EXPECT_EQ(r.top, 15);
  EXPECT_EQ(r.bottom, 45);
  EXPECT_EQ(SendMessage(l, LB_GETTEXTLEN, 0, 0), 4);  // no strings: the item's value
}

TEST_F(ControlsTest, ComboBoxKeepsItsFieldInStepWithTheList) {
  HWND c = Make("COMBOBOX", CBS_DROPDOWN, 10, 100);
  for (const char* s : {"L\xE5g", "Mellan", "H\xF6g"}) SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 3);
  SendMessage(c, CB_SETCURSEL, 1, 0);
  char buf[16];
  GetWindowText(c, buf, sizeof buf);
  EXPECT_STREQ(buf, "Mellan");
  // The list is unsorted, so "h" matches the third item added, at index 2, again ignoring case.
  EXPECT_EQ(SendMessage(c, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("h")), 2);
  GetWindowText(c, buf, sizeof buf);
  EXPECT_STREQ(buf, "H\xF6g");
  Log().clear();
  SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  // Up moves the selection from 2 to 1 while the list is open, and Return accepts it and closes
  // the list.
  SendMessage(c, WM_KEYDOWN, VK_UP, 0);
  SendMessage(c, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Notices(10), (std::vector<WORD>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_CLOSEUP, CBN_SELENDOK}));
  // Typing in the field is an edit change.
  Log().clear();
  SetWindowText(c, "Egen");
  EXPECT_EQ(Notices(10), (std::vector<WORD>{CBN_EDITUPDATE, CBN_EDITCHANGE}));
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
  // A key typed into the field leaves no item of the list selected.
  SendMessage(GetWindow(c, GW_CHILD), WM_CHAR, 'x', 0);
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), CB_ERR);

  HWND list = Make("COMBOBOX", CBS_DROPDOWNLIST, 11, 100);
  SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Ett"));
  SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Tv\xE5"));
  // This style has no field to edit, so setting the text selects the item with that text and fails
  // when there is none.
  EXPECT_EQ(SendMessage(list, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Tre")), CB_ERR);
  EXPECT_TRUE(SendMessage(list, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Tv\xE5")));
  EXPECT_EQ(SendMessage(list, CB_GETCURSEL, 0, 0), 1);
}

TEST_F(ControlsTest, ScrollBarsKeepTheirRangeAndPosition) {
  HWND s = Make("SCROLLBAR", SBS_VERT, 12, 100);
  // The position starts at 0 and is pulled up to the new minimum of 10. Setting 50 below returns
  // that old 10 and stops at the maximum, 20.
  SetScrollRange(s, SB_CTL, 10, 20, FALSE);
  EXPECT_EQ(GetScrollPos(s, SB_CTL), 10);
  EXPECT_EQ(SetScrollPos(s, SB_CTL, 50, FALSE), 10);
  EXPECT_EQ(GetScrollPos(s, SB_CTL), 20);
  int lo, hi;
  GetScrollRange(s, SB_CTL, &lo, &hi);
  EXPECT_EQ(lo, 10);
  EXPECT_EQ(hi, 20);
  // A press on the lower arrow asks the parent to scroll a line.
  Log().clear();
  // The bar is 100 high, so y 97 lies in the arrow at its lower end. The press gives SB_LINEDOWN
  // and the release SB_ENDSCROLL.
  SendMessage(s, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 97));
  SendMessage(s, WM_LBUTTONUP, 0, MAKELPARAM(5, 97));
  std::vector<std::pair<WPARAM, HWND>> got;
  for (const Logged& l : Log())
    if (l.hwnd == parent && l.msg == WM_VSCROLL) got.emplace_back(l.wParam, static_cast<HWND>(HIWORD(l.lParam)));
  EXPECT_EQ(got, (std::vector<std::pair<WPARAM, HWND>>{{SB_LINEDOWN, s}, {SB_ENDSCROLL, s}}));

  // A window's own bar appears with a range and goes with an empty one.
  SetScrollRange(parent, SB_VERT, 0, 5, FALSE);
  EXPECT_TRUE(GetWindowLong(parent, GWL_STYLE) & WS_VSCROLL);
  SetScrollRange(parent, SB_VERT, 0, 0, FALSE);
  EXPECT_FALSE(GetWindowLong(parent, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(ControlsTest, CaretBelongsToOneWindow) {
  HWND e = Make("EDIT", 0, 13);
  SetFocus(e);
  auto c = win16::user::GetCaretState();
  EXPECT_EQ(c.owner, e);
  EXPECT_EQ(c.hideLevel, 0);
  HideCaret(parent);  // not the owner: no effect
  EXPECT_EQ(win16::user::GetCaretState().hideLevel, 0);
  // Hiding is counted: two hides and one show leave a level of 1, so the caret is still hidden.
  HideCaret(e);
  HideCaret(e);
  ShowCaret(e);
  EXPECT_EQ(win16::user::GetCaretState().hideLevel, 1);
  // The edit control gives up its caret when it loses the focus, which leaves no owner.
  SetFocus(parent);
  EXPECT_EQ(win16::user::GetCaretState().owner, 0);
}

TEST_F(ControlsTest, DrawTextMeasuresLinesAndWordBreaks) {
  HDC dc = GetDC(parent);
  // DT_CALCRECT draws nothing; it writes the measured size into the rectangle and returns the
  // height.
  RECT r{0, 0, 1000, 0};
  int h = DrawText(dc, "&Arkiv", -1, &r, DT_CALCRECT | DT_SINGLELINE);
  DWORD plain = GetTextExtent(dc, "Arkiv", 5);
  EXPECT_EQ(r.right, LOWORD(plain));  // the '&' takes no room
  EXPECT_EQ(h, HIWORD(plain));
  RECT n{0, 0, 1000, 0};
  DrawText(dc, "&Arkiv", -1, &n, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_GT(n.right, r.right);
  // The width fits exactly two of the three words, so the last one wraps and the height is two
  // lines.
  int word = LOWORD(GetTextExtent(dc, "ord ord", 7));
  RECT w{0, 0, static_cast<int16_t>(word), 0};
  int two = DrawText(dc, "ord ord ord", -1, &w, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_EQ(two, 2 * h);
  RECT lines{0, 0, 1000, 0};
  // Both a CR LF pair and a lone LF end a line, which makes three lines.
  EXPECT_EQ(DrawText(dc, "a\r\nb\nc", -1, &lines, DT_CALCRECT), 3 * h);
  ReleaseDC(parent, dc);
}

TEST_F(ControlsTest, ListBoxDirectoryListingsTakeFilesDirectoriesAndDrives) {
  using namespace win16::dos;
  // The second argument of _lcreat is the attribute: 0 for an ordinary file and 1 for read-only.
  // The files are closed at once because only their directory entries matter.
  _lclose(_lcreat("C:\\TEMP\\FILM.KGM", 0));
  _lclose(_lcreat("C:\\TEMP\\ANNAN.KGM", 1));
  _lclose(_lcreat("C:\\TEMP\\NOTER.TXT", 0));
  HWND list = Make("LISTBOX", LBS_SORT, 7, 100);
  auto items = [&] {
    std::vector<std::string> out;
    int n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char buf[32] = {};
      SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
      out.push_back(buf);
    }
    return out;
  };
  // Without DDL_EXCLUSIVE this also takes read-only files, so both KGM files appear, sorted and in
  // lower case.
  LRESULT last = SendMessage(list, LB_DIR, DDL_READWRITE, reinterpret_cast<LPARAM>("C:\\TEMP\\*.KGM"));
  EXPECT_EQ(items(), (std::vector<std::string>{"annan.kgm", "film.kgm"}));
  EXPECT_GE(last, 0);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  // DDL_EXCLUSIVE keeps out files without the requested attribute, so only the read-only one
  // remains.
  SendMessage(list, LB_DIR, DDL_READONLY | DDL_EXCLUSIVE, reinterpret_cast<LPARAM>("C:\\TEMP\\*.*"));
  EXPECT_EQ(items(), (std::vector<std::string>{"annan.kgm"}));
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  // Directories are listed in brackets and drives as "[-c-]", while DDL_EXCLUSIVE leaves ordinary
  // files out.
  SendMessage(list, LB_DIR, DDL_DIRECTORY | DDL_DRIVES | DDL_EXCLUSIVE, reinterpret_cast<LPARAM>("C:\\WINDOWS\\*.*"));
  std::vector<std::string> got = items();
  EXPECT_NE(std::find(got.begin(), got.end(), "[..]"), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), "[system]"), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), "[-c-]"), got.end());
  EXPECT_EQ(std::find(got.begin(), got.end(), "film.kgm"), got.end());

  // The combo box lists through its list.
  HWND combo = Make("COMBOBOX", CBS_DROPDOWNLIST, 8, 100);
  SendMessage(combo, CB_DIR, DDL_READWRITE, reinterpret_cast<LPARAM>("C:\\TEMP\\*.TXT"));
  EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 1);
}

}  // namespace

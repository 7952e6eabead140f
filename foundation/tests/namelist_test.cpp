// The name list: upper-cased names, one item for each pair of name and kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/namelist.h"
#include "session_fixture.h"

namespace {

class NameListTest : public win16::testing::SessionTest {
 protected:
  // Writes the list in its own order as "NAME/kind", so one comparison covers names, kinds, order
  // and count.
  std::vector<std::string> Items() {
    std::vector<std::string> out;
    // GetNext returns the current item and moves pos on, to null after the last, so the loop needs
    // no step of its own.
    for (POSITION pos = list.GetHeadPosition(); pos;) {
      auto* item = static_cast<CENameItem*>(list.GetNext(pos));
      out.push_back(std::string(static_cast<LPCSTR>(item->m_name)) + "/" +
                    std::to_string(item->m_kind));
    }
    return out;
  }
  CENameList list;
};

// Upper-casing includes letters outside ASCII: 0xF6 becomes 0xD6, so the first two calls give one
// item. The third has the same name but another kind and is kept. Find ignores case in the same
// way.
TEST_F(NameListTest, KeepsOneItemForEachNameAndKind) {
  list.AddUnique("c:\\film\\m\xF6" "te.kgm", kFileMovie);
  list.AddUnique("C:\\FILM\\M\xD6TE.KGM", kFileMovie);
  list.AddUnique("C:\\FILM\\M\xD6TE.KGM", kFileLogoBitmap);
  list.AddUnique("c:\\film\\logo.bmp", kFileLogoBitmap);
  EXPECT_EQ(Items(), (std::vector<std::string>{"C:\\FILM\\M\xD6TE.KGM/0", "C:\\FILM\\M\xD6TE.KGM/2",
                                               "C:\\FILM\\LOGO.BMP/2"}));
  EXPECT_NE(list.Find("c:\\film\\logo.bmp", kFileLogoBitmap), nullptr);
  EXPECT_EQ(list.Find("c:\\film\\logo.bmp", kFileMovie), nullptr);
}

TEST_F(NameListTest, RemovesOneKindOrAll) {
  list.AddUnique("A", 2);
  list.AddUnique("B", 3);
  list.AddUnique("C", 2);
  // Takes the first and the last item in one pass and leaves the middle one.
  list.RemoveKind(2);
  EXPECT_EQ(Items(), (std::vector<std::string>{"B/3"}));
  list.AddUnique("D", 5);
  list.RemoveKind(CENameList::kAnyKind);
  EXPECT_TRUE(list.IsEmpty());
}

}  // namespace

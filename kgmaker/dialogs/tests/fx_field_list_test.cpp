// The FX field list owns its fields and answers for their selection.
#include <gtest/gtest.h>

#include "dialogs/fx_field_list.h"

namespace {

// Shared by the tests in this file, so a test that counts fields has to leave it at zero.
int liveFields = 0;

// Counts the fields alive, so the list's ownership shows.
class CountedField : public CEFXField {
 public:
  CountedField() { ++liveFields; }
  ~CountedField() override { --liveFields; }
};

TEST(FxFieldListTest, ANewFieldIsEmptyAndUnselected) {
  CEFXFieldList list;
  // CreateField does not add the field to the list. The caller either appends it, which hands it
  // over to the list, or deletes it, as this test does at its end.
  CEFXField* field = list.CreateField();
  ASSERT_TRUE(field);
  EXPECT_STREQ(field->GetName(), "");
  EXPECT_STREQ(field->GetType(), "");
  EXPECT_STREQ(field->GetExample(), "");
  EXPECT_FALSE(field->IsSelected());
  EXPECT_EQ(list.GetCount(), 0);  // not appended
  EXPECT_TRUE(field->IsKindOf(RUNTIME_CLASS(CEFXField)));
  EXPECT_EQ(CRuntimeClass::FromName("CEFXFieldList"), RUNTIME_CLASS(CEFXFieldList));
  // This is the schema number MFC gives to classes that have runtime type information but are not
  // serialized.
  EXPECT_EQ(RUNTIME_CLASS(CEFXField)->m_wSchema, 0xFFFFu);
  delete field;
}

TEST(FxFieldListTest, SelectionAcrossTheList) {
  CEFXFieldList list;
  EXPECT_FALSE(list.AnySelected());
  list.SelectAll();  // nothing to select
  for (int i = 0; i < 3; ++i) list.AddTail(list.CreateField());
  EXPECT_FALSE(list.AnySelected());
  static_cast<CEFXField*>(list.GetTail())->SetSelected(TRUE);
  EXPECT_TRUE(list.AnySelected());
  list.DeselectAll();
  EXPECT_FALSE(list.AnySelected());
  list.SelectAll();
  for (POSITION p = list.GetHeadPosition(); p;) EXPECT_TRUE(static_cast<CEFXField*>(list.GetNext(p))->IsSelected());
}

TEST(FxFieldListTest, TheListDeletesItsFields) {
  {
    CEFXFieldList list;
    // Emptying a list that has no fields is allowed and changes nothing.
    list.DeleteAll();
    EXPECT_EQ(list.GetCount(), 0);
    list.AddTail(new CountedField);
    list.AddTail(new CountedField);
    EXPECT_EQ(liveFields, 2);
    list.DeleteAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(liveFields, 0);
    // Left in the list on purpose: the closing brace runs the list's destructor, which has to
    // delete this field without a call to DeleteAll.
    list.AddTail(new CountedField);
  }
  EXPECT_EQ(liveFields, 0);
}

}  // namespace

// The keyed list's order over its sort modes, its lookups and removals.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/keyedlist.h"

namespace {

// The keys are public and can be changed while the item is in a list, which lets a test tell a key
// stored at insertion from one asked for later.
struct Item : CEKeyedItem {
  Item(DWORD start, DWORD id, DWORD duration = 0, DWORD extra = 0, int* deletions = nullptr)
      : start(start), id(id), duration(duration), extra(extra), deletions(deletions) {}
  ~Item() override {
    if (deletions) ++*deletions;
  }
  DWORD GetStartTime() const override { return start; }
  DWORD GetId() const override { return id; }
  DWORD GetDuration() const override { return duration; }
  DWORD GetExtraKey() const override { return extra; }
  DWORD start, id, duration, extra;
  // Counts destructor calls in a variable of the test, which must outlive the item. Null means no
  // counting.
  int* deletions;
};

std::vector<DWORD> IdsInOrder(const CEKeyedList& list) {
  std::vector<DWORD> ids;
  // GetNext takes the element, not a node or position, and returns null after the last one. An
  // empty list gives an empty vector.
  for (CEKeyedItem* e = list.PeekHead(); e; e = list.GetNext(e)) ids.push_back(e->GetId());
  return ids;
}

TEST(KeyedList, KeepsTheOrderOfEachSortMode) {
  // id, start, duration, extra
  std::vector<Item> items = {
      {5, 1, 10, 0x80000000},  // ends at 15
      {3, 2, 1, 7},            // ends at 4
      {5, 3, 0, 0x7FFFFFFF},   // ends at 5
      {1, 4, 3, 7},            // ends at 4
  };
  // Ids 1 to 4 have the starts 5, 3, 5, 1 and the ends 15, 4, 5, 4. By start that gives 4, 2, then
  // 1 before 3; by end 2 before 4, then 3 and 1.
  struct Case {
    WORD mode;
    std::vector<DWORD> ids;
  } cases[] = {
      {CEKeyedList::kByStartTime, {4, 2, 1, 3}},  // equal keys keep insertion order
      {CEKeyedList::kByEndTime, {2, 4, 3, 1}},
      {CEKeyedList::kById, {1, 2, 3, 4}},
      {CEKeyedList::kLastInFirstOut, {4, 3, 2, 1}},
      {CEKeyedList::kByExtraKey, {2, 4, 3, 1}},  // unsigned: 0x80000000 after 0x7FFFFFFF
  };
  for (const Case& c : cases) {
    // The same items enter a new list in each round, so a list that goes out of scope must not
    // delete the elements it still holds.
    CEKeyedList list(c.mode);
    for (Item& item : items) EXPECT_TRUE(list.Insert(&item));
    EXPECT_EQ(IdsInOrder(list), c.ids) << "mode " << c.mode;
    EXPECT_EQ(list.GetCount(), 4u);
  }
}

TEST(KeyedList, TheEndKeyIsA32BitSum) {
  Item late(0xFFFFFFF0, 1, 0x20);  // wraps to 0x10
  Item early(0x11, 2);
  CEKeyedList list(CEKeyedList::kByEndTime);
  // Inserted in the opposite of the expected order, so the result must come from the keys. The
  // wrapped 0x10 sorts before 0x11; a wider sum would put late last.
  list.Insert(&early);
  list.Insert(&late);
  EXPECT_EQ(IdsInOrder(list), (std::vector<DWORD>{1, 2}));
  EXPECT_EQ(list.FindByKey(0x10), &late);
}

TEST(KeyedList, FindsByStoredKeyAndByAskingForTheId) {
  Item a(10, 100), b(20, 200), c(20, 300);
  CEKeyedList list(CEKeyedList::kByStartTime);
  for (Item* i : {&a, &b, &c}) list.Insert(i);
  EXPECT_EQ(list.FindByKey(20), &b);  // the first of equal keys
  EXPECT_EQ(list.FindByKey(15), nullptr);
  EXPECT_EQ(list.FindById(300), &c);
  EXPECT_EQ(list.FindById(999), nullptr);
  // The key was taken at insertion; the id is asked each time.
  c.start = 10;
  c.id = 301;
  EXPECT_EQ(list.FindByKey(10), &a);
  EXPECT_EQ(list.FindById(301), &c);

  KeyedListNode* position = nullptr;
  // The optional argument receives the head's node, from which the links can be followed directly.
  EXPECT_EQ(list.PeekHead(&position), &a);
  ASSERT_NE(position, nullptr);
  EXPECT_EQ(position->next->element, &b);
  EXPECT_EQ(list.GetPrevious(&a), nullptr);
  EXPECT_EQ(list.GetPrevious(&c), &b);
  EXPECT_EQ(list.GetNext(&c), nullptr);
  Item stranger(1, 1);
  // An element outside the list gives null just as the end of the list does, so the result alone
  // can't tell the two apart.
  EXPECT_EQ(list.GetNext(&stranger), nullptr);
  EXPECT_EQ(list.GetPrevious(&stranger), nullptr);
}

TEST(KeyedList, RemovalsKeepHeadAndTailRight) {
  Item a(1, 1), b(2, 2), c(3, 3), d(4, 4);
  CEKeyedList list(CEKeyedList::kByStartTime);
  for (Item* i : {&a, &b, &c}) list.Insert(i);
  // If the tail still pointed at the removed node, the next insertion would link d behind c and
  // lose it from the chain.
  EXPECT_EQ(list.RemoveByKey(3), &c);  // the tail: b becomes the tail
  list.Insert(&d);                      // links after b
  EXPECT_EQ(IdsInOrder(list), (std::vector<DWORD>{1, 2, 4}));
  EXPECT_EQ(list.RemoveByKey(9), nullptr);
  EXPECT_EQ(list.RemoveByKey(1), &a);
  EXPECT_EQ(list.RemoveHead(), &b);
  EXPECT_EQ(list.RemoveHead(), &d);
  EXPECT_EQ(list.RemoveHead(), nullptr);
  EXPECT_TRUE(list.IsEmpty());
  // Emptying must reset head and tail both, or this insertion would attach to a node that is gone.
  list.Insert(&c);  // an emptied list starts again from nothing
  EXPECT_EQ(IdsInOrder(list), (std::vector<DWORD>{3}));
  EXPECT_EQ(list.RemoveHead(), &c);
  EXPECT_EQ(list.PeekHead(), nullptr);
}

TEST(KeyedList, RemoveTakesThatElementAmongEqualKeys) {
  Item a(5, 1), b(5, 2), c(5, 3);
  CEKeyedList list(CEKeyedList::kByStartTime);
  for (Item* i : {&a, &b, &c}) list.Insert(i);
  // The match is by pointer: all three keys are 5, and a removal by key would take a instead.
  EXPECT_TRUE(list.Remove(&b));
  EXPECT_EQ(IdsInOrder(list), (std::vector<DWORD>{1, 3}));
  EXPECT_TRUE(list.Remove(&c));  // the tail
  // With c gone, a is the tail. The returning b goes behind its equal, which gives 1, 2.
  list.Insert(&b);
  EXPECT_EQ(IdsInOrder(list), (std::vector<DWORD>{1, 2}));
  EXPECT_FALSE(list.Remove(&c));
  EXPECT_EQ(list.GetCount(), 2u);
}

TEST(KeyedList, RemoveAllDeletesTheElementsOnlyWhenAsked) {
  int deletions = 0;
  Item kept(1, 1, 0, 0, &deletions);
  {
    // The inner scope ends before the count is checked, so neither RemoveAll(FALSE) nor the list's
    // destructor has deleted the item, which lives on the stack.
    CEKeyedList list(CEKeyedList::kById);
    list.Insert(&kept);
    list.RemoveAll(FALSE);
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.PeekHead(), nullptr);
  }
  EXPECT_EQ(deletions, 0);
  CEKeyedList list(CEKeyedList::kById);
  // These items come from the heap, and DeleteAll is what frees them.
  list.Insert(new Item(1, 1, 0, 0, &deletions));
  list.Insert(new Item(2, 2, 0, 0, &deletions));
  list.DeleteAll();
  EXPECT_EQ(deletions, 2);
  EXPECT_EQ(list.GetCount(), 0u);
}

}  // namespace

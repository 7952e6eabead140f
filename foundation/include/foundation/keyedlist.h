// CEKeyedList: a singly linked list of movie items kept in the order of a
// 32-bit key that each item computes itself. The key is taken once, when
// the item is inserted, so an item must not change its key while listed.
#pragma once

#include <win16/types.h>

// What every listed item provides. The movie items derive from it first.
class CEKeyedItem {
 public:
  virtual ~CEKeyedItem() = default;
  virtual DWORD GetStartTime() const { return 0; }
  virtual DWORD GetId() const { return 0; }
  virtual DWORD GetDuration() const { return 0; }
  virtual DWORD GetExtraKey() const { return 0; }
};

struct KeyedListNode {
  KeyedListNode* next;
  CEKeyedItem* element;
  DWORD key;
};

class CEKeyedList {
 public:
  enum SortMode : WORD {
    kByStartTime = 1,
    kByEndTime = 2,  // start time + duration
    kById = 3,
    kLastInFirstOut = 4,
    kByExtraKey = 5,
  };

  explicit CEKeyedList(WORD sortMode);
  // Frees the nodes; the elements stay with their owner.
  ~CEKeyedList();
  CEKeyedList(const CEKeyedList&) = delete;
  CEKeyedList& operator=(const CEKeyedList&) = delete;

  // After every element of an equal key; always TRUE.
  BOOL Insert(CEKeyedItem* element);
  // The first element, and its node as an iteration position; null when
  // the list is empty.
  CEKeyedItem* PeekHead(KeyedListNode** position = nullptr) const;
  CEKeyedItem* FindByKey(DWORD key) const;
  // Asks the elements themselves, whatever the sort mode.
  CEKeyedItem* FindById(DWORD id) const;
  CEKeyedItem* RemoveHead();
  CEKeyedItem* RemoveByKey(DWORD key);
  // That very element, whatever its key; FALSE when it is not listed.
  BOOL Remove(const CEKeyedItem* element);
  // Null after the last element, and for an element not in the list.
  CEKeyedItem* GetNext(const CEKeyedItem* element) const;
  // Null before the first element and for an element not in the list.
  CEKeyedItem* GetPrevious(const CEKeyedItem* element) const;
  void RemoveAll(BOOL deleteElements);
  void DeleteAll() { RemoveAll(TRUE); }

  DWORD GetCount() const { return m_count; }
  BOOL IsEmpty() const { return m_count == 0; }
  WORD GetSortMode() const { return m_sortMode; }

 private:
  KeyedListNode* NewNode(CEKeyedItem* element);
  DWORD KeyOf(const CEKeyedItem* element) const;

  DWORD m_count = 0;
  KeyedListNode* m_head = nullptr;
  KeyedListNode* m_tail = nullptr;
  WORD m_sortMode;
};

/*
 * Holds elements in a singly linked list sorted by a key that the sort mode picks. The key is
 * computed once, on insertion, and kept in the node, so an element that changes later is neither
 * moved nor found under its new key. The removal methods free the node and leave the element to
 * the caller; only RemoveAll can delete elements too.
 */
#include "foundation/keyedlist.h"

CEKeyedList::CEKeyedList(WORD sortMode) : m_sortMode(sortMode) {}

// The elements outlive the list; whoever inserted them still has to delete them.
CEKeyedList::~CEKeyedList() { RemoveAll(FALSE); }

DWORD CEKeyedList::KeyOf(const CEKeyedItem* element) const {
  switch (m_sortMode) {
    case kByStartTime:
      return element->GetStartTime();
    case kByEndTime:
      return element->GetDuration() + element->GetStartTime();  // wraps like the 32-bit sum
    case kById:
      return element->GetId();
    case kByExtraKey:
      return element->GetExtraKey();
    default:
      // Modes without a key give 0 to each element, so unless the mode is kLastInFirstOut, they
      // stay in order of insertion.
      return 0;
  }
}

KeyedListNode* CEKeyedList::NewNode(CEKeyedItem* element) {
  auto* node = new KeyedListNode{nullptr, element, KeyOf(element)};
  ++m_count;
  return node;
}

BOOL CEKeyedList::Insert(CEKeyedItem* element) {
  KeyedListNode* node = NewNode(element);
  // A strict comparison: an equal key does not go before the head, except in last-in-first-out
  // mode, where every element does.
  if (!m_head || node->key < m_head->key || m_sortMode == kLastInFirstOut) {
    node->next = m_head;
    m_head = node;
    if (!m_tail) m_tail = node;
    return TRUE;
  }
  // Stops after the last key not greater than the new one: a second 5 put into 5, 7 gives 5, 5, 7,
  // so equal keys keep their order of arrival.
  KeyedListNode* after = m_head;
  while (after->next && after->next->key <= node->key) after = after->next;
  node->next = after->next;
  after->next = node;
  if (after == m_tail) m_tail = node;
  return TRUE;
}

CEKeyedItem* CEKeyedList::PeekHead(KeyedListNode** position) const {
  if (position) *position = m_head;
  return m_head ? m_head->element : nullptr;
}

CEKeyedItem* CEKeyedList::FindByKey(DWORD key) const {
  for (KeyedListNode* n = m_head; n; n = n->next)
    if (n->key == key) return n->element;
  return nullptr;
}

// Asks the elements themselves, not the stored keys, so it works in any sort mode but needs them
// alive.
CEKeyedItem* CEKeyedList::FindById(DWORD id) const {
  for (KeyedListNode* n = m_head; n; n = n->next)
    if (n->element->GetId() == id) return n->element;
  return nullptr;
}

CEKeyedItem* CEKeyedList::RemoveHead() {
  KeyedListNode* node = m_head;
  if (!node) return nullptr;
  m_head = node->next;
  if (!m_head) m_tail = nullptr;
  CEKeyedItem* element = node->element;
  delete node;
  --m_count;
  return element;
}

// Takes out the first match only; others with the same key stay.
CEKeyedItem* CEKeyedList::RemoveByKey(DWORD key) {
  KeyedListNode* previous = nullptr;
  for (KeyedListNode* n = m_head; n; previous = n, n = n->next) {
    if (n->key != key) continue;
    (previous ? previous->next : m_head) = n->next;
    // When the last node goes, the tail moves back, or becomes null if the list is now empty.
    if (n == m_tail) m_tail = previous;
    CEKeyedItem* element = n->element;
    delete n;
    --m_count;
    return element;
  }
  return nullptr;
}

BOOL CEKeyedList::Remove(const CEKeyedItem* element) {
  KeyedListNode* previous = nullptr;
  for (KeyedListNode* n = m_head; n; previous = n, n = n->next) {
    if (n->element != element) continue;
    (previous ? previous->next : m_head) = n->next;
    if (n == m_tail) m_tail = previous;
    delete n;
    --m_count;
    return TRUE;
  }
  return FALSE;
}

// A null result means either the last element or one that is not in the list.
CEKeyedItem* CEKeyedList::GetNext(const CEKeyedItem* element) const {
  for (KeyedListNode* n = m_head; n; n = n->next)
    if (n->element == element) return n->next ? n->next->element : nullptr;
  return nullptr;
}

CEKeyedItem* CEKeyedList::GetPrevious(const CEKeyedItem* element) const {
  KeyedListNode* previous = nullptr;
  for (KeyedListNode* n = m_head; n; previous = n, n = n->next)
    if (n->element == element) return previous ? previous->element : nullptr;
  return nullptr;
}

void CEKeyedList::RemoveAll(BOOL deleteElements) {
  while (m_head) {
    KeyedListNode* n = m_head;
    m_head = n->next;
    if (deleteElements) delete n->element;
    delete n;
  }
  m_tail = nullptr;
  m_count = 0;
}

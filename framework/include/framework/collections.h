// Lists and arrays of the framework.
//
// Lists are doubly linked; a POSITION names one element and stays valid
// until that element is removed. Arrays grow on demand.
#pragma once

#include <vector>

#include "cstring.h"
#include "exceptions.h"
#include "object.h"

// Provides the list and array templates and the concrete classes built on them. A POSITION is a
// list node's address behind a type that is only declared here, so callers can hold one but not
// look inside. List insertions go through InsertBefore or InsertAfter and removals through Unlink,
// which together keep head_, tail_ and count_ in step. Arrays wrap a std::vector and take int
// indexes. Containers of pointers hold just the pointers: removing an element never deletes the
// object it points to.
struct FW_POSITION_TAG;
typedef FW_POSITION_TAG* POSITION;

namespace fw::detail {

// T is what a node stores and Arg is how a value is passed in, so CStringList takes a const
// reference but keeps its own CString.
template <class T, class Arg>
class ListOf {
 public:
  // The block size is only kept for GetBlockSize; nodes are allocated one at a time.
  explicit ListOf(int blockSize) : blockSize_(blockSize) {}
  ~ListOf() { RemoveAll(); }
  // A member-wise copy would share the nodes, and both destructors would delete them.
  ListOf(const ListOf&) = delete;
  ListOf& operator=(const ListOf&) = delete;

  int GetCount() const { return count_; }
  BOOL IsEmpty() const { return count_ == 0; }
  int GetBlockSize() const { return blockSize_; }

  // The head and tail accessors, and RemoveHead and RemoveTail, need a list that is not empty,
  // since both ends are null otherwise.
  T& GetHead() { return head_->value; }
  const T& GetHead() const { return head_->value; }
  T& GetTail() { return tail_->value; }
  const T& GetTail() const { return tail_->value; }

  T RemoveHead() {
    Node* n = head_;
    // The value is copied out first because Unlink deletes the node.
    T v = n->value;
    Unlink(n);
    return v;
  }
  T RemoveTail() {
    Node* n = tail_;
    T v = n->value;
    Unlink(n);
    return v;
  }
  POSITION AddHead(Arg v) { return InsertBefore(GetHeadPosition(), v); }
  POSITION AddTail(Arg v) { return InsertAfter(GetTailPosition(), v); }
  void RemoveAll() {
    while (head_) Unlink(head_);
  }

  POSITION GetHeadPosition() const { return Pos(head_); }
  POSITION GetTailPosition() const { return Pos(tail_); }
  // The element at pos; pos moves to the next (previous) one, or null.
  T& GetNext(POSITION& pos) {
    // pos has moved on before the value is returned, so a loop may remove the element it just got,
    // provided it saved that position before the call.
    Node* n = N(pos);
    pos = Pos(n->next);
    return n->value;
  }
  const T& GetNext(POSITION& pos) const {
    Node* n = N(pos);
    pos = Pos(n->next);
    return n->value;
  }
  T& GetPrev(POSITION& pos) {
    Node* n = N(pos);
    pos = Pos(n->prev);
    return n->value;
  }
  const T& GetPrev(POSITION& pos) const {
    Node* n = N(pos);
    pos = Pos(n->prev);
    return n->value;
  }
  T& GetAt(POSITION pos) { return N(pos)->value; }
  const T& GetAt(POSITION pos) const { return N(pos)->value; }
  void SetAt(POSITION pos, Arg v) { N(pos)->value = v; }
  void RemoveAt(POSITION pos) { Unlink(N(pos)); }

  // A null position inserts at the head (before) or the tail (after).
  POSITION InsertBefore(POSITION pos, Arg v) {
    // at is null only when the list is empty, and the new node then becomes both head and tail.
    // Inserting X before B in A, B gives X the neighbours A and B, then points B back and A
    // forward to X.
    Node* at = pos ? N(pos) : head_;
    Node* n = new Node{v, at ? at->prev : nullptr, at};
    if (at)
      at->prev = n;
    else
      tail_ = n;
    if (n->prev)
      n->prev->next = n;
    else
      head_ = n;
    ++count_;
    return Pos(n);
  }
  POSITION InsertAfter(POSITION pos, Arg v) {
    Node* at = pos ? N(pos) : tail_;
    Node* n = new Node{v, at, at ? at->next : nullptr};
    if (at)
      at->next = n;
    else
      head_ = n;
    if (n->next)
      n->next->prev = n;
    else
      tail_ = n;
    ++count_;
    return Pos(n);
  }

  // The element's position after startAfter (from the head when null).
  POSITION Find(Arg v, POSITION startAfter = nullptr) const {
    // Starting past startAfter lets a caller pass the last match to find the next one. Values are
    // compared with ==, so pointer lists match by address.
    Node* n = startAfter ? N(startAfter)->next : head_;
    for (; n; n = n->next)
      if (n->value == v) return Pos(n);
    return nullptr;
  }
  POSITION FindIndex(int index) const {
    // Indexes count from 0: with three elements, 2 walks two links to the tail and 3 gives null.
    if (index < 0 || index >= count_) return nullptr;
    Node* n = head_;
    while (index-- > 0) n = n->next;
    return Pos(n);
  }

 private:
  struct Node {
    T value;
    Node* prev;
    Node* next;
  };
  // Null converts to null both ways, which is how a walk past either end yields a null POSITION.
  static Node* N(POSITION p) { return reinterpret_cast<Node*>(p); }
  static POSITION Pos(Node* n) { return reinterpret_cast<POSITION>(n); }
  // Each conditional picks the link to rewrite: the neighbour's, or the list's own end when there
  // is no neighbour. The node must belong to this list, whose count and ends are changed.
  void Unlink(Node* n) {
    (n->prev ? n->prev->next : head_) = n->next;
    (n->next ? n->next->prev : tail_) = n->prev;
    --count_;
    delete n;
  }

  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  int count_ = 0;
  int blockSize_;
};

template <class T>
class ArrayOf {
 public:
  int GetSize() const { return static_cast<int>(items_.size()); }
  int GetUpperBound() const { return GetSize() - 1; }
  // growBy has no effect. A negative size empties the array, and added elements start as zero or
  // null.
  void SetSize(int size, int growBy = -1) { items_.resize(size < 0 ? 0 : size); }
  void FreeExtra() { items_.shrink_to_fit(); }
  void RemoveAll() { items_.clear(); }

  // at() throws std::out_of_range for a bad index; a negative one becomes a huge unsigned value
  // and is refused too. The [] operators share this check.
  T GetAt(int i) const { return items_.at(i); }
  void SetAt(int i, T v) { items_.at(i) = v; }
  T& ElementAt(int i) { return items_.at(i); }
  T operator[](int i) const { return GetAt(i); }
  T& operator[](int i) { return ElementAt(i); }

  // Setting index 5 in an array of 2 makes the size 6, with elements 2 to 4 zero or null. A
  // negative index skips the growth and throws.
  void SetAtGrow(int i, T v) {
    if (i >= GetSize()) SetSize(i + 1);
    items_.at(i) = v;
  }
  int Add(T v) {
    items_.push_back(v);
    return GetUpperBound();
  }
  void InsertAt(int i, T v, int count = 1) {
    // Inserting at or past the end first pads up to i: one value at index 4 in an array of 2 gives
    // size 5.
    if (i >= GetSize()) {
      SetSize(i);
      items_.insert(items_.end(), count, v);
    } else {
      items_.insert(items_.begin() + i, count, v);
    }
  }
  // Precondition: i and i + count lie within 0 to GetSize(), as erase works on iterators without
  // the check of at().
  void RemoveAt(int i, int count = 1) { items_.erase(items_.begin() + i, items_.begin() + i + count); }

 private:
  std::vector<T> items_;
};

}  // namespace fw::detail

class CObList : public CObject, public fw::detail::ListOf<CObject*, CObject*> {
  DECLARE_DYNAMIC(CObList)
 public:
  explicit CObList(int blockSize = 10) : ListOf(blockSize) {}
};

class CPtrList : public CObject, public fw::detail::ListOf<void*, void*> {
  DECLARE_DYNAMIC(CPtrList)
 public:
  explicit CPtrList(int blockSize = 10) : ListOf(blockSize) {}
};

class CStringList : public CObject, public fw::detail::ListOf<CString, const CString&> {
  DECLARE_DYNAMIC(CStringList)
 public:
  explicit CStringList(int blockSize = 10) : ListOf(blockSize) {}
};

class CPtrArray : public CObject, public fw::detail::ArrayOf<void*> {
  DECLARE_DYNAMIC(CPtrArray)
};

class CWordArray : public CObject, public fw::detail::ArrayOf<WORD> {
  DECLARE_DYNAMIC(CWordArray)
};

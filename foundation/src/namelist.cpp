/*
 * Keeps a list of names, each with a kind, in upper case so that searches ignore case. The list
 * owns its items: AddUnique creates them and RemoveKind, which the destructor calls for every
 * kind, deletes them.
 */
#include "foundation/namelist.h"

#include <memory>
#include <new>

#include <win16.h>

namespace {

// Runs the body and ends quietly on any exception: a name list is a
// convenience whose failures never reach the user.
template <class Body>
void Quietly(Body&& body) {
  try {
    // Two layers are needed: the macros take the framework's exceptions, the outer catch takes
    // bad_alloc from operator new.
    TRY { body(); }
    CATCH_ALL(e) {}
    END_CATCH_ALL
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace

CENameItem::CENameItem(LPCSTR name, WORD kind) : m_name(name), m_kind(kind) {
  AnsiUpper(m_name.GetBuffer(m_name.GetLength()));
  m_name.ReleaseBuffer();
}

CENameList::~CENameList() { RemoveKind(kAnyKind); }

CENameItem* CENameList::Find(LPCSTR name, WORD kind) const {
  CString upper = name;
  AnsiUpper(upper.GetBuffer(upper.GetLength()));
  upper.ReleaseBuffer();
  for (POSITION pos = GetHeadPosition(); pos;) {
    auto* item = static_cast<CENameItem*>(GetNext(pos));
    if (item->m_kind == kind && item->m_name == upper) return item;
  }
  return nullptr;
}

void CENameList::AddUnique(LPCSTR name, WORD kind) {
  Quietly([&] {
    auto item = std::make_unique<CENameItem>(name, kind);
    if (Find(item->m_name, kind)) return;
    AddTail(item.get());
    // Ownership passes only after AddTail has succeeded; if it throws, the unique_ptr deletes the
    // item.
    item.release();
  });
}

void CENameList::RemoveKind(WORD kind) {
  Quietly([&] {
    for (POSITION pos = GetHeadPosition(); pos;) {
      // GetNext moves pos on, so the position to remove is saved first.
      POSITION at = pos;
      auto* item = static_cast<CENameItem*>(GetNext(pos));
      if (kind != kAnyKind && item->m_kind != kind) continue;
      RemoveAt(at);
      delete item;
    }
  });
}

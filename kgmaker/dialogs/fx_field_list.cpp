/*
 * Keeps a list of field descriptions that can be marked as selected. CreateField only allocates,
 * so the caller appends the field, and from then on the list deletes it.
 */
#include "fx_field_list.h"

#include <new>

#include <framework/exceptions.h>

IMPLEMENT_DYNAMIC(CEFXField, CObject)
IMPLEMENT_DYNAMIC(CEFXFieldList, CObList)

namespace {
// The exception ends here, so the setters never throw to their callers.
void Assign(CString& to, LPCSTR text) {
  try {
    to = text;
  } catch (CException* e) {
    e->Delete();
  }
}
}  // namespace

void CEFXField::SetName(LPCSTR name) { Assign(m_name, name); }
void CEFXField::SetType(LPCSTR type) { Assign(m_type, type); }
void CEFXField::SetExample(LPCSTR example) { Assign(m_example, example); }

// The base list frees only its nodes, not the objects they point to.
CEFXFieldList::~CEFXFieldList() { DeleteAll(); }

CEFXField* CEFXFieldList::CreateField() { return new (std::nothrow) CEFXField; }

void CEFXFieldList::DeleteAll() {
  // GetNext moves pos on before the field is deleted; RemoveAll then drops the dangling pointers.
  for (POSITION pos = GetHeadPosition(); pos;) delete GetNext(pos);
  RemoveAll();
}

BOOL CEFXFieldList::AnySelected() {
  for (POSITION pos = GetHeadPosition(); pos;)
    if (static_cast<CEFXField*>(GetNext(pos))->IsSelected()) return TRUE;
  return FALSE;
}

void CEFXFieldList::SelectAll() {
  for (POSITION pos = GetHeadPosition(); pos;) static_cast<CEFXField*>(GetNext(pos))->SetSelected(TRUE);
}

void CEFXFieldList::DeselectAll() {
  for (POSITION pos = GetHeadPosition(); pos;) static_cast<CEFXField*>(GetNext(pos))->SetSelected(FALSE);
}

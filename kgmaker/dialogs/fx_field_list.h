// The Zubra fields the program writes, each with its type and an example
// from the current movie, for the information dialog's field page.
#pragma once

#include <framework/collections.h>
#include <framework/cstring.h>
#include <framework/object.h>
#include <win16.h>

class CEFXField : public CObject {
  DECLARE_DYNAMIC(CEFXField)
 public:
  CEFXField() = default;
  ~CEFXField() override = default;

  // A failing assignment keeps the old text.
  void SetName(LPCSTR name);
  void SetType(LPCSTR type);
  void SetExample(LPCSTR example);
  LPCSTR GetName() const { return m_name; }
  LPCSTR GetType() const { return m_type; }
  LPCSTR GetExample() const { return m_example; }

  BOOL SetSelected(BOOL selected) { return m_selected = selected; }
  BOOL IsSelected() const { return m_selected; }
  void SetPosition(POSITION position) { m_position = position; }
  WORD SetIndex(WORD index) { return m_index = index; }

 private:
  CString m_name;
  CString m_type;
  CString m_example;
  BOOL m_selected = FALSE;
  POSITION m_position = nullptr;
  WORD m_index = 0;
};

// Owns its fields: they go with the list.
class CEFXFieldList : public CObList {
  DECLARE_DYNAMIC(CEFXFieldList)
 public:
  CEFXFieldList() : CObList(10) {}
  ~CEFXFieldList() override;

  // A new field, not appended; null when it cannot be allocated.
  CEFXField* CreateField();
  void DeleteAll();
  BOOL AnySelected();
  void SelectAll();
  void DeselectAll();
};

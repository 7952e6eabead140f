#include "dialogs/zubra_fields.h"

void CKGZubraFields::UnbindLibrary() { m_bound = FALSE; }

BOOL CKGZubraFields::WriteAllFields() { return m_bound ? TRUE : FALSE; }

/*
 * Keeps run-time class records in two kinds of chain. Base pointers answer ancestry questions, and
 * a list that ClassRegistration builds serves lookup by name.
 */
#include <cstring>

#include <framework/object.h>

namespace {
// Head of the chain of registered classes; constant-initialised, so it is
// ready before any registration runs.
const CRuntimeClass* g_firstClass = nullptr;
}  // namespace

// Schema 0xFFFF is what IsSerializable reads as not serializable, and the null base ends the
// ancestry walk.
CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), 0xFFFF, nullptr, nullptr,
                                       nullptr};
static fw::detail::ClassRegistration fw_registration_CObject(&CObject::classCObject);

CRuntimeClass* CObject::GetRuntimeClass() const { return &CObject::classCObject; }

void CObject::Serialize(CArchive&) {}

BOOL CObject::IsKindOf(const CRuntimeClass* cls) const {
  return GetRuntimeClass()->IsDerivedFrom(cls);
}

BOOL CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }

CObject* CRuntimeClass::CreateObject() const {
  return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  // The walk starts at the class itself, so a class counts as derived from itself; records are
  // compared by address.
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
    if (c == base) return TRUE;
  return FALSE;
}

const CRuntimeClass* CRuntimeClass::FromName(const char* className) {
  for (const CRuntimeClass* c = g_firstClass; c; c = c->m_pNextClass)
    if (std::strcmp(c->m_lpszClassName, className) == 0) return c;
  return nullptr;
}

fw::detail::ClassRegistration::ClassRegistration(CRuntimeClass* cls) {
  // New classes go to the front, so FromName meets the latest registration first.
  cls->m_pNextClass = g_firstClass;
  g_firstClass = cls;
}

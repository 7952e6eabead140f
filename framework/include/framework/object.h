// CObject and run-time class information.
//
// Every class that needs to know its own class at run time declares it with
// DECLARE_DYNAMIC (or DECLARE_DYNCREATE when the framework must create it
// from its class, as document templates do with documents, frames and
// views) and defines it with the matching IMPLEMENT_ macro.
#pragma once

#include <win16/types.h>

class CObject;
class CArchive;

struct CRuntimeClass {
  const char* m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;  // 0xFFFF for classes that are not serialised
  CObject* (*m_pfnCreateObject)();
  const CRuntimeClass* m_pBaseClass;
  const CRuntimeClass* m_pNextClass;  // chain of all registered classes

  // A new object of the class, or null when it cannot be created dynamically.
  CObject* CreateObject() const;
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;

  // The registered class of that name, or null.
  static const CRuntimeClass* FromName(const char* className);
};

namespace fw::detail {
// Adds a class to the chain FromName searches; used by the IMPLEMENT_ macros.
struct ClassRegistration {
  explicit ClassRegistration(CRuntimeClass* cls);
};
}  // namespace fw::detail

class CObject {
 public:
  static CRuntimeClass classCObject;
  virtual CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject() = default;

  virtual void Serialize(CArchive& ar);
  virtual void AssertValid() const {}

  BOOL IsKindOf(const CRuntimeClass* cls) const;
  BOOL IsSerializable() const;

 protected:
  CObject() = default;
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name) \
 public:                            \
  static CRuntimeClass class##class_name; \
  virtual CRuntimeClass* GetRuntimeClass() const;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)

#define FW_IMPLEMENT_RUNTIMECLASS(class_name, base_name, schema, create)               \
  CRuntimeClass class_name::class##class_name = {#class_name, sizeof(class_name), schema, \
                                                 create, RUNTIME_CLASS(base_name), nullptr}; \
  static ::fw::detail::ClassRegistration fw_registration_##class_name(                  \
      &class_name::class##class_name);                                                  \
  CRuntimeClass* class_name::GetRuntimeClass() const { return &class_name::class##class_name; }

#define IMPLEMENT_DYNAMIC(class_name, base_name) \
  FW_IMPLEMENT_RUNTIMECLASS(class_name, base_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_name)                  \
  CObject* class_name::CreateObject() { return new class_name; }   \
  FW_IMPLEMENT_RUNTIMECLASS(class_name, base_name, 0xFFFF, class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_name, schema)             \
  CObject* class_name::CreateObject() { return new class_name; }   \
  FW_IMPLEMENT_RUNTIMECLASS(class_name, base_name, schema, class_name::CreateObject)

// CKGMailLibrary: the application's binding of the mail library, looked
// for in the program directory and then in the product's directory.
#pragma once

#include <framework/cstring.h>
#include <win16.h>

class CKGMailLibrary {
 public:
  CKGMailLibrary() = default;
  ~CKGMailLibrary();
  CKGMailLibrary(const CKGMailLibrary&) = delete;
  CKGMailLibrary& operator=(const CKGMailLibrary&) = delete;

  // FALSE when the library is in neither directory; path gets the file's
  // full name and directory the folder it was found in.
  BOOL FindLibrary(CString* path, CString* directory);
  // Loads the library once; when it cannot, nothing more happens.
  void Load();
  void Unload();
  BOOL IsBound() const { return m_bound; }
  const CString& GetFileName() const { return m_fileName; }

 private:
  CString m_fileName = "MRVPOST3.DLL";
  HINSTANCE m_library = 0;
  BOOL m_bound = FALSE;
};

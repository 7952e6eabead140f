// The framework's exceptions and the TRY/CATCH blocks that handle them.
//
// Exceptions are heap objects thrown by pointer. A CATCH block owns the
// object it caught: when the block ends, the object is deleted, unless the
// block passed it on with THROW_LAST (or threw the same object again with
// THROW). Code outside the framework may also catch `CException*` directly;
// it must then call Delete() itself.
//
//   TRY {
//     file.Open(...);
//   }
//   CATCH(CFileException, e) {
//     report(e->m_cause);
//   }
//   AND_CATCH(CMemoryException, e) {
//     THROW_LAST();
//   }
//   END_CATCH
//
// An exception that no CATCH of the block names goes on to the next outer
// block untouched.
#pragma once

#include <exception>

#include "object.h"

class CException : public CObject {
  DECLARE_DYNAMIC(CException)
 public:
  CException() = default;
  explicit CException(BOOL autoDelete) : m_bAutoDelete(autoDelete) {}
  // Deletes the object when it was made to be deleted by its catcher.
  void Delete();

  BOOL m_bAutoDelete = TRUE;
};

class CMemoryException : public CException {
  DECLARE_DYNAMIC(CMemoryException)
};

class CNotSupportedException : public CException {
  DECLARE_DYNAMIC(CNotSupportedException)
};

class CResourceException : public CException {
  DECLARE_DYNAMIC(CResourceException)
};

class CUserException : public CException {
  DECLARE_DYNAMIC(CUserException)
};

class CFileException : public CException {
  DECLARE_DYNAMIC(CFileException)
 public:
  enum {
    none = 0,
    generic = 1,
    fileNotFound = 2,
    badPath = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidFile = 6,
    removeCurrentDir = 7,
    directoryFull = 8,
    badSeek = 9,
    hardIO = 10,
    sharingViolation = 11,
    lockViolation = 12,
    diskFull = 13,
    endOfFile = 14,
  };

  explicit CFileException(int cause = none, LONG osError = -1)
      : m_cause(cause), m_lOsError(osError) {}

  // The cause that a DOS error number stands for.
  static int OsErrorToException(LONG osError);
  // Throws a file exception for a DOS error (nothing for error 0).
  static void ThrowOsError(LONG osError);

  int m_cause;
  LONG m_lOsError;  // the DOS error number, -1 when there is none
};

class CArchiveException : public CException {
  DECLARE_DYNAMIC(CArchiveException)
 public:
  enum {
    none = 0,
    generic = 1,
    readOnly = 2,
    endOfFile = 3,
    writeOnly = 4,
    badIndex = 5,
    badClass = 6,
    badSchema = 7,
  };
  explicit CArchiveException(int cause = none) : m_cause(cause) {}
  int m_cause;
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowResourceException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowFileException(int cause, LONG osError = -1);
[[noreturn]] void AfxThrowArchiveException(int cause);

namespace fw::detail {

// Throws an exception object of the framework.
[[noreturn]] void ThrowException(CException* e);

// The object most recently thrown by this thread through the framework.
CException* InFlightException();

// Lives for the time of a CATCH block: deletes the caught object when the
// block ends, unless the block is left by throwing that same object on.
class CatchScope {
 public:
  explicit CatchScope(CException* e);
  ~CatchScope();
  CatchScope(const CatchScope&) = delete;
  CatchScope& operator=(const CatchScope&) = delete;
  CException* Get() const { return e_; }
  [[noreturn]] void Rethrow();

 private:
  CException* e_;
  int uncaught_;
};

}  // namespace fw::detail

#define THROW(e) ::fw::detail::ThrowException(e)
#define THROW_LAST() fw_catch_scope_.Rethrow()

#define TRY \
  {         \
    try {

#define CATCH(class_name, e)                                            \
  }                                                                     \
  catch (CException * fw_caught_) {                                     \
    ::fw::detail::CatchScope fw_catch_scope_(fw_caught_);               \
    if (fw_caught_->IsKindOf(RUNTIME_CLASS(class_name))) {              \
      class_name* e = static_cast<class_name*>(fw_caught_);             \
      (void)e;

#define AND_CATCH(class_name, e)                                        \
  }                                                                     \
  else if (fw_caught_->IsKindOf(RUNTIME_CLASS(class_name))) {           \
    class_name* e = static_cast<class_name*>(fw_caught_);               \
    (void)e;

#define END_CATCH               \
  }                             \
  else {                        \
    fw_catch_scope_.Rethrow();  \
  }                             \
  }                             \
  }

#define CATCH_ALL(e) CATCH(CException, e)
#define AND_CATCH_ALL(e) AND_CATCH(CException, e)
#define END_CATCH_ALL END_CATCH

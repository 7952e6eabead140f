#include <framework/exceptions.h>

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CResourceException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)

namespace {
thread_local CException* t_inFlight = nullptr;
}

void CException::Delete() {
  if (m_bAutoDelete) delete this;
}

namespace fw::detail {

void ThrowException(CException* e) {
  t_inFlight = e;
  throw e;
}

CException* InFlightException() { return t_inFlight; }

CatchScope::CatchScope(CException* e) : e_(e), uncaught_(std::uncaught_exceptions()) {
  // Caught now: only a new throw of it makes it in flight again.
  if (t_inFlight == e) t_inFlight = nullptr;
}

CatchScope::~CatchScope() {
  bool passedOn = std::uncaught_exceptions() > uncaught_ && t_inFlight == e_;
  if (!passedOn) e_->Delete();
}

void CatchScope::Rethrow() {
  t_inFlight = e_;
  throw;
}

}  // namespace fw::detail

void AfxThrowMemoryException() { THROW(new CMemoryException); }
void AfxThrowNotSupportedException() { THROW(new CNotSupportedException); }
void AfxThrowResourceException() { THROW(new CResourceException); }
void AfxThrowUserException() { THROW(new CUserException); }
void AfxThrowFileException(int cause, LONG osError) { THROW(new CFileException(cause, osError)); }
void AfxThrowArchiveException(int cause) { THROW(new CArchiveException(cause)); }

// DOS error numbers as the causes of a file exception.
int CFileException::OsErrorToException(LONG osError) {
  switch (osError) {
    case 0: return none;
    case 2:          // file not found
    case 18:         // no more files
      return fileNotFound;
    case 3:          // path not found
    case 15:         // invalid drive
    case 17:         // not the same device
      return badPath;
    case 4:          // too many open files
    case 35:         // no FCB available
      return tooManyOpenFiles;
    case 5:          // access denied
    case 19:         // write-protected disk
    case 80:         // file exists
      return accessDenied;
    case 82:         // cannot make a directory entry
      return directoryFull;
    case 6:          // invalid handle
      return invalidFile;
    case 16:         // attempt to remove the current directory
      return removeCurrentDir;
    case 25:         // seek error
    case 131:        // seek before the start
      return badSeek;
    case 20: case 21: case 22: case 23: case 26: case 27: case 28: case 29: case 30: case 31:
      return hardIO;
    case 32:         // sharing violation
    case 36:         // sharing buffer overflow
      return sharingViolation;
    case 33:         // lock violation
      return lockViolation;
    default:
      return generic;
  }
}

void CFileException::ThrowOsError(LONG osError) {
  if (osError != 0) AfxThrowFileException(OsErrorToException(osError), osError);
}

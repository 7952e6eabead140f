#include "session.h"

BOOL CKGMovieSession::Stop() { return FALSE; }

// Runs a body inside a file's access bracket, so the file is left open or
// closed, in its mode and at its position, as the body found it, also when
// the body throws.
#pragma once

#include <foundation/efile.h>

// The position is restored, or left where the body ended when keepPosition
// is set.
template <class Body>
void Bracketed(CEFile& file, BOOL forWrite, BOOL keepPosition, Body body) {
  FileAccessState state = file.BeginAccess(forWrite);
  try {
    body();
  } catch (...) {
    file.EndAccess(state, state.oldPosition);
    throw;
  }
  file.EndAccess(state, keepPosition ? file.GetCurrentPosition() : state.oldPosition);
}

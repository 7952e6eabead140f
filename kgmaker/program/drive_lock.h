// One KGMAKER process per drive C: two would overwrite each other's
// WIN.INI, KGMAKER.INI and REG.DAT. The lock is the host's advisory lock on
// the drive's folder, held until the process ends.
#pragma once

#include <string>

namespace kgmaker {

class DriveLock {
 public:
  // Takes the lock on folder (made when missing); Held() says whether it
  // was had.
  explicit DriveLock(const std::string& folder);
  ~DriveLock();
  DriveLock(const DriveLock&) = delete;
  DriveLock& operator=(const DriveLock&) = delete;

  bool Held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace kgmaker

/*
 * Opens the folder and tries an exclusive lock without waiting, so a held lock gives Held() false
 * at once; closing the descriptor releases it.
 */
#include "program/drive_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

namespace kgmaker {

DriveLock::DriveLock(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  held_ = fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0;
}

DriveLock::~DriveLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace kgmaker

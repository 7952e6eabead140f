// A session for a test: drive C: on a fresh temporary folder with the
// Windows directories, the virtual clock, and a clean reset afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "win16.h"
#include "win16/task.h"

namespace win16::testing {

class TempSession {
 public:
  TempSession();
  ~TempSession();
  TempSession(const TempSession&) = delete;
  TempSession& operator=(const TempSession&) = delete;

  // Host folder behind drive C:.
  const std::string& DriveC() const { return driveC_; }
  const std::string& Root() const { return root_; }
  // Host path of a DOS path on the session's drives.
  std::string Host(const std::string& dosPath) const;
  // Puts a built module file (from the build's module folder) into a DOS
  // directory, creating the directory; returns its DOS path.
  std::string InstallModule(const std::string& fileName, const std::string& dosDir);
  // Writes a file with the given bytes at a DOS path.
  void WriteFile(const std::string& dosPath, const std::string& bytes);
  std::string ReadFile(const std::string& dosPath) const;

 private:
  std::string root_;
  std::string driveC_;
};

// A gtest fixture owning a TempSession.
class SessionTest : public ::testing::Test {
 protected:
  TempSession session;
};

}  // namespace win16::testing

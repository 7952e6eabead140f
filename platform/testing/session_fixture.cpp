/*
 * Gives a test its own drive C: by mapping the letter to a new host folder, and undoes that when
 * the object dies. The file helpers all turn DOS paths into host paths through the current drive
 * map, so they follow any later change to it.
 */
#include "session_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "win16/drives.h"

namespace fs = std::filesystem;

namespace win16::testing {

TempSession::TempSession() {
  std::string pattern = (fs::temp_directory_path() / "win16-XXXXXX").string();
  // mkdtemp fills in the X's inside pattern itself, so made points into that string.
  char* made = mkdtemp(pattern.data());
  if (!made) throw std::runtime_error("cannot make a temporary folder");
  root_ = made;
  driveC_ = root_ + "/c";
  fs::create_directories(driveC_ + "/WINDOWS/SYSTEM");
  fs::create_directories(driveC_ + "/TEMP");
  dos::MapDrive('C', driveC_);
  dos::SetCurrentDrive('C');
  clock::UseVirtualClock(true, 0);
}

TempSession::~TempSession() {
  // The session is reset while the folder behind its drive still exists.
  kernel::ResetSession();
  clock::UseVirtualClock(true, 0);
  // With an error code remove_all reports failure instead of throwing out of a destructor.
  std::error_code ec;
  fs::remove_all(root_, ec);
}

std::string TempSession::Host(const std::string& dosPath) const {
  std::string host;
  dos::HostPath(dosPath, &host);
  return host;
}

std::string TempSession::InstallModule(const std::string& fileName, const std::string& dosDir) {
  std::string dir = Host(dosDir);
  fs::create_directories(dir);
  fs::path from = fs::path(WIN16_MODULE_DIR) / fileName;
  fs::path to = fs::path(dir) / fileName;
  std::error_code ec;
  fs::remove(to, ec);
  // A copy, not a link: a link out of the drive's folder is refused.
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  std::string d = dosDir;
  if (d.back() != '\\') d += '\\';
  return d + fileName;
}

void TempSession::WriteFile(const std::string& dosPath, const std::string& bytes) {
  std::string host = Host(dosPath);
  fs::create_directories(fs::path(host).parent_path());
  std::ofstream(host, std::ios::binary) << bytes;
}

std::string TempSession::ReadFile(const std::string& dosPath) const {
  std::ifstream in(Host(dosPath), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace win16::testing

/*
 * Keeps a mail directory in an INI file and delivers messages as files in a folder per user. A
 * PostOffice object holds just its DOS folder; queries read the INI again, so separate objects for
 * one folder share their state through the disk. Create sets up the folder and makes Current find
 * it, AddUser then makes the mailbox folders, and Deliver and NewMail rely on these. Profile calls
 * take DOS paths, while file system calls take the host paths derived from HostFolder.
 */
#include "post_office.h"

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "message_writer.h"
#include "sha256.h"
#include "win16/charset.h"
#include "win16/dos.h"
#include "win16/drives.h"
#include "win16/profile.h"

namespace fs = std::filesystem;

namespace win16::mail {
namespace {

constexpr const char* kWinIniSection = "Post Office";
// The round count is not stored with the hashes, so changing it makes every stored password fail
// to match.
constexpr int kPasswordRounds = 2000;

std::string Profile(const std::string& ini, const std::string& section, const std::string& key) {
  // Values longer than 511 characters are cut here. A missing key reads as an empty string.
  char buf[512] = {};
  GetPrivateProfileString(section.c_str(), key.c_str(), "", buf, sizeof buf, ini.c_str());
  return buf;
}

void SetProfile(const std::string& ini, const std::string& section, const std::string& key,
                const std::string& value) {
  WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), ini.c_str());
}

std::string RandomHex(int bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::random_device rd;
  std::string out;
  for (int i = 0; i < bytes; ++i) {
    unsigned v = rd() & 0xFF;
    out += kHex[v >> 4];
    out += kHex[v & 15];
  }
  return out;
}

std::string Hex(const std::array<uint8_t, 32>& digest) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : digest) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

std::string Lower(const std::string& s) { return charset::AnsiLowerString(s); }

// Lower-cased because host file names may be case-sensitive; AddUser, Deliver and NewMail must all
// arrive at the same folder.
std::string MailboxHost(const PostOffice& office, const std::string& mailbox) {
  return office.HostFolder() + "/mail/" + Lower(mailbox);
}

}  // namespace

// The first round hashes salt, password and salt; each later round hashes the previous 32 raw
// bytes and the salt. The salt must not contain "$", because PasswordMatches splits at the first
// one. Hex salts from RandomHex meet this.
std::string HashPassword(const std::string& password, const std::string& salt) {
  std::string digest = salt + password;
  for (int i = 0; i < kPasswordRounds; ++i) {
    auto d = Sha256(digest + salt);
    digest.assign(reinterpret_cast<const char*>(d.data()), d.size());
  }
  std::array<uint8_t, 32> raw{};
  std::copy(digest.begin(), digest.end(), raw.begin());
  return salt + "$" + Hex(raw);
}

bool PasswordMatches(const std::string& password, const std::string& stored) {
  size_t dollar = stored.find('$');
  // An entry without "$", such as a missing or empty password setting, matches no password at all.
  if (dollar == std::string::npos) return false;
  std::string expected = HashPassword(password, stored.substr(0, dollar));
  if (expected.size() != stored.size()) return false;
  // Differences are gathered over the full length instead of stopping at the first, so the time
  // taken does not depend on where the strings differ.
  unsigned diff = 0;
  for (size_t i = 0; i < stored.size(); ++i) diff |= static_cast<unsigned char>(expected[i] ^ stored[i]);
  return diff == 0;
}

bool ReadDosFile(const std::string& dosPath, std::string* bytes) {
  std::string host;
  if (!dos::HostPath(dosPath, &host)) return false;
  std::ifstream in(host, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  // For an empty file this sets the fail bit on s, but s.str() is still empty and the read counts
  // as a success. On the failure paths above, *bytes is left unchanged.
  s << in.rdbuf();
  *bytes = s.str();
  return true;
}

std::string BaseName(const std::string& path) {
  // The colon covers drive-relative paths: A:X.TXT gives X.TXT. A path ending in a backslash gives
  // an empty name.
  size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::optional<PostOffice> PostOffice::Current() {
  char buf[260] = {};
  GetProfileString(kWinIniSection, "Folder", "", buf, sizeof buf);
  // An absent or empty Folder entry means there is no post office. Whether the folder exists is
  // not checked here.
  if (!buf[0]) return std::nullopt;
  return PostOffice(buf);
}

PostOffice PostOffice::Create(const std::string& dosFolder, const std::string& domain) {
  std::string full;
  // The full path goes into WIN.INI so that it keeps its meaning when the current drive or
  // directory changes; if it cannot be formed, the path is kept as given.
  if (!dos::FullPath(dosFolder, &full)) full = dosFolder;
  std::string host;
  dos::HostPath(full, &host);
  fs::create_directories(host);
  fs::create_directories(host + "/mail");
  PostOffice office(full);
  SetProfile(office.Ini(), "Office", "Domain", domain);
  // On an existing folder this empties the directory: old "User n" sections are no longer read,
  // and AddUser overwrites them from 1. Mail files already there stay.
  SetProfile(office.Ini(), "Users", "Count", "0");
  // Written last, so Current does not find the post office before its folder and settings exist.
  WriteProfileString(kWinIniSection, "Folder", full.c_str());
  return office;
}

std::string PostOffice::HostFolder() const {
  std::string host;
  dos::HostPath(folder_, &host);
  return host;
}

std::string PostOffice::Domain() const { return Profile(Ini(), "Office", "Domain"); }

// Users live in sections "User 1" to "User n", where n is the Count entry. Two calls at the same
// time would pick the same number, so additions must not overlap.
void PostOffice::AddUser(const std::string& book, const std::string& name, const std::string& mailbox,
                         const std::string& password) {
  int n = static_cast<int>(GetPrivateProfileInt("Users", "Count", 0, Ini().c_str())) + 1;
  std::string section = "User " + std::to_string(n);
  SetProfile(Ini(), section, "Name", name);
  SetProfile(Ini(), section, "Mailbox", Lower(mailbox));
  SetProfile(Ini(), section, "Book", book);
  SetProfile(Ini(), section, "Password", HashPassword(password, RandomHex(8)));
  // Count is raised after the section is complete, so Users does not list a half-written entry.
  SetProfile(Ini(), "Users", "Count", std::to_string(n));
  std::string dir = MailboxHost(*this, mailbox);
  // The three Maildir folders are made here and not in Deliver, which fails for a mailbox that
  // lacks them.
  for (const char* sub : {"tmp", "new", "cur"}) fs::create_directories(dir + "/" + sub);
}

std::vector<User> PostOffice::Users() const {
  std::vector<User> users;
  int n = static_cast<int>(GetPrivateProfileInt("Users", "Count", 0, Ini().c_str()));
  std::string domain = Domain();
  for (int i = 1; i <= n; ++i) {
    std::string section = "User " + std::to_string(i);
    User u;
    u.name = Profile(Ini(), section, "Name");
    u.mailbox = Profile(Ini(), section, "Mailbox");
    u.book = Profile(Ini(), section, "Book");
    // The address is worked out from the mailbox and the current domain, not stored, so changing
    // the domain changes the address of all users.
    u.address = u.mailbox + "@" + domain;
    users.push_back(u);
  }
  return users;
}

std::vector<std::string> PostOffice::Books() const {
  std::vector<std::string> books;
  // The search through the list drops repeats while keeping the order in which books first appear
  // among the users.
  for (const User& u : Users())
    if (std::find(books.begin(), books.end(), u.book) == books.end()) books.push_back(u.book);
  return books;
}

std::vector<User> PostOffice::BookEntries(const std::string& book) const {
  std::vector<User> entries;
  for (const User& u : Users())
    if (Lower(u.book) == Lower(book)) entries.push_back(u);
  return entries;
}

// An exact name, address or mailbox is tried across all users before any prefix, so "ann" finds
// Ann even if Anna is listed first. *user is written only when the result is Found.
Lookup PostOffice::Find(const std::string& nameOrAddress, User* user) const {
  std::string key = Lower(nameOrAddress);
  while (!key.empty() && key.back() == ' ') key.pop_back();
  while (!key.empty() && key.front() == ' ') key.erase(0, 1);
  // An empty key would be a prefix of every name, so it is turned away before the search.
  if (key.empty()) return Lookup::Unknown;
  std::vector<User> users = Users();
  for (const User& u : users) {
    if (Lower(u.name) == key || Lower(u.address) == key || Lower(u.mailbox) == key) {
      if (user) *user = u;
      return Lookup::Found;
    }
  }
  // Points into the local users vector, so the match must be copied out before the function
  // returns.
  const User* match = nullptr;
  int matches = 0;
  for (const User& u : users) {
    // rfind with position 0 tests the start of the name only. "ann" with Anna and Annette and no
    // exact match counts two, which is Ambiguous.
    if (Lower(u.name).rfind(key, 0) == 0) {
      match = &u;
      ++matches;
    }
  }
  if (matches == 1) {
    if (user) *user = *match;
    return Lookup::Found;
  }
  return matches > 1 ? Lookup::Ambiguous : Lookup::Unknown;
}

// User carries no password, so the section is found again by mailbox. The first section with that
// mailbox decides; a mailbox no longer listed gives false.
bool PostOffice::CheckPassword(const User& user, const std::string& password) const {
  int n = static_cast<int>(GetPrivateProfileInt("Users", "Count", 0, Ini().c_str()));
  for (int i = 1; i <= n; ++i) {
    std::string section = "User " + std::to_string(i);
    if (Profile(Ini(), section, "Mailbox") == user.mailbox)
      return PasswordMatches(password, Profile(Ini(), section, "Password"));
  }
  return false;
}

Requirements PostOffice::Needs() const {
  Requirements r;
  // The fallbacks 1, 0 and 1 repeat the defaults of Requirements; keep both in step.
  r.password = GetPrivateProfileInt("Office", "PasswordRequired", 1, Ini().c_str()) != 0;
  r.path = GetPrivateProfileInt("Office", "PathRequired", 0, Ini().c_str()) != 0;
  r.name = GetPrivateProfileInt("Office", "NameRequired", 1, Ini().c_str()) != 0;
  return r;
}

void PostOffice::SetNeeds(const Requirements& r) {
  SetProfile(Ini(), "Office", "PasswordRequired", r.password ? "1" : "0");
  SetProfile(Ini(), "Office", "PathRequired", r.path ? "1" : "0");
  SetProfile(Ini(), "Office", "NameRequired", r.name ? "1" : "0");
}

std::string PostOffice::DefaultUser() const { return Profile(Ini(), "Office", "DefaultUser"); }
void PostOffice::SetDefaultUser(const std::string& name) { SetProfile(Ini(), "Office", "DefaultUser", name); }

std::string PostOffice::Setting(const std::string& key) const { return Profile(Ini(), "Settings", key); }
void PostOffice::SetSetting(const std::string& key, const std::string& value) {
  SetProfile(Ini(), "Settings", key, value);
}

// A failure for one recipient does not stop the others, so false can mean that some copies were
// delivered.
bool PostOffice::Deliver(const Message& message) const {
  std::vector<User> recipients = message.to;
  recipients.insert(recipients.end(), message.cc.begin(), message.cc.end());
  if (recipients.empty()) return false;
  std::time_t now = std::time(nullptr);
  char date[64];
  // The fixed +0000 is right because gmtime gives UTC.
  std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", std::gmtime(&now));
  // The seconds come first so that file names sort by time; the random part and the process id
  // keep names apart within one second.
  std::string unique = std::to_string(now) + "." + RandomHex(8) + "P" + std::to_string(getpid());
  std::string text = ComposeMessage(message, unique + "@" + Domain(), date);
  bool ok = true;
  std::vector<std::string> done;
  for (const User& r : recipients) {
    // A user named twice, say in both To and Cc, gets one file, while the headers still show both
    // entries.
    if (std::find(done.begin(), done.end(), r.mailbox) != done.end()) continue;
    done.push_back(r.mailbox);
    std::string dir = MailboxHost(*this, r.mailbox);
    std::string name = unique + ".kinoglyph";
    std::string tmp = dir + "/tmp/" + name;
    {
      std::ofstream out(tmp, std::ios::binary);
      out << text;
      // Closing before the test flushes the buffer, so a disk that fills up at the last write is
      // noticed too.
      out.close();
      if (!out) {
        ok = false;
        continue;
      }
    }
    std::error_code ec;
    // Both folders lie in the same mailbox, so the rename makes the finished file appear in new/
    // in one step and readers there do not meet a partial one.
    fs::rename(tmp, dir + "/new/" + name, ec);
    if (ec) ok = false;
  }
  return ok;
}

std::vector<std::string> PostOffice::NewMail(const std::string& mailbox) const {
  std::vector<std::string> files;
  std::error_code ec;
  // With the error code a missing folder gives an empty list instead of an exception.
  for (const auto& e : fs::directory_iterator(MailboxHost(*this, mailbox) + "/new", ec))
    if (e.is_regular_file()) files.push_back(e.path().string());
  // Directory order is unspecified. Sorting by path sorts by the leading seconds; files from the
  // same second fall in random order.
  std::sort(files.begin(), files.end());
  return files;
}

void PostOffice::Log(const std::string& who, const std::string& line) const {
  // Opened and closed for each line, so CallLog sees a line as soon as this returns. If the file
  // cannot be opened, the line is dropped without an error.
  std::ofstream out(HostFolder() + "/CALLS.LOG", std::ios::app | std::ios::binary);
  out << who << ": " << line << "\n";
}

std::vector<std::string> PostOffice::CallLog() const {
  std::vector<std::string> lines;
  // A log that does not exist yet reads as no lines.
  std::ifstream in(HostFolder() + "/CALLS.LOG", std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace win16::mail

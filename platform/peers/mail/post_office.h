// The post office behind every mail-system stand-in: a folder on a DOS
// drive with a directory of users grouped in address books (POSTOFF.INI,
// passwords kept as salted hashes), one Maildir per user, and a call log
// (CALLS.LOG) that tests read.
//
// Where the post office lives is WIN.INI [Post Office] Folder=.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace win16::mail {

struct User {
  std::string name;     // display name, Windows-1252
  std::string address;  // mailbox@domain
  std::string book;     // the address book that lists the user
  std::string mailbox;  // folder under MAIL\ (the address's local part)
};

struct Attachment {
  std::string fileName;  // Windows-1252, no path
  std::string bytes;
};

struct Message {
  User from;
  std::vector<User> to, cc;
  std::string subject;  // Windows-1252
  std::string text;     // Windows-1252, lines ended by CR LF
  std::vector<Attachment> attachments;
  bool receiptRequested = false;
  int priority = 1;  // 0 low, 1 normal, 2 urgent
};

enum class Lookup { Found, Unknown, Ambiguous };

// What a mail system asks of its users before it opens a session.
struct Requirements {
  bool password = true;
  bool path = false;
  bool name = true;
};

class PostOffice {
 public:
  // The post office WIN.INI names, or none.
  static std::optional<PostOffice> Current();
  // Creates the folder and an empty directory, and names it in WIN.INI.
  static PostOffice Create(const std::string& dosFolder, const std::string& domain);

  explicit PostOffice(std::string dosFolder) : folder_(std::move(dosFolder)) {}

  const std::string& Folder() const { return folder_; }
  std::string Domain() const;

  void AddUser(const std::string& book, const std::string& name, const std::string& mailbox,
               const std::string& password);
  std::vector<User> Users() const;
  std::vector<std::string> Books() const;
  std::vector<User> BookEntries(const std::string& book) const;
  // By name or address, ignoring case; a prefix of several names is ambiguous.
  Lookup Find(const std::string& nameOrAddress, User* user) const;
  bool CheckPassword(const User& user, const std::string& password) const;

  Requirements Needs() const;
  void SetNeeds(const Requirements& r);
  // The user a program logs in as by default, and the default path.
  std::string DefaultUser() const;
  void SetDefaultUser(const std::string& name);

  // Settings of a stand-in ("PostrixWin" behaviour and the like).
  std::string Setting(const std::string& key) const;
  void SetSetting(const std::string& key, const std::string& value);

  // Writes one copy of the message into each recipient's Maildir: built
  // in tmp/, renamed into new/. False when a file could not be written.
  bool Deliver(const Message& message) const;
  // Host paths of the files in a user's new/ folder, oldest first.
  std::vector<std::string> NewMail(const std::string& mailbox) const;

  // Appends a line to CALLS.LOG; `who` is the stand-in ("MAPI", "VIM" ...).
  void Log(const std::string& who, const std::string& line) const;
  std::vector<std::string> CallLog() const;

  std::string HostFolder() const;

 private:
  std::string Ini() const { return folder_ + "\\POSTOFF.INI"; }
  std::string folder_;
};

// A salted, iterated SHA-256 of a password: "salt$hex".
std::string HashPassword(const std::string& password, const std::string& salt);
bool PasswordMatches(const std::string& password, const std::string& stored);

// Reads a DOS file whole; false when it cannot be read.
bool ReadDosFile(const std::string& dosPath, std::string* bytes);
// The part of a path after its last backslash, slash or colon.
std::string BaseName(const std::string& path);

}  // namespace win16::mail

// VIM.DLL: vendor-independent messaging over the post office: sessions
// checked against the directory, messages built item by item, address
// books enumerated by position and skip.
#include <cstring>
#include <iterator>
#include <map>
#include <memory>

#include "post_office.h"
#include "win16.h"
#include "win16/charset.h"
#include "win16/mailsys.h"
#include "win16/module.h"

namespace win16::mail {
namespace {

// A status whose high word is set has an extended text.
constexpr DWORD kExtended = 0x10000;
// These codes go in the low word of a status, where VIMStatusText looks them up.
constexpr DWORD kConfigProblem = 9;
constexpr DWORD kAttachFailure = 4;
constexpr DWORD kFileError = 24;
constexpr WORD kDeferredAddress = 63;  // names resolved when the message is sent

// A message under construction. It belongs to the session that created it, which is looked up
// again at the send, and it stays in the table after a send until VIMCloseMessage removes it.
struct Draft {
  DWORD session;
  std::string subject, text;
  int priority = 1;
  bool receipt = false;
  std::vector<User> to, cc;
  std::vector<std::string> deferred;  // names to resolve at the send
  std::vector<Attachment> attachments;
};

// All that the library remembers between calls. Sessions, messages and books draw their handles
// from the one counter, so a handle of one kind is not found in the table of another.
struct State {
  bool initialized = false;
  std::map<DWORD, User> sessions;
  std::map<DWORD, Draft> messages;
  std::map<DWORD, std::string> books;  // open book handle -> name
  DWORD next = 0x5600;
};

// The state is built at the first use, so it does not depend on the order in which static objects
// are set up.
State& S() {
  static State s;
  return s;
}

// Asked for anew on each call instead of being kept in State. The result is empty when there is no
// post office, and each caller turns that into a failure status.
std::optional<PostOffice> Office() { return PostOffice::Current(); }

// Passes the status through, so an entry point can log and return in one expression. Without a
// post office nothing is written, and the status is returned all the same.
DWORD Logged(const std::string& line, DWORD status) {
  if (auto office = Office()) office->Log("VIM", line + " -> " + std::to_string(status));
  return status;
}

// Sets the flag that VIMOpenSession checks. Calling it again keeps the handles already open.
DWORD VIMInitialize() {
  S().initialized = true;
  return Logged("VIMInitialize", 0);
}

// Drops each session, draft and book and also the initialized flag, so a client has to call
// VIMInitialize before it can open a session again.
DWORD VIMTerminate() {
  S() = State{};
  return Logged("VIMTerminate", 0);
}

// The answer is a WORD holding 0 or 1. An unknown selector is reported before the buffer is looked
// at, so a client can probe for one without supplying a buffer.
DWORD VIMQueryCapability(WORD selector, WORD size, void* value) {
  auto office = Office();
  if (!office) return VIMSTS_FAILURE;
  Requirements r = office->Needs();
  WORD answer;
  switch (selector) {
    case VIMSEL_PASSWORD_REQUIRED: answer = r.password; break;
    case VIMSEL_PATH_REQUIRED: answer = r.path; break;
    case VIMSEL_NAME_REQUIRED: answer = r.name; break;
    default: return Logged("VIMQueryCapability " + std::to_string(selector), VIMSTS_UNSUPPORTED);
  }
  if (!value || size < 2) return VIMSTS_BAD_PARAM;
  // Copied bytewise, since the client's pointer need not be aligned.
  std::memcpy(value, &answer, 2);
  return Logged("VIMQueryCapability " + std::to_string(selector) + "=" + std::to_string(answer), 0);
}

// The sizes include the closing NUL, and longer values are cut to fit. Either buffer may be left
// out by passing null or a size of 0.
DWORD VIMGetDefaultSessionInfo(WORD pathSize, LPSTR path, WORD nameSize, LPSTR name) {
  auto office = Office();
  if (!office) return VIMSTS_FAILURE;
  if (path && pathSize) lstrcpyn(path, office->Folder().c_str(), pathSize);
  if (name && nameSize) lstrcpyn(name, office->DefaultUser().c_str(), nameSize);
  return Logged("VIMGetDefaultSessionInfo", 0);
}

// The checks run in a fixed order: initialized, path, name, password. The first that fails decides
// the status, so a wrong path together with a wrong password gives kConfigProblem.
DWORD VIMOpenSession(LPCSTR path, LPCSTR name, LPCSTR password, DWORD version, DWORD charset,
                     DWORD* session) {
  auto office = Office();
  if (!office) return VIMSTS_FAILURE;
  std::string who = name ? name : "";
  std::string line = "VIMOpenSession name=" + who + " version=" + std::to_string(version) + " charset=" +
                     std::to_string(charset);
  if (!S().initialized) return Logged(line, VIMSTS_FAILURE);
  std::string where = path ? path : "";
  // An empty path stands for the current post office; any other must name its folder, with case
  // ignored.
  if (!where.empty() && charset::AnsiUpperString(where) != charset::AnsiUpperString(office->Folder()))
    return Logged(line, kConfigProblem | kExtended);
  User user;
  if (office->Find(who, &user) != Lookup::Found) return Logged(line, VIMSTS_NAME_NOT_FOUND | kExtended);
  bool needsPassword = office->Needs().password;
  // A missing password gets its own status, so the client can tell it from a wrong one and ask the
  // user.
  if (needsPassword && (!password || !*password)) return Logged(line, VIMSTS_PASSWORD_REQUIRED);
  if (needsPassword && !office->CheckPassword(user, password)) return Logged(line, VIMSTS_INVALID_PASSWORD | kExtended);
  // The user found here is kept with the handle and later becomes the sender of the session's
  // messages.
  DWORD s = S().next++;
  S().sessions[s] = user;
  if (session) *session = s;
  return Logged(line, 0);
}

// erase returns how many entries it removed, so an unknown or already closed handle gives the
// error. Drafts of the session stay in their table, but VIMSendMessage refuses them from then on.
DWORD VIMCloseSession(DWORD session) {
  return Logged("VIMCloseSession", S().sessions.erase(session) ? 0 : VIMSTS_INVALID_SESSION);
}

DWORD VIMCreateMessage(DWORD session, LPCSTR type, DWORD* message) {
  if (!S().sessions.count(session)) return Logged("VIMCreateMessage", VIMSTS_INVALID_SESSION);
  // The type is compared exactly, case included.
  if (!type || std::strcmp(type, "VIM_MAIL") != 0) return Logged("VIMCreateMessage", VIMSTS_UNSUPPORTED);
  DWORD m = S().next++;
  // Only the session is given; the other members keep the defaults declared in Draft.
  S().messages[m] = Draft{session};
  if (message) *message = m;
  return Logged("VIMCreateMessage " + std::to_string(m), 0);
}

// The pointer leads into the map. New messages do not move it, but closing the message or
// resetting the state makes it invalid.
Draft* Find(DWORD message) {
  auto it = S().messages.find(message);
  return it == S().messages.end() ? nullptr : &it->second;
}

DWORD VIMSetMessageHeader(DWORD message, WORD selector, WORD size, const void* value) {
  Draft* d = Find(message);
  std::string line = "VIMSetMessageHeader " + std::to_string(selector);
  if (!d) return Logged(line, VIMSTS_BAD_PARAM);
  WORD word = 0;
  // A missing or too short value leaves 0, which for the receipt means none is asked for.
  if (size >= 2 && value) std::memcpy(&word, value, 2);
  switch (selector) {
    // The subject is taken as counted bytes, so size must leave out a closing NUL or the NUL
    // becomes part of the text.
    case VIMSEL_SUBJECT: d->subject.assign(static_cast<const char*>(value), size); break;
    case VIMSEL_PRIORITY: d->priority = word; break;
    case VIMSEL_RETURN_RECEIPT: d->receipt = word != 0; break;
    // These two are accepted without effect, so a client that sets them still gets success.
    case VIMSEL_DELIVERY_REPORT:
    case VIMSEL_SAVE_COPY: break;
    default: return Logged(line, VIMSTS_UNSUPPORTED);
  }
  return Logged(line + "=" + std::to_string(selector == VIMSEL_SUBJECT ? size : word), 0);
}

// Turns a directory look-up into a status. Success is 0, which lets callers test the result
// directly; an ambiguous name and an unknown one stay distinct.
DWORD Resolve(const std::string& name, User* user) {
  auto office = Office();
  if (!office) return VIMSTS_FAILURE;
  switch (office->Find(name, user)) {
    case Lookup::Found: return 0;
    case Lookup::Ambiguous: return VIMSTS_AMBIGUOUS_NAME;
    default: return VIMSTS_NAME_NOT_FOUND;
  }
}

DWORD VIMSetMessageRecipient(DWORD message, WORD recipClass, const VimRecipient* r) {
  Draft* d = Find(message);
  // A name may fill the whole array without a closing NUL, so the length is bounded by the array.
  std::string name = r ? std::string(r->name, strnlen(r->name, sizeof r->name)) : "";
  std::string line = "VIMSetMessageRecipient " + std::to_string(recipClass) + " " + name;
  if (!d || !r) return Logged(line, VIMSTS_BAD_PARAM);
  if (recipClass != VIMSEL_TO && recipClass != VIMSEL_CC) return Logged(line, VIMSTS_UNSUPPORTED);
  // Only To names can wait. The draft has a single deferred list, which is emptied into To at the
  // send, so a Cc name marked as deferred is resolved at once.
  if (r->nameAddressType == kDeferredAddress && recipClass == VIMSEL_TO) {
    d->deferred.push_back(name);
    return Logged(line + " deferred", 0);
  }
  User u;
  // A nonzero status means the name was not resolved, and the draft is left unchanged.
  if (DWORD s = Resolve(name, &u)) return Logged(line, s);
  (recipClass == VIMSEL_TO ? d->to : d->cc).push_back(u);
  return Logged(line, 0);
}

DWORD VIMSetMessageItem(DWORD message, WORD itemClass, LPCSTR type, WORD flags, LPCSTR name,
                        const VimItemDescriptor* item) {
  Draft* d = Find(message);
  std::string line = "VIMSetMessageItem " + std::to_string(itemClass) + " " + (name ? name : "");
  if (!d || !item) return Logged(line, VIMSTS_BAD_PARAM);
  // Note parts add up, each closed by CR LF: the parts "a" and "b" give "a\r\nb\r\n". A part
  // without text adds an empty line.
  if (itemClass == VIMSEL_NOTE_PART) {
    if (item->text) d->text.append(item->text, item->size);
    d->text += "\r\n";
    return Logged(line, 0);
  }
  if (itemClass == VIMSEL_ATTACH) {
    Attachment a;
    // A name given by the client wins; otherwise the last part of the path is used.
    a.fileName = name && *name ? name : BaseName(item->path ? item->path : "");
    // The file is read now, not at the send, so later changes to it do not reach the message. A
    // failure adds nothing to the draft.
    if (!item->path || !ReadDosFile(item->path, &a.bytes)) return Logged(line, kAttachFailure);
    d->attachments.push_back(a);
    return Logged(line + " " + item->path, 0);
  }
  return Logged(line, VIMSTS_UNSUPPORTED);
}

// Resolves the deferred names, builds a Message from the draft and delivers it. Nothing is
// delivered unless each deferred name resolves and at least one recipient remains. The draft is
// not removed here; the client does that with VIMCloseMessage.
DWORD VIMSendMessage(DWORD message, void* data, win16::Proc<VimSendCallbackFn> callback) {
  Draft* d = Find(message);
  if (!d) return Logged("VIMSendMessage", VIMSTS_BAD_PARAM);
  auto office = Office();
  auto session = S().sessions.find(d->session);
  // The session may have been closed since the draft was created.
  if (!office || session == S().sessions.end()) return Logged("VIMSendMessage", VIMSTS_INVALID_SESSION);
  DWORD result = 0;
  // The loop goes on after a failure, so the callback hears of each unresolved name. With two bad
  // names it runs twice, and the status of the first is returned.
  for (const std::string& name : d->deferred) {
    User u;
    DWORD s = Resolve(name, &u);
    if (s == 0) {
      d->to.push_back(u);
      continue;
    }
    if (!result) result = s;
    if (callback) {
      // The record is freed when the callback returns, so a client has to copy what it wants to
      // keep.
      auto r = std::make_unique<VimRecipient>();
      r->nameType = 26;
      r->addressType = 55;
      lstrcpyn(r->name, name.c_str(), sizeof r->name);
      r->nameAddressType = kDeferredAddress;
      callback(data, r.get());
    }
  }
  if (result) return Logged("VIMSendMessage", result);
  Message m;
  // The sender comes from the session, and no header or item can change it.
  m.from = session->second;
  m.to = d->to;
  m.cc = d->cc;
  m.subject = d->subject;
  m.text = d->text;
  m.attachments = d->attachments;
  m.priority = d->priority;
  m.receiptRequested = d->receipt;
  if (m.to.empty() && m.cc.empty()) return Logged("VIMSendMessage", VIMSTS_NAME_NOT_FOUND);
  if (!office->Deliver(m)) return Logged("VIMSendMessage", kFileError);
  return Logged("VIMSendMessage", 0);
}

DWORD VIMCloseMessage(DWORD message) {
  return Logged("VIMCloseMessage " + std::to_string(message), S().messages.erase(message) ? 0 : VIMSTS_BAD_PARAM);
}

// Only the low word selects the text: 0x10009 and 9 both give the post office message. The session
// is not checked, so a client can also ask about a session that failed to open.
DWORD VIMStatusText(DWORD session, DWORD status, WORD size, LPSTR text, WORD extendedSize, LPSTR extended) {
  if (!text || !size) return VIMSTS_BAD_PARAM;
  const char* base;
  switch (LOWORD(status)) {
    case 0: base = "Success"; break;
    case kAttachFailure: base = "The attachment could not be read"; break;
    case kConfigProblem: base = "The post office was not found"; break;
    case VIMSTS_INVALID_PASSWORD: base = "The password is not correct"; break;
    case VIMSTS_NAME_NOT_FOUND: base = "The name was not found in the directory"; break;
    case VIMSTS_INVALID_SESSION: base = "The session is not open"; break;
    case VIMSTS_PASSWORD_REQUIRED: base = "A password is required"; break;
    case kFileError: base = "The message could not be written"; break;
    case VIMSTS_AMBIGUOUS_NAME: base = "The name matches more than one entry"; break;
    default: base = "The post office could not carry out the request"; break;
  }
  lstrcpyn(text, base, size);
  if (extended && extendedSize) {
    std::string more;
    // The extended text names the folder whatever the status was; without a post office it is
    // empty.
    if (auto office = Office()) more = "post office " + office->Folder();
    lstrcpyn(extended, more.c_str(), extendedSize);
  }
  return 0;
}

// ---- Address books ----

DWORD VIMEnumerateAddressBooks(DWORD session, BYTE* position, WORD, WORD, WORD, const VimDescriptor* items,
                               WORD* count, WORD* more) {
  auto office = Office();
  if (!office || !S().sessions.count(session)) return VIMSTS_INVALID_SESSION;
  if (!position || !items || !count || !more) return VIMSTS_BAD_PARAM;
  std::vector<std::string> books = office->Books();
  // The first four bytes of the position are the index of the next book, so a zeroed position
  // starts at the first.
  DWORD at;
  std::memcpy(&at, position, 4);
  WORD wanted = *count, delivered = 0;
  for (; delivered < wanted && at < books.size(); ++delivered, ++at) {
    // Two descriptors are read on each call, and one without a buffer is skipped.
    for (int k = 0; k < 2; ++k) {
      const VimDescriptor& d = items[k];
      if (!d.buffer) continue;
      // A buffer is an array of slots of d.size bytes, one for each row; with size 256, row 1
      // starts at byte 256.
      char* slot = static_cast<char*>(d.buffer) + delivered * d.size;
      if (d.item == VIMSEL_NAME || d.item == VIMSEL_DISPLAY_NAME) lstrcpyn(slot, books[at].c_str(), d.size);
    }
  }
  std::memcpy(position, &at, 4);
  *count = delivered;
  *more = at < books.size() ? 1 : 0;
  return Logged("VIMEnumerateAddressBooks " + std::to_string(delivered), 0);
}

// Book names ignore case, and the directory's spelling is what gets stored. The session is needed
// only to open the book; reading it later takes the book handle alone.
DWORD VIMOpenAddressBook(DWORD session, LPCSTR name, DWORD* book) {
  auto office = Office();
  if (!office || !S().sessions.count(session)) return VIMSTS_INVALID_SESSION;
  std::vector<std::string> books = office->Books();
  for (const std::string& b : books) {
    if (name && charset::AnsiUpperString(b) == charset::AnsiUpperString(name)) {
      DWORD h = S().next++;
      S().books[h] = b;
      if (book) *book = h;
      return Logged("VIMOpenAddressBook " + b, 0);
    }
  }
  return Logged(std::string("VIMOpenAddressBook ") + (name ? name : ""), VIMSTS_NAME_NOT_FOUND);
}

DWORD VIMCloseAddressBook(DWORD book) {
  return Logged("VIMCloseAddressBook", S().books.erase(book) ? 0 : VIMSTS_BAD_PARAM);
}

// The position holds the index after the last entry delivered (0 before
// entry 0). A positive skip k delivers forward from entry position + k - 1
// (0 counts as 1); a negative one delivers backward from entry
// position + k, and from a zero position from the end of the book.
DWORD VIMEnumerateAddressBookEntries(DWORD book, uint64_t, WORD, WORD, BYTE* position, int32_t skip,
                                     WORD itemCount, const VimDescriptor* items, WORD* count, WORD, WORD, WORD,
                                     WORD, WORD* more) {
  auto office = Office();
  auto it = S().books.find(book);
  if (!office || it == S().books.end()) return VIMSTS_BAD_PARAM;
  if (!position || !count || !more || (itemCount && !items)) return VIMSTS_BAD_PARAM;
  // The entries are fetched again on each call, so a position is only an index and can point at
  // another entry once the directory has changed.
  std::vector<User> entries = office->BookEntries(it->second);
  int64_t total = static_cast<int64_t>(entries.size());
  DWORD at;
  std::memcpy(&at, position, 4);
  bool zero = true;
  // All eight bytes must be zero for a backward read to start from the end.
  for (int i = 0; i < 8; ++i) zero = zero && position[i] == 0;
  bool forward = skip >= 0;
  // The sum is done in 64 bits, so it can go below zero or past the end without wrapping. With
  // three entries, position 1 and skip 2 give 1 + 2 - 1 = 2, and a zero position with skip -1
  // gives 3 - 1 = 2.
  int64_t first = forward ? int64_t(at) + std::max<int32_t>(skip, 1) - 1 : (zero ? total + skip : int64_t(at) + skip);
  WORD wanted = *count, delivered = 0;
  int64_t i = first;
  // A start outside the book ends the loop at once, which is a success with no rows.
  for (; delivered < wanted && i >= 0 && i < total; ++delivered, i += forward ? 1 : -1) {
    const User& u = entries[static_cast<size_t>(i)];
    for (WORD k = 0; k < itemCount; ++k) {
      const VimDescriptor& d = items[k];
      if (!d.buffer) continue;
      char* slot = static_cast<char*>(d.buffer) + delivered * d.size;
      switch (d.item) {
        case VIMSEL_ENTRY_REF: {
          // One is added so that the first entry does not get a zero reference.
          uint64_t ref = static_cast<uint64_t>(i) + 1;
          std::memcpy(slot, &ref, std::min<DWORD>(8, d.size));
          break;
        }
        case VIMSEL_NAME: lstrcpyn(slot, u.name.c_str(), d.size); break;
        case VIMSEL_ENTRY_TYPE: lstrcpyn(slot, "user", d.size); break;
        case VIMSEL_TOTAL_ENTRIES: {
          DWORD t = static_cast<DWORD>(total);
          std::memcpy(slot, &t, std::min<DWORD>(4, d.size));
          break;
        }
        default: break;
      }
    }
  }
  // Going forward, i already stands one past the last row. Going backward it stands one before, so
  // entries 2 and 1 leave i at 0 and the position at 1. With no rows the old index is kept.
  DWORD next = delivered == 0 ? at : static_cast<DWORD>(forward ? i : i + 1);
  // The upper bytes are cleared too. A backward read that delivers entry 0 thus leaves an all-zero
  // position, which the next backward call takes as the end of the book, so the reader has to stop
  // when more is 0.
  std::memset(position, 0, 8);
  std::memcpy(position, &next, 4);
  *count = delivered;
  *more = (forward ? i < total : i >= 0) ? 1 : 0;
  return Logged("VIMEnumerateAddressBookEntries skip=" + std::to_string(skip) + " " + std::to_string(delivered), 0);
}

// Win16 programs can import by number as well as by name, so a number must not be changed or
// reused.
const ExportDef kExports[] = {
    Export(1, "VIMINITIALIZE", &VIMInitialize),
    Export(2, "VIMTERMINATE", &VIMTerminate),
    Export(3, "VIMQUERYCAPABILITY", &VIMQueryCapability),
    Export(4, "VIMGETDEFAULTSESSIONINFO", &VIMGetDefaultSessionInfo),
    Export(5, "VIMOPENSESSION", &VIMOpenSession),
    Export(6, "VIMCLOSESESSION", &VIMCloseSession),
    Export(7, "VIMCREATEMESSAGE", &VIMCreateMessage),
    Export(8, "VIMSETMESSAGEHEADER", &VIMSetMessageHeader),
    Export(9, "VIMSETMESSAGERECIPIENT", &VIMSetMessageRecipient),
    Export(10, "VIMSETMESSAGEITEM", &VIMSetMessageItem),
    Export(11, "VIMSENDMESSAGE", &VIMSendMessage),
    Export(12, "VIMCLOSEMESSAGE", &VIMCloseMessage),
    Export(13, "VIMSTATUSTEXT", &VIMStatusText),
    Export(14, "VIMENUMERATEADDRESSBOOKS", &VIMEnumerateAddressBooks),
    Export(15, "VIMOPENADDRESSBOOK", &VIMOpenAddressBook),
    Export(16, "VIMCLOSEADDRESSBOOK", &VIMCloseAddressBook),
    Export(17, "VIMENUMERATEADDRESSBOOKENTRIES", &VIMEnumerateAddressBookEntries),
};

// Runs when the library is unloaded and drops the handles clients left open. It does not log,
// unlike VIMTerminate.
int Wep(int) {
  S() = State{};
  return 1;
}

}  // namespace
}  // namespace win16::mail

// There is no LibMain, as nothing here needs the module handle.
WIN16_LIBRARY(win16::mail::kExports, nullptr, &win16::mail::Wep)

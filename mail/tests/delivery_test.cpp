// One message sent by every back end arrives in each recipient's Maildir.
// With KG_MAIL_OUT set, the delivered files and what was sent are copied
// there for the check with Python's email package.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "mail_fixture.h"
#include "standin_ui.h"
#include "win16/charset.h"

using namespace mailtest;
using win16::mail::MailSystem;
using win16::mail::PostOffice;

namespace {

// Binary mode keeps the line ends as they were delivered. A file that can't be opened gives an
// empty string, and the searches on it then fail.
std::string Slurp(const std::string& host) {
  std::ifstream in(host, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Hex(const std::string& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  // The bytes are taken as unsigned so that 0xC5 indexes places 12 and 5 and gives "c5"; a
  // negative char would index outside the table.
  for (unsigned char c : bytes) out += kHex[c >> 4], out += kHex[c & 15];
  return out;
}

// Converts to UTF-8 before escaping. This is sound because the bytes of a multi-byte character are
// all 0x80 or higher and can't be mistaken for a quote, a backslash or a line break.
std::string Json(const std::string& ansi) {
  std::string utf8 = win16::charset::AnsiToUtf8(ansi), out = "\"";
  for (char c : utf8) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '"' || c == '\\') out += '\\', out += c;
    else out += c;
  }
  return out + "\"";
}

class DeliveryTest : public MailTest {
 protected:
  // Compares against a fresh StandardMessage, so it fits only tests that send that message
  // unchanged, once. Two sends would put two files in a box and fail the size check.
  void ExpectDelivered(const PostOffice& office, const std::string& name) {
    Outgoing o = StandardMessage();
    for (const char* box : {"bo", "cecilia", "david"}) {
      std::vector<std::string> files = office.NewMail(box);
      ASSERT_EQ(files.size(), 1u) << box;
      std::string text = Slurp(files[0]);
      EXPECT_NE(text.find("From: \"Anna Berg\" <anna@post.example>"), std::string::npos) << text;
      EXPECT_NE(text.find("filename=\"MOTE.KGM\""), std::string::npos);
      EXPECT_NE(text.find("filename=\"DEMO.KGM\""), std::string::npos);
      EXPECT_NE(text.find("filename=\"LJUD.WAV\""), std::string::npos);
    }
    // Anna is the sender and must not receive a copy in her new mail.
    EXPECT_TRUE(office.NewMail("anna").empty());
    const char* out = std::getenv("KG_MAIL_OUT");
    if (!out) return;
    namespace fs = std::filesystem;
    // Each back end has its own directory, so one test does not overwrite the files of another.
    fs::path dir = fs::path(out) / name;
    fs::create_directories(dir);
    for (const char* box : {"bo", "cecilia", "david"})
      fs::copy_file(office.NewMail(box)[0], dir / (std::string(box) + ".eml"), fs::copy_options::overwrite_existing);
    std::ofstream j(dir / "expected.json", std::ios::binary);
    j << "{\"from\": " << Json("Anna Berg") << ", \"from_address\": \"anna@post.example\",\n";
    j << " \"to\": [" << Json("Bo \xC5kesson") << ", " << Json("Cecilia Dahl") << "],\n";
    j << " \"to_addresses\": [\"bo@post.example\", \"cecilia@post.example\"],\n";
    j << " \"cc\": [" << Json("David Ek") << "], \"cc_addresses\": [\"david@post.example\"],\n";
    j << " \"subject\": " << Json(o.subject) << ",\n";
    // Each line is expected to end in CR LF, the last one included.
    j << " \"text\": " << Json(o.lines[0] + "\r\n" + o.lines[1] + "\r\n") << ",\n";
    j << " \"attachments\": [";
    for (size_t i = 0; i < o.attachments.size(); ++i) {
      // Read from the session's drive C:, so the delivered attachment is compared with the file it
      // was made from.
      std::string bytes = session.ReadFile(o.attachments[i]);
      j << (i ? ", " : "") << "{\"name\": " << Json(win16::mail::BaseName(o.attachments[i])) << ", \"hex\": \""
        << Hex(bytes) << "\"}";
    }
    j << "]}\n";
  }
};

TEST_F(DeliveryTest, ByTheZubraClientStartedWhenItDoesNotAnswer) {
  PostOffice office = Install(MailSystem::Zubra);
  static WORD reg, sent;
  InApp([&](HWND owner) {
    MailContext* c = nullptr;
    reg = Register(&c, owner);
    Outgoing o = StandardMessage();
    sent = Send(c, o.Build());
    Unregister(&c);
  });
  EXPECT_EQ(reg, 0);
  EXPECT_EQ(sent, 0);
  // The test starts no program itself, so "started" as the first entry shows that the library
  // launched it.
  EXPECT_EQ(Calls("Zubra").front(), "started");
  ExpectDelivered(office, "zubra");
}

TEST_F(DeliveryTest, ByPostrixWin) {
  PostOffice office = Install(MailSystem::Postrix);
  static WORD sent;
  InApp([&](HWND owner) {
    MailContext* c = nullptr;
    Register(&c, owner);
    Outgoing o = StandardMessage();
    sent = Send(c, o.Build());
    Unregister(&c);
  });
  EXPECT_EQ(sent, 0);
  ExpectDelivered(office, "postrix");
}

// Sends without a log-in. The VIM test below uses the same installed system, and the log-in alone
// changes the path of the message.
TEST_F(DeliveryTest, ByPxi) {
  PostOffice office = Install(MailSystem::Pxi);
  static WORD sent;
  InApp([&](HWND owner) {
    MailContext* c = nullptr;
    Register(&c, owner);
    Outgoing o = StandardMessage();
    sent = Send(c, o.Build());
    Unregister(&c);
  });
  EXPECT_EQ(sent, 0);
  ExpectDelivered(office, "pxi");
}

// The record is complete, so the log-in needs no more input. The send then belongs to the open
// session, and the logout must come after it and before Unregister.
TEST_F(DeliveryTest, ByVimAfterALogIn) {
  PostOffice office = Install(MailSystem::Pxi);
  static WORD login, sent, logout;
  InApp([&](HWND owner) {
    MailContext* c = nullptr;
    Register(&c, owner);
    MailLoginRecord r = FullLogin();
    login = Login(c, &r);
    Outgoing o = StandardMessage();
    sent = Send(c, o.Build());
    logout = Logout(c);
    Unregister(&c);
  });
  EXPECT_EQ(login, 0);
  EXPECT_EQ(sent, 0);
  EXPECT_EQ(logout, 0);
  // An empty log for the program proves that the message did not go through it.
  EXPECT_TRUE(Calls("PXI").empty());
  ExpectDelivered(office, "vim");
}

TEST_F(DeliveryTest, ByMapiWithASession) {
  PostOffice office = Install(MailSystem::Mapi);
  static WORD login, sent;
  InApp([&](HWND owner) {
    MailContext* c = nullptr;
    Register(&c, owner);
    MailLoginRecord r = FullLogin();
    login = Login(c, &r);
    Outgoing o = StandardMessage();
    sent = Send(c, o.Build());
    Logout(c);
    Unregister(&c);
  });
  EXPECT_EQ(login, 0);
  EXPECT_EQ(sent, 0);
  ExpectDelivered(office, "mapi");
}

TEST_F(DeliveryTest, ByMapiWithoutASessionThroughItsOwnLogOn) {
  PostOffice office = Install(MailSystem::Mapi);
  static WORD sent;
  // Queued before the host runs, because the dialog opens inside the send and the test has no
  // later chance to answer it. Only the password is typed; the log shows the name Anna Berg all
  // the same.
  win16::user::QueueDialogAnswer([](HWND dialog) {
    SetDlgItemText(dialog, win16::mail::kLogonPassword, win16::mail::InstalledUsers::kPassword);
    win16::user::ClickDlgItem(dialog, IDOK);
  });
  InApp([&](HWND owner) {
    MailContext* c = nullptr;
    Register(&c, owner);
    Outgoing o = StandardMessage();
    sent = Send(c, o.Build());
    Unregister(&c);
  });
  EXPECT_EQ(sent, 0);
  EXPECT_EQ(Calls("MAPI").front(), "MAPILogon name=Anna Berg flags=1 -> 0");
  // The log-off as the last call shows that a session opened for one send is closed again by that
  // send.
  EXPECT_EQ(Calls("MAPI").back(), "MAPILogoff -> 0");
  ExpectDelivered(office, "mapi-logon");
}

}  // namespace

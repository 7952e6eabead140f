// The post office: its directory, passwords, look-ups, the message
// writer and delivery into Maildirs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "message_writer.h"
#include "post_office.h"
#include "session_fixture.h"

using namespace win16::mail;

namespace {

// Binary mode keeps CR LF pairs as they are on disk. The path is a host path, not a DOS one, and a
// file that cannot be opened gives an empty string.
std::string Slurp(const std::string& host) {
  std::ifstream in(host, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each test starts with three users in two books. Anna Berg and Anders Ek share the prefix "An",
// which the ambiguous look-up needs.
class PostOfficeTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    office = PostOffice::Create("C:\\POSTOFF", "post.example");
    office.AddUser("Staff", "Anna Berg", "anna", "hemligt");
    office.AddUser("Staff", "Anders Ek", "anders", "lösen");
    office.AddUser("Guests", "Bo \xC5kesson", "bo", "x");
  }
  // SetUp assigns the real post office before each test body runs.
  PostOffice office{""};
};

TEST_F(PostOfficeTest, TheDirectoryKeepsNoPasswordInTheClear) {
  std::string ini = Slurp(office.HostFolder() + "/POSTOFF.INI");
  EXPECT_EQ(ini.find("hemligt"), std::string::npos);
  // Finding a user name shows that the file was really read, so the missing password above means
  // something.
  EXPECT_NE(ini.find("Anna Berg"), std::string::npos);
  User anna;
  ASSERT_EQ(office.Find("anna berg", &anna), Lookup::Found);
  EXPECT_TRUE(office.CheckPassword(anna, "hemligt"));
  EXPECT_FALSE(office.CheckPassword(anna, "Hemligt"));
  EXPECT_FALSE(office.CheckPassword(anna, ""));
  // The same password gets another salt, so another hash.
  EXPECT_NE(HashPassword("a", "0011"), HashPassword("a", "0012"));
  // The check gets no salt of its own, so the stored hash must carry it.
  EXPECT_TRUE(PasswordMatches("a", HashPassword("a", "0011")));
}

// Look-ups ignore case, also for the ANSI letters \xC5 and \xE5. "Ann" fits one user and is found,
// "An" fits two and is ambiguous. An empty key is Unknown, although it is a prefix of every name.
TEST_F(PostOfficeTest, NamesResolveByNameAddressOrUniquePrefix) {
  struct Case {
    const char* key;
    Lookup result;
    const char* mailbox;
  } cases[] = {
      {"Anna Berg", Lookup::Found, "anna"},   {"ANDERS@post.example", Lookup::Found, "anders"},
      {"bo", Lookup::Found, "bo"},            {"An", Lookup::Ambiguous, ""},
      {"Ann", Lookup::Found, "anna"},         {"Cecilia", Lookup::Unknown, ""},
      {"", Lookup::Unknown, ""},              {"bo \xE5kesson", Lookup::Found, "bo"},
  };
  for (const Case& c : cases) {
    User u;
    EXPECT_EQ(office.Find(c.key, &u), c.result) << c.key;
    // The user is compared only after a hit, as the other results promise nothing about it.
    if (c.result == Lookup::Found) {
      EXPECT_EQ(u.mailbox, c.mailbox) << c.key;
    }
  }
  EXPECT_EQ(office.Books(), (std::vector<std::string>{"Staff", "Guests"}));
  EXPECT_EQ(office.BookEntries("staff").size(), 2u);
}

TEST(MessageWriterTest, AMessageIsWrittenByte_for_byteAsTheRulesSay) {
  Message m;
  m.from = User{"Anna Berg", "anna@post.example", "Staff", "anna"};
  m.to = {User{"Bo \xC5kesson", "bo@post.example", "Guests", "bo"}};
  m.subject = "Film";
  m.text = "Hej\r\n";
  m.attachments = {Attachment{"A.KGM", "abc"}};
  std::string expected =
      "From: \"Anna Berg\" <anna@post.example>\r\n"
      "To: =?UTF-8?B?Qm8gw4VrZXNzb24=?= <bo@post.example>\r\n"
      "Subject: Film\r\n"
      "Date: Sat, 26 Dec 2026 12:00:00 +0000\r\n"
      "Message-ID: <1.x@post.example>\r\n"
      "MIME-Version: 1.0\r\n"
      "Content-Type: multipart/mixed; boundary=\"=_part_1xpostexample\"\r\n"
      "\r\n"
      "This is a message in MIME format.\r\n"
      "--=_part_1xpostexample\r\n"
      "Content-Type: text/plain; charset=utf-8\r\n"
      "Content-Transfer-Encoding: quoted-printable\r\n"
      "\r\n"
      "Hej\r\n"
      "\r\n"
      "--=_part_1xpostexample\r\n"
      "Content-Type: application/octet-stream\r\n"
      "Content-Disposition: attachment; filename=\"A.KGM\"\r\n"
      "Content-Transfer-Encoding: base64\r\n"
      "\r\n"
      "YWJj\r\n"
      "--=_part_1xpostexample--\r\n";
  EXPECT_EQ(ComposeMessage(m, "1.x@post.example", "Sat, 26 Dec 2026 12:00:00 +0000"), expected);
}

// CR and LF each become a blank, so "Hej\r\nBcc" keeps two blanks and stays one header line. A
// quote within a name is escaped with a backslash.
TEST(MessageWriterTest, HeadersCannotBeInjectedAndLongTextIsFolded) {
  EXPECT_EQ(EncodeHeaderText("Hej\r\nBcc: eve@x"), "Hej  Bcc: eve@x");
  User u{"Eve\"\r\nBcc: x", "e@x", "", "e"};
  EXPECT_EQ(FormatAddress(u), "\"Eve\\\"  Bcc: x\" <e@x>");
  // The 200 letters force soft line breaks, and the blank before CR LF must be encoded because
  // trailing blanks can be lost in transport.
  std::string qp = QuotedPrintable(std::string(200, 'a') + " \r\n=\xC3\xA5");
  std::istringstream lines(qp);
  // getline leaves the CR on the line, so 77 is the limit of 76 characters plus that CR.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 77u) << line;
  EXPECT_NE(qp.find("=20\r\n=3D=C3=A5"), std::string::npos);
  // The explicit length keeps the NUL byte in the input; without it the string would end after
  // \xFF.
  EXPECT_EQ(Base64(std::string("\xFF\x00\x01", 3), 0), "/wAB");
  // Two bytes fill only three of the four output characters, hence one padding sign.
  EXPECT_EQ(Base64("ab", 0), "YWI=");
}

// Anders stands in both To and Cc and must still get a single file, while the sender gets none.
TEST_F(PostOfficeTest, DeliveryPutsOneFileInEachRecipientsNewFolder) {
  Message m;
  ASSERT_EQ(office.Find("Anna Berg", &m.from), Lookup::Found);
  User anders, bo;
  office.Find("anders", &anders);
  office.Find("bo", &bo);
  m.to = {anders};
  m.cc = {bo, anders};
  m.subject = "Möte";
  m.text = "Rad\r\n";
  ASSERT_TRUE(office.Deliver(m));
  ASSERT_EQ(office.NewMail("anders").size(), 1u);
  ASSERT_EQ(office.NewMail("bo").size(), 1u);
  EXPECT_TRUE(office.NewMail("anna").empty());
  // A Maildir message is written in tmp and moved to new when complete, so an empty tmp shows that
  // nothing was left half done.
  EXPECT_TRUE(std::filesystem::is_empty(office.HostFolder() + "/mail/anders/tmp"));
  std::string text = Slurp(office.NewMail("bo")[0]);
  EXPECT_NE(text.find("Subject: =?UTF-8?B?"), std::string::npos);
  EXPECT_NE(text.find("Cc: =?UTF-8?B?"), std::string::npos);
  office.Log("TEST", "one");
  EXPECT_EQ(office.CallLog(), (std::vector<std::string>{"TEST: one"}));
}

}  // namespace

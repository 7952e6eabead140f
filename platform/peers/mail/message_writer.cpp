/*
 * Builds the complete text of one mail from a Message, without file access or shared state.
 * ComposeMessage drives the rest: names and subject lose their line breaks and are then written
 * plain or encoded, the body is converted to UTF-8 before QuotedPrintable, and attachments go
 * through Base64. A boundary derived from the message id separates the parts. The id and the date
 * are inserted as given, so the caller must supply them well formed.
 */
#include "message_writer.h"

#include <cctype>
#include <cstdint>

#include "win16/charset.h"

namespace win16::mail {
namespace {

// Tabs and other control characters count as not plain, so they send a value down the encoded
// path. An empty string is plain.
bool IsPlainAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

// Each character is replaced by one blank, so a value cannot end its header line early and the
// length stays the same.
std::string NoLineBreaks(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  return out;
}

// Encoded words of at most 45 input bytes each, never splitting a UTF-8
// character, separated by folding white space.
std::string EncodedWords(const std::string& utf8) {
  std::string out;
  size_t at = 0;
  while (at < utf8.size()) {
    // 45 bytes make 60 base64 digits; with the 12 characters of wrapping that is 72, within the 75
    // allowed for an encoded word. If the next byte is a UTF-8 continuation byte, n shrinks until
    // the cut falls before a whole character: a two-byte character at bytes 44 and 45 gives n =
    // 44.
    size_t n = std::min<size_t>(45, utf8.size() - at);
    while (at + n < utf8.size() && (static_cast<unsigned char>(utf8[at + n]) & 0xC0) == 0x80) --n;
    // Readers drop the white space between neighbouring encoded words, so the fold does not show
    // up in the decoded text.
    if (!out.empty()) out += "\r\n ";
    out += "=?UTF-8?B?" + Base64(utf8.substr(at, n), 0) + "?=";
    at += n;
  }
  return out;
}

// Boundary text that cannot occur in base64 or quoted-printable bodies.
std::string Boundary(const std::string& messageId) {
  // Base64 has no underscore, and in quoted-printable "=" is followed by a hex digit or a line
  // end, so "=_" cannot appear in either.
  std::string b = "=_part_";
  for (char c : messageId)
    if (std::isalnum(static_cast<unsigned char>(c))) b += c;
  return b;
}

}  // namespace

// Three bytes become four digits, with "=" for missing bytes: "Ma" gives "TWE=". A lineLength of 0
// means one unbroken line with no final CR LF, which header words need.
std::string Base64(const std::string& bytes, size_t lineLength) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t column = 0;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 2]);
    char quad[4] = {kDigits[v >> 18], kDigits[(v >> 12) & 63],
                    i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=',
                    i + 2 < bytes.size() ? kDigits[v & 63] : '='};
    if (lineLength && column + 4 > lineLength) {
      out += "\r\n";
      column = 0;
    }
    out.append(quad, 4);
    column += 4;
  }
  // The closing CR LF puts the following boundary at the start of a line. Empty input needs none,
  // as the blank line after the part's headers already does that.
  if (lineLength && !out.empty()) out += "\r\n";
  return out;
}

std::string QuotedPrintable(const std::string& bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  size_t column = 0;
  auto put = [&](const std::string& piece) {
    // Stopping at 75 leaves room for the soft break's "=", for 76 at most. Pieces are placed
    // whole, so an escape such as "=3D" is never split.
    if (column + piece.size() > 75) {
      out += "=\r\n";
      column = 0;
    }
    out += piece;
    column += piece.size();
  };
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    // Only a CR LF pair is a line break; a lone CR or LF falls through and becomes =0D or =0A.
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      // White space before a line break would be lost: encode it.
      if (!out.empty() && (out.back() == ' ' || out.back() == '\t')) {
        char last = out.back();
        out.pop_back();
        --column;
        put(std::string("=") + kHex[last >> 4] + kHex[last & 15]);
      }
      out += "\r\n";
      column = 0;
      ++i;
    } else if ((c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\t') {
      put(std::string(1, static_cast<char>(c)));
    } else {
      put(std::string("=") + kHex[c >> 4] + kHex[c & 15]);
    }
  }
  // ComposeMessage adds CR LF after the text, so a final blank would also stand before a line
  // break.
  if (!out.empty() && (out.back() == ' ' || out.back() == '\t')) {
    char last = out.back();
    out.pop_back();
    --column;
    put(std::string("=") + kHex[last >> 4] + kHex[last & 15]);
  }
  return out;
}

std::string EncodeHeaderText(const std::string& ansi) {
  std::string s = NoLineBreaks(ansi);
  // Plain text containing "=?" is encoded too, since a reader could take it for an encoded word.
  if (IsPlainAscii(s) && s.find("=?") == std::string::npos) return s;
  return EncodedWords(charset::AnsiToUtf8(s));
}

std::string FormatAddress(const User& user) {
  std::string name = NoLineBreaks(user.name);
  std::string address = NoLineBreaks(user.address);
  if (name.empty()) return "<" + address + ">";
  // Encoded words are not recognised inside quotes, so such a name is written without them. A
  // plain name A "B" becomes "A \"B\"" with its inner quotes escaped.
  if (!IsPlainAscii(name) || name.find("=?") != std::string::npos)
    return EncodedWords(charset::AnsiToUtf8(name)) + " <" + address + ">";
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\" <" + address + ">";
}

std::string ComposeMessage(const Message& message, const std::string& messageId,
                           const std::string& date) {
  auto list = [](const std::vector<User>& users) {
    std::string out;
    for (const User& u : users) {
      // The blank after CR LF marks the next line as a continuation of the same header.
      if (!out.empty()) out += ",\r\n ";
      out += FormatAddress(u);
    }
    return out;
  };
  std::string boundary = Boundary(messageId);
  std::string m;
  m += "From: " + FormatAddress(message.from) + "\r\n";
  if (!message.to.empty()) m += "To: " + list(message.to) + "\r\n";
  if (!message.cc.empty()) m += "Cc: " + list(message.cc) + "\r\n";
  m += "Subject: " + EncodeHeaderText(message.subject) + "\r\n";
  m += "Date: " + date + "\r\n";
  m += "Message-ID: <" + messageId + ">\r\n";
  if (message.priority == 2) m += "X-Priority: 1\r\nImportance: high\r\n";
  if (message.priority == 0) m += "X-Priority: 5\r\nImportance: low\r\n";
  if (message.receiptRequested)
    m += "Disposition-Notification-To: " + FormatAddress(message.from) + "\r\n";
  m += "MIME-Version: 1.0\r\n";
  m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  m += "This is a message in MIME format.\r\n";
  m += "--" + boundary + "\r\n";
  m += "Content-Type: text/plain; charset=utf-8\r\n";
  m += "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
  // The CR LF added here belongs to the boundary that follows, so it does not lengthen the text a
  // reader shows.
  m += QuotedPrintable(charset::AnsiToUtf8(message.text)) + "\r\n";
  for (const Attachment& a : message.attachments) {
    std::string name = NoLineBreaks(a.fileName);
    std::string param;
    // Names with quotes, backslashes or non-ASCII characters take the percent form: é.txt becomes
    // utf-8''%C3%A9.txt.
    if (IsPlainAscii(name) && name.find_first_of("\"\\") == std::string::npos) {
      param = "filename=\"" + name + "\"";
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      param = "filename*=utf-8''";
      for (unsigned char c : charset::AnsiToUtf8(name)) {
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_') param += static_cast<char>(c);
        else param += std::string("%") + kHex[c >> 4] + kHex[c & 15];
      }
    }
    m += "--" + boundary + "\r\n";
    m += "Content-Type: application/octet-stream\r\n";
    m += "Content-Disposition: attachment; " + param + "\r\n";
    m += "Content-Transfer-Encoding: base64\r\n\r\n";
    m += Base64(a.bytes);
  }
  m += "--" + boundary + "--\r\n";
  return m;
}

}  // namespace win16::mail

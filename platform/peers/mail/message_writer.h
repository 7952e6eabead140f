// The one writer of delivered messages: RFC 5322 text with MIME parts,
// so any mail reader opens what the stand-ins deliver.
#pragma once

#include <string>

#include "post_office.h"

namespace win16::mail {

// A header value: ASCII as it stands, anything else as UTF-8
// encoded words; CR and LF never survive.
std::string EncodeHeaderText(const std::string& ansi);
// "Name <address>", the name quoted or encoded as needed.
std::string FormatAddress(const User& user);
std::string Base64(const std::string& bytes, size_t lineLength = 76);
std::string QuotedPrintable(const std::string& bytes);

// The whole message: headers, a text part (UTF-8, quoted-printable) and
// one base64 part per attachment. `date` is an RFC 5322 date.
std::string ComposeMessage(const Message& message, const std::string& messageId,
                           const std::string& date);

}  // namespace win16::mail

// The small modal dialogs of the MAPI and PXI stand-ins (templates in
// mailsys.rc, compiled into each of them).
#pragma once

#include <string>
#include <vector>

#include "win16.h"

namespace win16::mail {

enum : int {
  kLogonDialog = 100,
  kLogonName = 101,
  kLogonPassword = 102,
  kAddressDialog = 200,
  kAddressTo = 201,
  kAddressCc = 202,
};

// False when the user cancelled.
bool AskLogon(HINSTANCE module, HWND owner, std::string* name, std::string* password);
bool AskAddresses(HINSTANCE module, HWND owner, std::vector<std::string>* to, std::vector<std::string>* cc);
// Names separated by semicolons or commas, blanks around them dropped.
std::vector<std::string> SplitNames(const std::string& text);

}  // namespace win16::mail

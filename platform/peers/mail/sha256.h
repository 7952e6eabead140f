// SHA-256, for the post office's password hashes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace win16::mail {

std::array<uint8_t, 32> Sha256(const std::string& data);

}  // namespace win16::mail

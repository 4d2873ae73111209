#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace quelvar {

// "what: erro <code> (<the system's text>)", for an error code of the
// Windows API (GetLastError, a registry or HTTP Server API result). Windows
// only.
std::string SystemMessage(const char* what, std::uint32_t code);

inline std::runtime_error SystemError(const char* what, std::uint32_t code) {
  return std::runtime_error(SystemMessage(what, code));
}

}  // namespace quelvar

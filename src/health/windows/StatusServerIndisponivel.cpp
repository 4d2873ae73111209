// The Windows edition has no HTTP library: the page never starts, and the
// main window logs why.
#include "health/StatusServer.h"

namespace quelvar::health {

struct StatusServer::Impl {};

StatusServer::StatusServer(const StatusBoard&) {}

StatusServer::~StatusServer() = default;

bool StatusServer::Start(const std::string&, int) {
  return false;
}

}  // namespace quelvar::health

// The status page of the Windows edition, through the system's HTTP Server
// API (see windows/HttpSysQueue.h).
#include <winsock2.h>
#include <ws2tcpip.h>

#include "health/StatusServer.h"
#include "health/windows/HttpSysQueue.h"
#include "common/SystemError.h"

namespace quelvar::health {
namespace {

// Binds a socket to address:port and lets it go: 0 when the address is not
// one of this machine's (the system would register a URL for any host
// name), else the port, the one the system chose for port 0.
int TryBind(const std::string& address, int port, std::string& failure) {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
    failure = "Winsock indisponível";
    return 0;
  }
  int bound = 0;
  addrinfo hints{};
  hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (getaddrinfo(address.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
    failure = "\"" + address + "\" não é um endereço IP";
  } else {
    const SOCKET probe = socket(found->ai_family, SOCK_STREAM, IPPROTO_TCP);
    if (probe != INVALID_SOCKET) {
      // Exclusive, as the system's own listener would be.
      BOOL yes = TRUE;
      setsockopt(probe, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
                 sizeof yes);
      sockaddr_storage local{};
      int size = sizeof local;
      if (bind(probe, found->ai_addr, static_cast<int>(found->ai_addrlen)) == 0 &&
          getsockname(probe, reinterpret_cast<sockaddr*>(&local), &size) == 0) {
        bound = ntohs(local.ss_family == AF_INET6
                          ? reinterpret_cast<const sockaddr_in6*>(&local)->sin6_port
                          : reinterpret_cast<const sockaddr_in*>(&local)->sin_port);
      } else {
        failure = SystemMessage(("Endereço " + address + ":" + service + " indisponível").c_str(),
                                static_cast<std::uint32_t>(WSAGetLastError()));
      }
      closesocket(probe);
    }
  }
  if (found) freeaddrinfo(found);
  WSACleanup();
  return bound;
}

}  // namespace

struct StatusServer::Impl {
  explicit Impl(const StatusBoard& b) : board(b) {}
  const StatusBoard& board;
  std::unique_ptr<HttpSysQueue> queue;
};

StatusServer::StatusServer(const StatusBoard& board) : impl_(std::make_unique<Impl>(board)) {}

StatusServer::~StatusServer() {
  if (!listener_.joinable()) return;
  impl_->queue->Shutdown();
  listener_.join();
}

bool StatusServer::Start(const std::string& address, int port) {
  failure_.clear();
  if (listener_.joinable() || port < 0 || port > 65535) return false;
  // The address must be this machine's, and the port free of other
  // programs: the system's own listener shares a port only among its users.
  const int chosen = TryBind(address, port, failure_);
  if (chosen <= 0) return false;
  try {
    impl_->queue = std::make_unique<HttpSysQueue>(PageUrl(address, chosen));
  } catch (const std::exception& e) {
    failure_ = e.what();
    return false;
  }
  port_ = chosen;
  listener_ = std::thread([impl = impl_.get()] { ServePages(*impl->queue, impl->board); });
  return true;
}

}  // namespace quelvar::health

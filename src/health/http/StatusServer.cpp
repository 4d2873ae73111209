#include "health/StatusServer.h"

#include <httplib.h>

#include <atomic>
#include <chrono>

#include "health/StatusPage.h"
#include "health/http/BoundedServer.h"

namespace quelvar::health {

namespace {

// The page's own answer; the library answers HEAD from the GET handler.
void Answer(const StatusBoard& board, const httplib::Request& request,
            httplib::Response& response) {
  const PageResponse page =
      AnswerPage(board, "GET", request.path, std::chrono::system_clock::now());
  response.status = page.status;
  for (const auto& [name, value] : page.headers) response.set_header(name, value);
  response.set_content(page.body, page.content_type);
}

}  // namespace

struct StatusServer::Impl {
  BoundedServer server;
  std::atomic<bool> finished{false};
};

StatusServer::StatusServer(const StatusBoard& board) : impl_(std::make_unique<Impl>()) {
  // A page for a few administrators and a scraper: its threads and
  // connections are bounded (see BoundedServer) and keep off what the pass uses.
  httplib::Server& server = impl_->server;
  // The library's default adds SO_REUSEPORT, which would let a second
  // instance share the port silently; a port in use must fail instead.
  server.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
  });
  const StatusBoard* source = &board;
  for (const char* path : {"/", "/status.json", "/metrics"}) {
    server.Get(path, [source](const httplib::Request& request, httplib::Response& response) {
      Answer(*source, request, response);
    });
  }
}

StatusServer::~StatusServer() {
  if (!listener_.joinable()) return;
  // stop() only reaches a server that is already listening: wait for that,
  // unless listening ended on its own.
  while (!impl_->finished) {
    if (impl_->server.is_running()) {
      impl_->server.stop();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  listener_.join();
}

bool StatusServer::Start(const std::string& address, int port) {
  httplib::Server& server = impl_->server;
  if (port == 0) {
    port_ = server.bind_to_any_port(address);
    if (port_ <= 0) {
      port_ = 0;
      return false;
    }
  } else {
    if (!server.bind_to_port(address, port)) return false;
    port_ = port;
  }
  listener_ = std::thread([impl = impl_.get()] {
    impl->server.listen_after_bind();
    impl->finished = true;
  });
  return true;
}

}  // namespace quelvar::health

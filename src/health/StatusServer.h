#pragma once

#include <memory>
#include <string>
#include <thread>

#include "health/StatusBoard.h"

namespace quelvar::health {

// The read-only status page over HTTP: `/` (HTML), `/status.json` and
// `/metrics`, each rendered from the board's latest snapshot (StatusPage.h).
// Only GET and HEAD are answered. However many clients connect, and however
// slowly they send, the page holds a fixed number of threads and
// connections: on Linux its own bounded server (see http/BoundedServer.h),
// on Windows the system's HTTP Server API, which reads the requests itself
// and hands them to one thread of the page (windows/HttpSysQueue.h).
//
// Thread contract: constructed, started and destroyed on one thread (the
// main window's); requests are served on threads of its own, which only read
// the board.
class StatusServer {
 public:
  // REQUIRES: board outlives the server.
  explicit StatusServer(const StatusBoard& board);
  // Stops serving and joins its threads.
  ~StatusServer();
  StatusServer(const StatusServer&) = delete;
  StatusServer& operator=(const StatusServer&) = delete;

  // Binds address:port (port 0: any free port) and starts serving. Returns
  // false, with nothing running, when the address is not one of this
  // machine's or the port cannot be had (in use; on Windows also a URL this
  // account may not register); Failure() then says why when the system did.
  bool Start(const std::string& address, int port);
  // The port bound by Start; 0 before.
  int Port() const { return port_; }
  // Why the last Start failed, in the system's words; empty when it did not
  // fail or the system said nothing.
  const std::string& Failure() const { return failure_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::thread listener_;
  int port_ = 0;
  std::string failure_;
};

}  // namespace quelvar::health

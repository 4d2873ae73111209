#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>

namespace quelvar::health {

// An HTTP server whose use of threads and descriptors has a fixed ceiling,
// so that no client, idle or slow, can take from the process what its other
// work needs (a pass that runs out of descriptors cannot open its database).
//
// - A fixed pool of `kWorkers` threads serves connections; at most
//   `kWaiting` more wait for a worker. A connection beyond that is answered
//   503 and closed at once: the server never holds more than
//   kWorkers + kWaiting + 1 connections.
// - A request, head and body, must arrive whole within `kRequestTime` of its
//   first byte being awaited, however slowly its bytes trickle in.
// - A kept-alive connection waits `kIdleTime` for its next request, and only
//   `kIdleTimeWhenBusy` while another connection waits for a worker: idle
//   connections give way to ones with a request.
// - A response must be written within `kWriteTime`.
//
// Thread contract: configured and started like httplib::Server; connections
// are served on the pool's threads, which only call the handlers.
class BoundedServer : public httplib::Server {
 public:
  static constexpr int kWorkers = 4;
  static constexpr int kWaiting = 12;
  static constexpr int kRequestsPerConnection = 20;
  static constexpr std::chrono::milliseconds kRequestTime{2000};
  static constexpr std::chrono::milliseconds kIdleTime{2000};
  static constexpr std::chrono::milliseconds kIdleTimeWhenBusy{100};
  static constexpr std::chrono::milliseconds kWriteTime{5000};

  BoundedServer();

 private:
  bool process_and_close_socket(socket_t sock) override;
  // Waits for the next request's first byte: false when the connection
  // closed, stayed idle too long, or the server stops.
  bool AwaitRequest(socket_t sock) const;
  bool Stopping() const { return svr_sock_ == INVALID_SOCKET; }

  // Connections accepted and not yet taken by a worker.
  std::atomic<int> waiting_{0};
};

}  // namespace quelvar::health

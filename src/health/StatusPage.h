#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "health/StatusBoard.h"

namespace quelvar::health {

// What the status page answers, whichever HTTP server carries it (the
// bounded server on Linux, the system's HTTP Server API on Windows): `/`
// (HTML), `/status.json` and `/metrics`, each rendered from the board as it
// stands at the request. Only GET and HEAD are answered.

struct PageResponse {
  int status = 200;
  std::string reason;  // "OK", "Not Found", "Method Not Allowed"
  std::string content_type;
  // Besides Content-Type and Content-Length.
  std::vector<std::pair<std::string, std::string>> headers;
  // Empty for HEAD, which still names the GET's content type.
  std::string body;
};

// The answer to `method` on `target` (the path, with or without a query,
// which is ignored), rendered from the board's latest snapshot as of `now`:
// a clock the passes stopped reaching shows as failing although no pass has
// published since.
PageResponse AnswerPage(const StatusBoard& board, std::string_view method, std::string_view target,
                        std::chrono::system_clock::time_point now);

// One request as a server's queue hands it over: `id` is the queue's own.
struct PageRequest {
  std::uint64_t id = 0;
  std::string method;
  std::string target;
};

// A queue of HTTP requests that a server has already read whole, and where
// their answers go. The Windows page's is the HTTP Server API's request
// queue (health/windows/HttpSysQueue.h); tests use a fake.
class PageRequests {
 public:
  virtual ~PageRequests() = default;
  // The next request; nothing once the queue is shut down, which ends
  // ServePages.
  virtual std::optional<PageRequest> Next() = 0;
  // Sends `response` to `request`; false when the client is gone, which ends
  // nothing but that exchange.
  virtual bool Answer(const PageRequest& request, const PageResponse& response) = 0;
};

// Answers the requests of `requests` from `board`, one at a time, until the
// queue is shut down.
void ServePages(PageRequests& requests, const StatusBoard& board);

}  // namespace quelvar::health

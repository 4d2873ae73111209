/*
 * Turns one page request into a response. The method is checked first. Then the path, with any
 * query cut off, picks the HTML, JSON or metrics rendering, each built from the board's current
 * snapshot with overdue clocks marked as of `now`. ServePages takes requests from the queue and
 * answers each in turn until Next returns nothing.
 */
#include "health/StatusPage.h"

#include "health/StatusRender.h"

namespace quelvar::health {

PageResponse AnswerPage(const StatusBoard& board, std::string_view method, std::string_view target,
                        std::chrono::system_clock::time_point now) {
  // With no '?', find gives npos and substr keeps the whole target, so "/metrics?x=1" and
  // "/metrics" both route to "/metrics".
  const std::string_view path = target.substr(0, target.find('?'));
  PageResponse response;
  const bool head = method == "HEAD";
  if (method != "GET" && !head) {
    // Nothing can be changed through the page.
    response.status = 405;
    response.reason = "Method Not Allowed";
    response.content_type = "text/plain; charset=utf-8";
    response.headers = {{"Allow", "GET, HEAD"}};
    response.body = "Method Not Allowed\n";
    return response;
  }
  response.reason = "OK";
  // Deferred so that 405, 404 and HEAD answers never read the board or render; only the GET
  // branches call it.
  const auto snapshot = [&] { return WithOverdue(*board.Current(), now); };
  if (path == "/") {
    response.content_type = "text/html; charset=utf-8";
    response.headers = {
        {"Cache-Control", "no-store"},
        {"X-Content-Type-Options", "nosniff"},
        {"Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'"},
    };
    if (!head) response.body = RenderHtml(snapshot());
  } else if (path == "/status.json") {
    response.content_type = "application/json; charset=utf-8";
    response.headers = {{"Cache-Control", "no-store"}};
    if (!head) response.body = RenderJson(snapshot());
  } else if (path == "/metrics") {
    response.content_type = "text/plain; version=0.0.4; charset=utf-8";
    if (!head) response.body = RenderMetrics(snapshot());
  } else {
    // HEAD on an unknown path gets the same 404 status and content type, with an empty body.
    response.status = 404;
    response.reason = "Not Found";
    response.content_type = "text/plain; charset=utf-8";
    if (!head) response.body = "Not Found\n";
  }
  return response;
}

void ServePages(PageRequests& requests, const StatusBoard& board) {
  while (const std::optional<PageRequest> request = requests.Next()) {
    // A client that left before its answer is no reason to stop serving.
    requests.Answer(*request, AnswerPage(board, request->method, request->target,
                                         std::chrono::system_clock::now()));
  }
}

}  // namespace quelvar::health

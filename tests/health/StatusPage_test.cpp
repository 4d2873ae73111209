// What the status page answers, whichever server carries it, and the request
// loop of the Windows page driven by a fake queue.
#include "health/StatusPage.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "health/StatusFixture.h"

namespace quelvar::health {
namespace {

// Returns the value of the first header whose name matches exactly, or "" when none does, so an
// absent header compares as empty.
std::string Header(const PageResponse& response, const std::string& name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return value;
  }
  return "";
}

TEST(StatusPageTest, RoutesMethodsAndPaths) {
  StatusBoard board;
  board.Publish(OneClock(u"Recepção", 0));
  struct Case {
    const char* method;
    const char* target;
    int status;
    const char* content_type;
    bool body;
  };
  // Paths are matched whole: a query string on /status.json still matches, while "/status.jsonx",
  // "/../SISTEMA.INI" and an empty target get 404. HEAD gets the GET content type with no body.
  // Any method other than GET or HEAD gets 405.
  const Case cases[] = {
      {"GET", "/", 200, "text/html; charset=utf-8", true},
      {"GET", "/status.json", 200, "application/json; charset=utf-8", true},
      {"GET", "/status.json?atualiza=1", 200, "application/json; charset=utf-8", true},
      {"GET", "/metrics", 200, "text/plain; version=0.0.4; charset=utf-8", true},
      {"HEAD", "/metrics", 200, "text/plain; version=0.0.4; charset=utf-8", false},
      {"HEAD", "/", 200, "text/html; charset=utf-8", false},
      {"GET", "/../SISTEMA.INI", 404, "text/plain; charset=utf-8", true},
      {"GET", "/status.jsonx", 404, "text/plain; charset=utf-8", true},
      {"GET", "", 404, "text/plain; charset=utf-8", true},
      {"POST", "/status.json", 405, "text/plain; charset=utf-8", true},
      {"OTHER", "/", 405, "text/plain; charset=utf-8", true},
  };
  for (const Case& c : cases) {
    const PageResponse response =
        AnswerPage(board, c.method, c.target, std::chrono::system_clock::now());
    const std::string label = std::string(c.method) + " " + c.target;
    EXPECT_EQ(response.status, c.status) << label;
    EXPECT_EQ(response.content_type, c.content_type) << label;
    EXPECT_EQ(!response.body.empty(), c.body) << label;
    // Every answer, errors included, carries a non-empty reason phrase.
    EXPECT_FALSE(response.reason.empty()) << label;
    // Only a 405 names the allowed methods; every other answer has no Allow header.
    EXPECT_EQ(Header(response, "Allow"), c.status == 405 ? "GET, HEAD" : "") << label;
  }
}

TEST(StatusPageTest, RendersTheLatestSnapshotEscapedAndUncached) {
  StatusBoard board;
  board.Publish(OneClock(u"<script>alert(1)</script>", 0));
  const auto now = std::chrono::system_clock::now();
  const PageResponse html = AnswerPage(board, "GET", "/", now);
  EXPECT_NE(html.body.find("&lt;script&gt;"), std::string::npos);
  EXPECT_EQ(html.body.find("<script"), std::string::npos);
  EXPECT_EQ(Header(html, "Cache-Control"), "no-store");
  EXPECT_EQ(Header(html, "X-Content-Type-Options"), "nosniff");
  // Only the default-src 'none' part of the policy is pinned, so other directives can change
  // freely.
  EXPECT_NE(Header(html, "Content-Security-Policy").find("default-src 'none'"), std::string::npos);

  // Four failures in a row is past OneClock's threshold of three, so the JSON must show the state
  // "falhando".
  board.Publish(OneClock(u"Recepção", 4));
  const PageResponse json = AnswerPage(board, "GET", "/status.json", now);
  EXPECT_NE(json.body.find("\"falhando\""), std::string::npos) << json.body;
  EXPECT_EQ(Header(json, "Cache-Control"), "no-store");
}

// A queue that hands out its requests, calling `before` ahead of each, and
// keeps what was answered.
class FakeQueue : public PageRequests {
 public:
  // Requests not yet handed out, front first. When it is empty, Next returns nullopt, which ends
  // ServePages.
  std::deque<PageRequest> pending;
  std::function<void(const PageRequest&)> before = [](const PageRequest&) {};
  // Every Answer call is kept, refused ones too, so the test sees that a refused answer was still
  // built and sent.
  std::vector<std::pair<PageRequest, PageResponse>> answered;
  std::uint64_t refuse_id = 0;  // Answer fails for this one, as for a client gone

  // Calls the hook after taking the request off and before returning it. A hook that publishes
  // therefore lands before ServePages builds the answer to that same request.
  std::optional<PageRequest> Next() override {
    if (pending.empty()) return std::nullopt;
    PageRequest next = pending.front();
    pending.pop_front();
    before(next);
    return next;
  }
  bool Answer(const PageRequest& request, const PageResponse& response) override {
    answered.emplace_back(request, response);
    // Returning false stands for a client that has gone away. The loop must still go on to the
    // requests after it.
    return request.id != refuse_id;
  }
};

TEST(StatusPageTest, LoopAnswersEachRequestOnceInOrderUntilTheQueueShutsDown) {
  StatusBoard board;
  board.Publish(OneClock(u"Recepção", 0));
  FakeQueue queue;
  queue.pending = {{7, "GET", "/status.json"},
                   {8, "HEAD", "/"},
                   {9, "GET", "/status.json"},
                   {10, "DELETE", "/metrics"},
                   {11, "GET", "/nada"}};
  // Request 8's answer is refused, yet 9, 10 and 11 must still be answered, five answers in all.
  queue.refuse_id = 8;
  // The pass publishes between two requests: the next answer shows it.
  queue.before = [&board](const PageRequest& request) {
    // Five failures are published just before request 9 is handed out. Answer 9 must show
    // "falhando" and answer 7 must not.
    if (request.id == 9) board.Publish(OneClock(u"Recepção", 5));
  };
  ServePages(queue, board);

  ASSERT_EQ(queue.answered.size(), 5u);
  const std::uint64_t ids[] = {7, 8, 9, 10, 11};
  // DELETE gets 405, the unknown path /nada gets 404, and HEAD gets 200.
  const int statuses[] = {200, 200, 200, 405, 404};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(queue.answered[i].first.id, ids[i]);
    EXPECT_EQ(queue.answered[i].second.status, statuses[i]) << ids[i];
  }
  EXPECT_EQ(queue.answered[0].second.body.find("\"falhando\""), std::string::npos);
  EXPECT_NE(queue.answered[2].second.body.find("\"falhando\""), std::string::npos);
  // The HEAD answer was built with no body, even though the queue refused it.
  EXPECT_TRUE(queue.answered[1].second.body.empty());
}

}  // namespace
}  // namespace quelvar::health

// The status page served on a real socket, read with an HTTP client.
#include "health/StatusServer.h"

#include <gtest/gtest.h>
// The Windows edition has no HTTP library, hence no page to test.
#ifndef _WIN32
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "health/StatusFixture.h"
#include "health/http/BoundedServer.h"

namespace quelvar::health {
namespace {

TEST(StatusServerTest, ServesTheLatestSnapshotReadOnly) {
  StatusBoard board;
  board.Publish(OneClock(u"<script>alert(1)</script>", 0));
  StatusServer server(board);
  ASSERT_TRUE(server.Start("127.0.0.1", 0));
  ASSERT_GT(server.Port(), 0);

  httplib::Client client("127.0.0.1", server.Port());
  auto page = client.Get("/");
  ASSERT_TRUE(page) << httplib::to_string(page.error());
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(page->body.find("&lt;script&gt;"), std::string::npos);
  EXPECT_EQ(page->body.find("<script"), std::string::npos);

  auto metrics = client.Get("/metrics");
  ASSERT_TRUE(metrics);
  EXPECT_EQ(metrics->get_header_value("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");

  board.Publish(OneClock(u"Recepção", 4));
  auto json = client.Get("/status.json");
  ASSERT_TRUE(json);
  const auto parsed = nlohmann::json::parse(json->body);
  EXPECT_EQ(parsed["relogios"][0]["estado"], "falhando");

  // Nothing to change through the page.
  auto post = client.Post("/status.json", "{}", "application/json");
  ASSERT_TRUE(post);
  EXPECT_GE(post->status, 400);
  auto other = client.Get("/../SISTEMA.INI");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 404);
}

TEST(StatusServerTest, PortInUseIsReportedAndStopsCleanly) {
  StatusBoard board;
  StatusServer first(board);
  ASSERT_TRUE(first.Start("127.0.0.1", 0));
  StatusServer second(board);
  EXPECT_FALSE(second.Start("127.0.0.1", first.Port()));
  EXPECT_EQ(second.Port(), 0);
  // A server destroyed at once after starting must not hang.
  StatusServer brief(board);
  ASSERT_TRUE(brief.Start("127.0.0.1", 0));
}

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A client connection that sends what it is told and nothing more.
class RawClient {
 public:
  explicit RawClient(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawClient() { close(fd_); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool Connected() const { return connected_; }
  void Send(const std::string& bytes) { send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  // Whether the server has closed its end (or answered before closing).
  bool ClosedByServer() {
    char byte;
    const ssize_t n = recv(fd_, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) || n > 0;
  }

 private:
  int fd_;
  bool connected_ = false;
};

std::chrono::duration<double> TimeToAnswer(int port) {
  const auto start = Clock::now();
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(5, 0);
  auto answer = client.Get("/status.json");
  EXPECT_TRUE(answer) << httplib::to_string(answer.error());
  if (answer) {
    EXPECT_EQ(answer->status, 200);
  }
  return Clock::now() - start;
}

// A page whose bounds are put to the test by many raw clients.
class StatusServerBounds : public ::testing::Test {
 protected:
  void SetUp() override {
    board_.Publish(OneClock(u"Recepção", 0));
    ASSERT_TRUE(server_.Start("127.0.0.1", 0));
  }

  // `count` clients, each having sent `first` (nothing: an idle one).
  std::vector<std::unique_ptr<RawClient>> Connect(int count, const std::string& first) {
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < count; ++i) {
      clients.push_back(std::make_unique<RawClient>(server_.Port()));
      EXPECT_TRUE(clients.back()->Connected());
      if (!first.empty()) clients.back()->Send(first);
    }
    return clients;
  }

  StatusBoard board_;
  StatusServer server_{board_};
};

// Idle connections beyond the bound are closed at once, the ones let in give
// way to a client with a request, and the page answers that client quickly.
TEST_F(StatusServerBounds, IdleConnectionsAreBoundedAndGiveWay) {
  auto idle = Connect(200, "");
  std::this_thread::sleep_for(300ms);
  int kept = 0;
  for (auto& client : idle) kept += client->ClosedByServer() ? 0 : 1;
  EXPECT_LE(kept, BoundedServer::kWorkers + BoundedServer::kWaiting)
      << "connections the server still holds";

  for (int i = 0; i < 3; ++i) EXPECT_LT(TimeToAnswer(server_.Port()).count(), 1.0);
}

// A client that sends its request a byte at a time holds a worker for the
// request time at most; meanwhile the others are served.
TEST_F(StatusServerBounds, ASlowRequestIsCutAtTheRequestTime) {
  auto slow = Connect(BoundedServer::kWorkers + 2, "GET / HTTP/1.1\r\n");
  const auto start = Clock::now();
  EXPECT_LT(TimeToAnswer(server_.Port()).count(), 4.0);
  bool all_closed = false;
  while (!all_closed && Clock::now() - start < 10s) {
    for (auto& client : slow) client->Send("X");
    std::this_thread::sleep_for(200ms);
    all_closed = true;
    for (auto& client : slow) all_closed = all_closed && client->ClosedByServer();
  }
  EXPECT_TRUE(all_closed) << "a slow request still held after 10 s";
  EXPECT_LT(Clock::now() - start, BoundedServer::kRequestTime * 3);
}

}  // namespace
}  // namespace quelvar::health
#endif

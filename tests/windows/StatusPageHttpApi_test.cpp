// The status page through the system's HTTP Server API (Wine's http.sys),
// read by a plain socket client in this Wine process. (The health suite
// needs SQLite, which the Windows edition lacks, so these cases live here;
// a client on the Linux side is page_from_linux_test.sh's.)
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <string>

#include "health/StatusFixture.h"
#include "health/StatusServer.h"
#include "health/windows/HttpSysQueue.h"

namespace quelvar::health {
namespace {

struct Reply {
  int status = 0;
  std::string head;  // status line and headers
  std::string body;
};

// One request on a connection of its own, read up to the end its
// Content-Length gives (Wine's http.sys keeps the connection open after a
// "Connection: close" answer, where Windows closes it).
Reply Fetch(int port, const std::string& method, const std::string& path,
            const std::string& host = "127.0.0.1", DWORD limit_ms = 10000) {
  WSADATA data;
  EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  Reply reply;
  const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit_ms), sizeof limit_ms);
  if (connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    const std::string request = method + " " + path + " HTTP/1.1\r\nHost: " + host + ":" +
                                std::to_string(port) + "\r\nConnection: close\r\n" +
                                (method == "POST" ? "Content-Length: 2\r\n\r\n{}" : "\r\n");
    send(s, request.data(), static_cast<int>(request.size()), 0);
    std::string all;
    char buffer[4096];
    size_t end = std::string::npos;
    size_t length = 0;
    for (;;) {
      if (end == std::string::npos && (end = all.find("\r\n\r\n")) != std::string::npos) {
        reply.head = all.substr(0, end);
        const size_t field = reply.head.find("Content-Length: ");
        if (field != std::string::npos) length = std::stoul(reply.head.substr(field + 16));
        if (method == "HEAD") length = 0;
      }
      if (end != std::string::npos && all.size() >= end + 4 + length) break;
      const int got = recv(s, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      all.append(buffer, got);
    }
    if (end != std::string::npos) reply.body = all.substr(end + 4);
    if (all.rfind("HTTP/1.1 ", 0) == 0) reply.status = std::atoi(all.c_str() + 9);
  }
  closesocket(s);
  WSACleanup();
  return reply;
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(StatusPageHttpApiTest, ServesTheLatestSnapshotReadOnly) {
  StatusBoard board;
  board.Publish(OneClock(u"<script>alert(1)</script>", 0));
  StatusServer server(board);
  ASSERT_TRUE(server.Start("127.0.0.1", 0)) << server.Failure();
  ASSERT_GT(server.Port(), 0);

  const Reply page = Fetch(server.Port(), "GET", "/");
  EXPECT_EQ(page.status, 200) << page.head;
  EXPECT_TRUE(Has(page.head, "Content-Type: text/html; charset=utf-8")) << page.head;
  EXPECT_TRUE(Has(page.head, "Cache-Control: no-store")) << page.head;
  EXPECT_TRUE(Has(page.head, "X-Content-Type-Options: nosniff")) << page.head;
  EXPECT_TRUE(Has(page.body, "&lt;script&gt;"));
  EXPECT_FALSE(Has(page.body, "<script"));

  const Reply metrics = Fetch(server.Port(), "GET", "/metrics");
  EXPECT_EQ(metrics.status, 200);
  EXPECT_TRUE(Has(metrics.head, "Content-Type: text/plain; version=0.0.4; charset=utf-8"));

  board.Publish(OneClock(u"Recepção", 4));
  const Reply json = Fetch(server.Port(), "GET", "/status.json?x=1");
  EXPECT_EQ(json.status, 200);
  EXPECT_TRUE(Has(json.body, "\"falhando\"")) << json.body;
  EXPECT_TRUE(Has(json.body, "Recep\xc3\xa7\xc3\xa3o")) << json.body;

  const Reply head = Fetch(server.Port(), "HEAD", "/status.json");
  EXPECT_EQ(head.status, 200);
  EXPECT_TRUE(head.body.empty());

  // Nothing to change through the page, nothing else to read.
  const Reply post = Fetch(server.Port(), "POST", "/status.json");
  EXPECT_EQ(post.status, 405);
  EXPECT_TRUE(Has(post.head, "Allow: GET, HEAD")) << post.head;
  EXPECT_EQ(Fetch(server.Port(), "GET", "/../SISTEMA.INI").status, 404);
  // A loopback page serves no request naming another host: Windows answers
  // 400, Wine's http.sys leaves it unanswered. The page goes on serving.
  EXPECT_NE(Fetch(server.Port(), "GET", "/", "localhost", 2000).status, 200);
  EXPECT_EQ(Fetch(server.Port(), "GET", "/metrics").status, 200);
}

TEST(StatusPageHttpApiTest, APortTakenOrAForeignAddressIsRefusedAndStopsCleanly) {
  StatusBoard board;
  StatusServer first(board);
  ASSERT_TRUE(first.Start("127.0.0.1", 0)) << first.Failure();
  StatusServer second(board);
  EXPECT_FALSE(second.Start("127.0.0.1", first.Port()));
  EXPECT_EQ(second.Port(), 0);
  EXPECT_FALSE(second.Failure().empty());
  // Not an address of this machine (TEST-NET-1), and not an address at all.
  StatusServer foreign(board);
  EXPECT_FALSE(foreign.Start("192.0.2.1", 0));
  EXPECT_FALSE(foreign.Start("servidor", 0));
  // A server destroyed at once after starting must not hang.
  StatusServer brief(board);
  ASSERT_TRUE(brief.Start("127.0.0.1", 0)) << brief.Failure();
}

TEST(StatusPageHttpApiTest, UrlForEachAddress) {
  const struct {
    const char* address;
    const char16_t* url;
  } cases[] = {
      {"127.0.0.1", u"http://127.0.0.1:8080/"}, {"", u"http://127.0.0.1:8080/"},
      {"0.0.0.0", u"http://+:8080/"},           {"192.168.0.10", u"http://192.168.0.10:8080/"},
      {"::1", u"http://[::1]:8080/"},
  };
  for (const auto& c : cases) EXPECT_EQ(PageUrl(c.address, 8080), c.url) << c.address;
}

}  // namespace
}  // namespace quelvar::health

// The status page served on a real socket, read with an HTTP client.
#include "health/StatusServer.h"

#include <gtest/gtest.h>
// The Windows edition has no HTTP library, hence no page to test.
#ifndef _WIN32
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace quelvar::health {
namespace {

StatusSnapshot OneClock(std::u16string descricao, std::int32_t falhas) {
  StatusSnapshot s;
  ClockStatus r;
  r.saude.idrep = u"00014003750012345";
  r.saude.descricao = std::move(descricao);
  r.saude.falhas_seguidas = falhas;
  r.registrado = true;
  r.estado = StateOf(r.saude, true, 3);
  s.relogios.push_back(r);
  return s;
}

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

}  // namespace
}  // namespace quelvar::health
#endif

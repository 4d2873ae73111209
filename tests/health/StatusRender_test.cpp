/*
 * Tests the three renderings of a StatusSnapshot: the HTML page, the JSON and the metrics text. A
 * hostile snapshot of three clocks drives most checks: one ok, one failing, one unregistered, with
 * markup, quotes, backslashes and line breaks in their texts. The page must escape each of these,
 * the JSON must keep them whole, and the metrics must escape them as label values. Later cases add
 * pass progress, address, failing-since, live record counts and the overdue rule. Under that rule,
 * WithOverdue makes failing any registered clock whose last attempt is older than
 * limite_tentativa_s.
 */
#include "health/StatusRender.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>
#include <set>
#include <sstream>

#include "common/LocalTime.h"
#include "common/Utf.h"
#include "health/HealthStore.h"

namespace quelvar::health {
namespace {

// Every clock gets the same fixed figures: last success 07:10:01, 42 records today, NSR 300 and
// 1234 ms per turn. registrado is false only for kSemRegistro.
ClockStatus Clock(std::u16string idrep, std::u16string descricao, ClockState estado,
                  std::int32_t falhas = 0) {
  ClockStatus r;
  r.saude.idrep = std::move(idrep);
  r.saude.descricao = std::move(descricao);
  r.saude.falhas_seguidas = falhas;
  r.saude.ultimo_sucesso = u"2026-11-02 07:10:01";
  r.saude.registros_hoje = 42;
  r.saude.maior_nsr = 300;
  r.saude.duracao_ms = 1234;
  r.registrado = estado != ClockState::kSemRegistro;
  r.estado = estado;
  return r;
}

// Texts as a hostile registry or clock could make them.
StatusSnapshot Hostile() {
  StatusSnapshot s;
  s.gerado_em = u"2026-11-02 07:15:00";
  s.relogios.push_back(Clock(u"00014003750012345", u"<script>alert(1)</script>", ClockState::kOk));
  // The idrep is hostile too, so it must be escaped inside an HTML attribute. The description's
  // backslash, quotes and newline exercise label escaping in the metrics.
  auto failing = Clock(u"\"><img src=x onerror=alert(2)>", u"Galpão \\ \"norte\"\nfundos",
                       ClockState::kFalhando, 3);
  failing.saude.ultima_falha = u"Falha ao coletar: <b>Timeout</b> & 'outro'";
  s.relogios.push_back(failing);
  s.relogios.push_back(Clock(u"00014003750012348", u"Escritório", ClockState::kSemRegistro));
  return s;
}

TEST(StatusRenderTest, HtmlEscapesEveryOutsideText) {
  const std::string html = RenderHtml(Hostile());
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("<img"), std::string::npos);
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  // The idrep lands in a data-idrep attribute. There the double quote must become &quot;, or it
  // would close the attribute early.
  EXPECT_NE(html.find("data-idrep=\"&quot;&gt;&lt;img src=x onerror=alert(2)&gt;\""),
            std::string::npos);
  // The ampersand and single quotes of the failure text come out as &amp; and &#39;.
  EXPECT_NE(html.find("&lt;b&gt;Timeout&lt;/b&gt; &amp; &#39;outro&#39;"), std::string::npos);
}

TEST(StatusRenderTest, HtmlRowPerClockWithItsState) {
  // The second argument is the refresh interval in seconds, written into a meta refresh tag.
  const std::string html = RenderHtml(Hostile(), 7);
  EXPECT_NE(html.find("<meta http-equiv=\"refresh\" content=\"7\">"), std::string::npos);
  // Captures each row's state class in page order, one row per clock. This checks both the row
  // order and that kSemRegistro is named "sem-registro".
  const std::regex row("<tr class=\"estado-([a-z-]+)\"");
  std::vector<std::string> states;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), row); it != std::sregex_iterator();
       ++it) {
    states.push_back((*it)[1]);
  }
  EXPECT_EQ(states, (std::vector<std::string>{"ok", "falhando", "sem-registro"}));
  EXPECT_NE(html.find("3 relógio(s), 1 Em dia, 1 Falhando, 1 Sem registro"), std::string::npos);
}

TEST(StatusRenderTest, HtmlShowsThePassInProgress) {
  StatusSnapshot s = Hostile();
  // With ultima_passagem_fim still empty, the page says that no pass has ended since the start.
  EXPECT_NE(RenderHtml(s).find("Nenhuma passagem desde o início."), std::string::npos);
  s.ultima_passagem_fim = u"2026-11-02 07:14:00";
  s.ultima_passagem_ms = 65000;
  // The 65000 ms of the last pass are shown as 65 s.
  EXPECT_NE(RenderHtml(s).find("Última passagem terminada em 2026-11-02 07:14:00, em 65 s."),
            std::string::npos);
  // Marks a pass in progress since 07:20:00, whose numbers 3 and 1 show as "1 de 3".
  s.passagem = {true, u"2026-11-02 07:20:00", 3, 1};
  s.relogios[1].etapa = TurnStage::kAtendendo;
  const std::string html = RenderHtml(s);
  EXPECT_NE(html.find("Passagem em andamento desde 2026-11-02 07:20:00: 1 de 3"),
            std::string::npos);
  // A clock in kAtendendo shows its live count, 0 here since nothing was counted.
  EXPECT_NE(html.find("<td class=\"etapa\">Em atendimento: 0 registro(s)</td>"), std::string::npos);
}

TEST(StatusRenderTest, HtmlShowsAddressFailingSinceAndNextPass) {
  StatusSnapshot s = Hostile();
  s.relogios[0].ip = u"192.168.0.10";
  s.relogios[0].porta = 3000;
  // The ok clock's old inicio_falhas must not appear; only the failing clock's date is shown.
  s.relogios[0].saude.inicio_falhas = u"2026-11-01 07:00:00";  // an old run, now over
  s.relogios[1].saude.inicio_falhas = u"2026-11-02 06:00:00";
  s.ultima_passagem_fim = u"2026-11-02 07:14:00";
  s.proxima_passagem = u"2026-11-02 07:24:00";
  const std::string html = RenderHtml(s);
  EXPECT_NE(html.find("<td class=\"endereco\">192.168.0.10:3000</td>"), std::string::npos);
  // The date part of the time sits in its own span, apart from the hour.
  EXPECT_NE(html.find("<td class=\"desde\"><span class=\"dia\">2026-11-02</span> 06:00:00</td>"),
            std::string::npos);
  EXPECT_EQ(html.find("2026-11-01 07:00:00"), std::string::npos);
  EXPECT_NE(html.find("Próxima passagem: 2026-11-02 07:24:00."), std::string::npos);
  const auto json = nlohmann::json::parse(RenderJson(s));
  EXPECT_EQ(json["relogios"][0]["ip"], "192.168.0.10");
  EXPECT_EQ(json["relogios"][0]["porta"], 3000);
  // The ok clock's falhando_desde is "" even though its row holds an inicio_falhas.
  EXPECT_EQ(json["relogios"][0]["falhando_desde"], "");
  // For programs, with the zone's offset.
  EXPECT_EQ(json["relogios"][1]["falhando_desde"],
            Utf16ToUtf8(IsoLocalTime(u"2026-11-02 06:00:00")));
  EXPECT_EQ(json["proxima_passagem"], Utf16ToUtf8(IsoLocalTime(u"2026-11-02 07:24:00")));
}

TEST(StatusRenderTest, JsonCarriesTheTextsWhole) {
  const auto json = nlohmann::json::parse(RenderJson(Hostile()));
  ASSERT_EQ(json["relogios"].size(), 3u);
  EXPECT_EQ(json["relogios"][0]["descricao"], "<script>alert(1)</script>");
  EXPECT_EQ(json["relogios"][1]["descricao"], Utf16ToUtf8(u"Galpão \\ \"norte\"\nfundos"));
  EXPECT_EQ(json["relogios"][1]["estado"], "falhando");
  EXPECT_EQ(json["relogios"][1]["falhas_seguidas"], 3);
  EXPECT_EQ(json["relogios"][2]["estado"], "sem-registro");
  // A failing clock makes atencao true. The overdue test below shows that ok and unregistered
  // clocks alone give false.
  EXPECT_EQ(json["atencao"], true);
}

// Every line of the exposition is a comment of the two known kinds or a
// sample `name{labels} value`, and each family is declared before its samples.
TEST(StatusRenderTest, MetricsFollowTheTextFormat) {
  const std::string text = RenderMetrics(Hostile());
  const std::regex help("# HELP [a-zA-Z_:][a-zA-Z0-9_:]* .*");
  const std::regex type("# TYPE ([a-zA-Z_:][a-zA-Z0-9_:]*) (gauge|counter)");
  const std::regex sample(R"(([a-zA-Z_:][a-zA-Z0-9_:]*)(\{[a-zA-Z_][a-zA-Z0-9_]*=)"
                          R"("(?:[^"\\\n]|\\[\\"n])*")"
                          R"((,[a-zA-Z_][a-zA-Z0-9_]*="(?:[^"\\\n]|\\[\\"n])*")*\})? -?[0-9.]+)");
  std::set<std::string> declared;
  std::istringstream lines(text);
  int samples = 0;
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    // A TYPE line records its family. A later sample must name a family already recorded, so each
    // TYPE must come before that family's samples.
    if (std::regex_match(line, m, type)) {
      declared.insert(m[1]);
    } else if (std::regex_match(line, help)) {
    } else {
      ASSERT_TRUE(std::regex_match(line, m, sample)) << line;
      EXPECT_TRUE(declared.count(m[1])) << line;
      ++samples;
    }
  }
  // build and clock info, five states and 14 other families per clock, five of the pass
  EXPECT_EQ(samples, 1 + 3 + 5 * 3 + 14 * 3 + 5);
  // Label values are not HTML-escaped, so the raw <script> stays; only the text format's own
  // escapes apply.
  EXPECT_NE(text.find("quelvar_clock_info{idrep=\"00014003750012345\",descricao=\"<script>"
                      "alert(1)</script>\"} 1\n"),
            std::string::npos);
  // In the label, a backslash becomes \\, a quote becomes \" and a newline becomes \n.
  EXPECT_NE(text.find(Utf16ToUtf8(u"descricao=\"Galpão \\\\ \\\"norte\\\"\\nfundos\"} 1\n")),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("quelvar_clock_up{idrep=\"00014003750012345\"} 1\n"), std::string::npos);
  // The 1234 ms of the last turn are given in seconds: 1.234.
  EXPECT_NE(text.find("quelvar_clock_turn_duration_seconds{idrep=\"00014003750012345\"} 1.234\n"),
            std::string::npos);
  EXPECT_NE(
      text.find("quelvar_clock_state{idrep=\"00014003750012348\",state=\"sem-registro\"} 1\n"),
      std::string::npos);
  // Each of the five states has a sample per clock: 1 for the clock's state and 0 for the others.
  EXPECT_NE(text.find("quelvar_clock_state{idrep=\"00014003750012348\",state=\"ok\"} 0\n"),
            std::string::npos);
}

// A renamed clock keeps its series: the description is a label of the info
// metric only.
TEST(StatusRenderTest, MetricsLabelClocksByIdrepOnly) {
  const std::string text = RenderMetrics(Hostile());
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // Comment lines and the info family are skipped. Every other line must name clocks by idrep
    // alone, with no description label.
    if (line.starts_with("#") || line.starts_with("quelvar_clock_info{")) continue;
    EXPECT_EQ(line.find("descricao="), std::string::npos) << line;
  }
}

// Counters go on while the turn stores records, and never back when it ends.
TEST(StatusRenderTest, RecordsOfTheTurnInProgressCount) {
  StatusSnapshot s = Hostile();
  ClockStatus& r = s.relogios[0];
  // Judging by the outputs below, these are 1000 records stored, 7 passes and 2 failures.
  r.contadores = {1000, 7, 2};
  r.etapa = TurnStage::kAtendendo;
  r.registros_em_andamento = 25;
  const std::string metrics = RenderMetrics(s);
  // The 25 live records are added to the stored total (1000 + 25 = 1025) and to today's count (42
  // + 25 = 67). Passes and failures stay as they were.
  EXPECT_NE(metrics.find("quelvar_clock_records_stored_total{idrep=\"00014003750012345\"} 1025\n"),
            std::string::npos)
      << metrics;
  EXPECT_NE(metrics.find("quelvar_clock_records_today{idrep=\"00014003750012345\"} 67\n"),
            std::string::npos);
  EXPECT_NE(metrics.find("quelvar_clock_passes_total{idrep=\"00014003750012345\"} 7\n"),
            std::string::npos);
  EXPECT_NE(metrics.find("quelvar_clock_failures_total{idrep=\"00014003750012345\"} 2\n"),
            std::string::npos);
  const std::string html = RenderHtml(s);
  EXPECT_NE(html.find("<td class=\"numero hoje\">67</td>"), std::string::npos);
  EXPECT_NE(html.find("<td class=\"etapa\">Em atendimento: 25 registro(s)</td>"),
            std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(RenderJson(s))["relogios"][0]["registros_em_andamento"], 25);
}

}  // namespace
}  // namespace quelvar::health

namespace quelvar::health {
namespace {

// A clock no pass has reached for about two intervals is failing on every
// form, whatever its row last said; a clock attempted within the limit, or
// never recorded, keeps its state.
TEST(StatusOverdueTest, OldLastAttemptMakesAClockFailing) {
  std::vector<ClockStatus> relogios = {
      Clock(u"00014003750012345", u"Recepção", ClockState::kOk),
      Clock(u"00014003750012346", u"Portaria", ClockState::kOk),
      Clock(u"00014003750012347", u"Galpão", ClockState::kSemRegistro),
  };
  // Two intervals of 10 minutes, and a pass of three clocks of 1.234 s.
  EXPECT_EQ(OverdueLimit(10, relogios), 1203);
  // With no clocks and an interval below 1, the limit is 2 × 60 = 120 s.
  EXPECT_EQ(OverdueLimit(0, {}), 120) << "a temposinc below 1 still means one minute";

  const auto agora = std::chrono::system_clock::now();
  const auto ha = [&](int minutos) { return HoraLocal(agora - std::chrono::minutes(minutos)); };
  // The limit below is 20 minutes. The first clock, at 21 minutes, is past it; the second, at 19,
  // is within it. The third, at 60 minutes, is unregistered and keeps its state.
  relogios[0].saude.ultima_tentativa = ha(21);
  relogios[1].saude.ultima_tentativa = ha(19);
  relogios[2].saude.ultima_tentativa = ha(60);
  StatusSnapshot snapshot;
  snapshot.relogios = relogios;
  snapshot.limite_tentativa_s = 20 * 60;
  // The snapshot as stored needs no attention: the overdue rule applies only through WithOverdue.
  EXPECT_FALSE(NeedsAttention(snapshot));

  // The result is judged against agora. Only the clock past the limit changes, to kFalhando with
  // atrasado set.
  const StatusSnapshot agora_visto = WithOverdue(snapshot, agora);
  EXPECT_TRUE(agora_visto.relogios[0].atrasado);
  EXPECT_EQ(agora_visto.relogios[0].estado, ClockState::kFalhando);
  EXPECT_EQ(agora_visto.relogios[1].estado, ClockState::kOk);
  EXPECT_EQ(agora_visto.relogios[2].estado, ClockState::kSemRegistro);
  EXPECT_TRUE(NeedsAttention(agora_visto));

  const auto json = nlohmann::json::parse(RenderJson(agora_visto));
  EXPECT_EQ(json["relogios"][0]["estado"], "falhando");
  EXPECT_EQ(json["relogios"][0]["atrasado"], true);
  EXPECT_EQ(json["relogios"][1]["atrasado"], false);
  // The page names the overdue clock's last attempt as the local time from 21 minutes before.
  EXPECT_NE(RenderHtml(agora_visto).find("Nenhuma tentativa desde " + Utf16ToUtf8(ha(21))),
            std::string::npos);
  const std::string metricas = RenderMetrics(agora_visto);
  // The overdue clock reports up 0, while the clock within the limit still reports 1.
  EXPECT_NE(metricas.find(Utf16ToUtf8(u"quelvar_clock_up{idrep=\"00014003750012345\"} 0\n")),
            std::string::npos)
      << metricas;
  EXPECT_NE(metricas.find(Utf16ToUtf8(u"quelvar_clock_up{idrep=\"00014003750012346\"} 1\n")),
            std::string::npos)
      << metricas;

  // A limit of 0 turns the rule off, so even the clock last tried 21 minutes ago is not overdue.
  snapshot.limite_tentativa_s = 0;
  EXPECT_FALSE(WithOverdue(snapshot, agora).relogios[0].atrasado) << "no limit, no overdue";
}

}  // namespace
}  // namespace quelvar::health

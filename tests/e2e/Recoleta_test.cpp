// `quelvar recoleta` through the real executable: records missing from a
// clock's table are fetched, stored and imported once, under the clock's lock.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <regex>

#include "collect/TravaRelogio.h"
#include "common/Utf.h"
#include "e2e/Passagem.h"
#include "external/database/Connection.h"
#include "support/TempDir.h"
#include "support/Workspace.h"

namespace quelvar {
namespace {

#ifndef _WIN32

using testing::Bancos;
using testing::ContaEntregas;
using testing::Contem;
using testing::Entregas;
using testing::Linhas;
using testing::Passa;

const std::u16string kRecepcao = u"00014003750012345";

// One clock of `quantidade` records, with a final status per NSR (`{"4": 5}`:
// it cannot read the fourth).
std::filesystem::path Frota(const std::filesystem::path& dir, int quantidade = 10,
                            const std::string& status_por_nsr = "{}") {
  const auto frota = dir / "frota.json";
  std::ofstream(frota, std::ios::trunc) << R"({"relogios": [{
    "endereco": "192.168.0.101", "porta": 3000, "numeroSerie": "00014003750012345",
    "versaoFirmware": "5.02",
    "funcionarios": [{"nome": "ANA SOUZA", "chave": "12345678909"}],
    "registros": {"quantidade": )" << quantidade
                                        << R"(, "inicio": "2026-11-02T07:00"},
    "falhas": {"statusPorNsr": )" << status_por_nsr
                                        << "}}]}";
  return frota;
}

class Recoleta : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::MakeWorkspace(dir_.Path(), Frota(dir_.Path()));
    Passa(dir_.Path(), {"--once"}, testing::kPassagemComFalha);
    bancos_ = std::make_unique<Bancos>(dir_.Path());
    registros_ = bancos_->Afd(kRecepcao);
    marcacoes_ = bancos_->Marcacoes(kRecepcao);
    ASSERT_EQ(registros_.size(), 10u);
    // From here on every hand-over to the import procedure is counted.
    ContaEntregas(*bancos_);
  }
  // Records 3 to 5 lost from the table and from the application.
  void PerdeTresACinco() {
    bancos_->Executa(u"delete from halvoret_afd.dbo.tbafd_" + kRecepcao +
                     u" where nsr between '000000003' and '000000005'");
    bancos_->Executa(u"delete from tbmarcacao where idrep = '" + kRecepcao +
                     u"' and nsr between '000000003' and '000000005'");
    ASSERT_EQ(bancos_->Afd(kRecepcao).size(), 7u);
  }
  std::vector<std::string> Argumentos(const std::vector<std::string>& faixa) {
    std::vector<std::string> argumentos{"recoleta", "--rep", Utf16ToUtf8(kRecepcao)};
    argumentos.insert(argumentos.end(), faixa.begin(), faixa.end());
    return argumentos;
  }

  testing::TempDir dir_;
  std::unique_ptr<Bancos> bancos_;
  Linhas registros_;
  Linhas marcacoes_;
};

TEST_F(Recoleta, StoresAndImportsOnlyTheMissingRecordsOnceAndSaysSoInJson) {
  PerdeTresACinco();
  const std::string saida = Passa(dir_.Path(), Argumentos({"--de", "2", "--ate", "6", "--json"}));
  const auto json = nlohmann::json::parse(saida.substr(saida.find("{\n")));
  std::vector<std::string> resultados;
  for (const auto& n : json["nsrs"]) resultados.push_back(n["resultado"]);
  EXPECT_EQ(resultados, (std::vector<std::string>{"já gravado", "gravado", "gravado", "gravado",
                                                  "já gravado"}));
  EXPECT_EQ(json["gravados"], 3);
  EXPECT_TRUE(std::regex_match(json["inicio"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")))
      << saida;
  EXPECT_GE(json["fim"].get<std::string>(), json["inicio"].get<std::string>());
  EXPECT_TRUE(Contem(saida, u"NSR recoletado: 000000004"));
  EXPECT_EQ(bancos_->Afd(kRecepcao), registros_);
  EXPECT_EQ(bancos_->Marcacoes(kRecepcao), marcacoes_);
  const std::map<std::u16string, int> entregues{
      {registros_[2], 1}, {registros_[3], 1}, {registros_[4], 1}};
  EXPECT_EQ(Entregas(*bancos_, kRecepcao), entregues);

  // Everything is there now: a second run stores and imports nothing.
  Passa(dir_.Path(), Argumentos({"--de", "1", "--ate", "10"}));
  EXPECT_EQ(bancos_->Afd(kRecepcao), registros_);
  EXPECT_EQ(Entregas(*bancos_, kRecepcao), entregues);
}

TEST_F(Recoleta, ARecordTheClockCannotReadIsReportedAndTheRestStored) {
  PerdeTresACinco();
  Frota(dir_.Path(), 10, R"({"4": 5})");
  const std::string saida = Passa(dir_.Path(), Argumentos({"--de", "3", "--ate", "5"}), 1);
  EXPECT_TRUE(Contem(saida, u"000000004 indisponível")) << saida;
  EXPECT_TRUE(Contem(saida, u"Gravados: 2, já gravados: 0, não coletados: 1")) << saida;
  EXPECT_EQ(bancos_->Afd(kRecepcao).size(), 9u);
}

// Records past the highest one stored are the passes' to collect. A range
// that starts past the next NSR is refused before the clock is asked for
// anything: stored, its records would move the passes' start beyond the NSRs
// between. A range that reaches past it notes there what it cannot store,
// as a pass does, so the next pass stores every record, each once.
TEST_F(Recoleta, ARangePastTheNextNsrIsRefusedAndOneReachingPastItLeavesNoGap) {
  Frota(dir_.Path(), 40, R"({"14": 5})");
  const std::string recusada = Passa(dir_.Path(), Argumentos({"--de", "30", "--ate", "35"}), 2);
  EXPECT_TRUE(Contem(recusada,
                     u"Faixa além do último NSR gravado (10): a recoleta deve começar no NSR 11 "
                     u"ou antes; os seguintes são coletados pelas passagens"))
      << recusada;
  EXPECT_EQ(bancos_->Afd(kRecepcao), registros_);
  EXPECT_TRUE(Entregas(*bancos_, kRecepcao).empty());

  const std::string saida = Passa(dir_.Path(), Argumentos({"--de", "9", "--ate", "16"}), 1);
  EXPECT_TRUE(Contem(saida, u"000000014 indisponível")) << saida;
  EXPECT_TRUE(Contem(saida, u"Gravados: 5, já gravados: 2, não coletados: 1")) << saida;
  EXPECT_EQ(bancos_->Coluna(u"select nsr as v from halvoret_afd.dbo.tbcoletapendente"),
            Linhas{u"14"});

  const auto frota = Frota(dir_.Path(), 40);
  Passa(dir_.Path(), {"--once"}, testing::kPassagemComFalha);
  const Linhas todos = testing::Registros(frota, u"192.168.0.101");
  EXPECT_EQ(bancos_->Afd(kRecepcao), todos);
  std::map<std::u16string, int> uma_vez;
  for (size_t i = 10; i < todos.size(); ++i) uma_vez[todos[i]] = 1;
  EXPECT_EQ(Entregas(*bancos_, kRecepcao), uma_vez);
  EXPECT_TRUE(bancos_->Coluna(u"select nsr as v from halvoret_afd.dbo.tbcoletapendente").empty());

  // Right after the last record the range may start, and ends where the
  // clock's history does.
  const std::string alem = Passa(dir_.Path(), Argumentos({"--de", "41", "--ate", "45"}), 1);
  EXPECT_TRUE(Contem(alem, u"O relógio não tem registros a partir do NSR 000000041")) << alem;
  EXPECT_EQ(bancos_->Afd(kRecepcao), todos);
}

TEST_F(Recoleta, AClockServedByAnotherInstanceIsLeftAlone) {
  PerdeTresACinco();
  db::Connection outra;
  outra.Settings.Protocol = u"sqlite";
  outra.Settings.Database = U16((dir_.Path() / "aplicacao.db").string());
  outra.Connect();
  auto trava = outra.TryLock(u"halvoret_afd", collect::NomeTrava(kRecepcao));
  ASSERT_TRUE(trava);

  const std::string saida = Passa(dir_.Path(), Argumentos({"--de", "3"}), 1);
  EXPECT_TRUE(Contem(saida, u"Relógio em atendimento por outra instância: " + kRecepcao)) << saida;
  EXPECT_EQ(bancos_->Afd(kRecepcao).size(), 7u);
  EXPECT_TRUE(Entregas(*bancos_, kRecepcao).empty());
}

TEST_F(Recoleta, RefusesWhatItCannotRunWithoutTouchingTheClock) {
  struct Caso {
    std::vector<std::string> argumentos;
    std::u16string mensagem;
  };
  const std::vector<Caso> casos = {
      {{"--rep", "00014003750012345", "--de", "0"}, u"faixa de NSR inválida"},
      {{"--rep", "00014003750012345", "--de", "9", "--ate", "3"}, u"faixa de NSR inválida"},
      {{"--rep", "00014003750012345", "--de", "1", "--ate", "200001"}, u"longa demais"},
      {{"--rep", "00014003750099999", "--de", "1"}, u"nenhum relógio ativo"},
  };
  for (const Caso& caso : casos) {
    std::vector<std::string> argumentos{"recoleta"};
    argumentos.insert(argumentos.end(), caso.argumentos.begin(), caso.argumentos.end());
    const std::string saida = Passa(dir_.Path(), argumentos, 2);
    EXPECT_TRUE(Contem(saida, caso.mensagem)) << saida;
  }
  EXPECT_EQ(bancos_->Afd(kRecepcao), registros_);
}

#endif

}  // namespace
}  // namespace quelvar

// The collection ledger through the real executable: records the collection
// passes over no longer hold a clock back, and are stored once when the
// clock delivers them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "collect/BuscaRegistro.h"
#include "common/Utf.h"
#include "e2e/Passagem.h"
#include "external/sdk/simulator/AfdRecords.h"
#include "support/TempDir.h"
#include "support/Workspace.h"

namespace quelvar {
namespace {

#ifndef _WIN32

using collect::Nsr9;
using nlohmann::json;
using testing::Bancos;
using testing::Batidas;
using testing::Contem;
using testing::Linhas;
using testing::Passa;
using testing::Registros;

const std::u16string kRep = u"00014003750012345";
constexpr char16_t kIp[] = u"192.168.0.101";

// One clock of the current layout, registered in the demo workspace as kRep,
// with one employee and the given `registros` and `falhas`.
void EscreveFrota(const std::filesystem::path& frota, const json& registros,
                  const json& falhas = json::object()) {
  json relogio = {{"endereco", Utf16ToUtf8(kIp)},
                  {"porta", 3000},
                  {"numeroSerie", Utf16ToUtf8(kRep)},
                  {"versaoFirmware", "5.02"},
                  {"funcionarios", {{{"nome", "ANA SOUZA"}, {"chave", "12345678909"}}}},
                  {"registros", registros}};
  if (!falhas.empty()) relogio["falhas"] = falhas;
  std::ofstream(frota, std::ios::trunc) << json{{"relogios", {relogio}}}.dump();
}

// A punch of the current layout, with its CRC.
std::string Batida(std::int32_t nsr) {
  using namespace sdk::simulator;
  const RecordWriter escritor(Layout::k671, CrcVariant::kKermit);
  return Utf16ToUtf8(escritor.Punch(
      nsr, ParseMinute("2026-11-03T08:00") + std::chrono::minutes(nsr), u"12345678909"));
}

// `{"N": status}` for every NSR from `de` to `ate`.
json StatusFixo(int de, int ate, int status) {
  json porNsr = json::object();
  for (int n = de; n <= ate; ++n) porNsr[std::to_string(n)] = status;
  return {{"statusPorNsr", porNsr}};
}

// A skipped NSR as the ledger lists it (see Livro below).
std::u16string Ignorado(int nsr) {
  return ToU16(nsr) + u"|ignorado|";
}

// The clock's ledger entries, "nsr|motivo|linha" in NSR order.
Linhas Livro(Bancos& bancos) {
  return bancos.Coluna(
      u"select nsr || '|' || motivo || '|' || coalesce(linha, '') as v "
      u"from halvoret_afd.dbo.tbcoletapendente where idrep = '" +
      kRep + u"' order by nsr");
}

std::int32_t NsrDe(std::u16string_view texto, size_t digitos) {
  return std::stoi(Utf16ToUtf8(texto.substr(0, digitos)));
}

// The records whose NSR the ledger entries do not hold.
Linhas Fora(const Linhas& registros, const Linhas& livro) {
  std::set<std::int32_t> nsrs;
  for (const auto& l : livro) nsrs.insert(NsrDe(l, l.find(u'|')));
  Linhas fora;
  for (const auto& r : registros) {
    if (!nsrs.contains(NsrDe(r, 9))) fora.push_back(r);
  }
  return fora;
}

// Each of these would stop a clock's collection for good if the retrieval
// stopped at it, as every later pass would stop there again. The record is
// noted in the ledger instead, every readable record is stored and imported
// within `passagens` passes, and a further pass changes nothing.
TEST(LivroColetaPassagem, RecordsThatWouldBlockAClockArePassedOverAndNothingIsStoredTwice) {
  // NSR and record type, then blanks: 501 characters, one too many, and
  // 500, stored whole.
  const std::string longa = "0000000022" + std::string(491, ' ');
  const std::string maxima = "0000000042" + std::string(490, ' ');
  Linhas livro_ilegiveis;
  for (int n = 101; n <= 250; ++n) livro_ilegiveis.push_back(Ignorado(n));
  struct Caso {
    const char* nome;
    json registros;
    json falhas;
    std::u16string aviso;  // in the first pass's log
    Linhas livro;          // once every readable record is stored
    int passagens;
  };
  const Caso casos[] = {
      {"line longer than 500",
       {{"linhas", {Batida(1), longa, Batida(3), maxima}}},
       json::object(),
       u"Registro AFD com formato inválido, não gravado: " + U16(longa.substr(0, 100)) +
           u"... (501 caracteres)",
       {u"2|recusado|" + U16(longa)},
       1},
      {"line shorter than 10",
       {{"linhas", {Batida(1), "000000002", Batida(3), "0000000046"}}},
       json::object(),
       u"Registro AFD com formato inválido, não gravado: 000000002 (9 caracteres)",
       {u"2|recusado|000000002"},
       1},
      // 150 unreadable NSRs in a row: the retrieval stops after 100 of them,
      // and the next pass goes on after what the ledger holds.
      {"more unreadable NSRs in a row than one pass skips",
       {{"quantidade", 300}, {"inicio", "2026-11-02T07:00"}},
       StatusFixo(101, 250, 5),
       u"Coleta interrompida: 100 NSRs seguidos sem registro",
       livro_ilegiveis,
       2},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    testing::TempDir dir;
    const auto frota = dir.Path() / "frota.json";
    EscreveFrota(frota, c.registros, c.falhas);
    testing::MakeWorkspace(dir.Path(), frota);
    const Linhas esperados = Fora(Registros(frota, kIp), c.livro);
    Bancos bancos(dir.Path());

    for (int passo = 1; passo <= c.passagens; ++passo) {
      const std::string saida = Passa(dir.Path(), {"--once"}, testing::kPassagemComFalha);
      if (passo == 1) {
        EXPECT_TRUE(Contem(saida, c.aviso)) << saida;
      }
      // Between passes too, nothing is stored twice, and nothing else. Lines
      // in NSR order sort as text: their nine-digit NSRs differ.
      const Linhas gravados = bancos.Afd(kRep);
      EXPECT_TRUE(
          std::includes(esperados.begin(), esperados.end(), gravados.begin(), gravados.end()));
    }
    EXPECT_EQ(bancos.Afd(kRep), esperados);
    EXPECT_EQ(bancos.Marcacoes(kRep), Batidas(esperados));
    EXPECT_EQ(Livro(bancos), c.livro);

    Passa(dir.Path(), {"--once"}, testing::kPassagemComFalha);
    EXPECT_EQ(bancos.Afd(kRep), esperados);
    EXPECT_EQ(bancos.Marcacoes(kRep), Batidas(esperados));
    EXPECT_EQ(Livro(bancos), c.livro);
  }
}

// A record the clock could not read in one pass and reads in the next is
// stored and imported in that next pass, once, and leaves the ledger.
TEST(LivroColetaPassagem, SkippedRecordTheClockReadsLaterIsStoredOnceInThatPass) {
  testing::TempDir dir;
  const auto frota = dir.Path() / "frota.json";
  const json registros = {{"quantidade", 20}, {"inicio", "2026-11-02T07:00"}};
  EscreveFrota(frota, registros, StatusFixo(12, 12, 5));
  testing::MakeWorkspace(dir.Path(), frota);
  const Linhas todos = Registros(frota, kIp);
  ASSERT_EQ(todos.size(), 20u);
  ASSERT_EQ(todos[11][9], u'3') << "NSR 12 should be a punch";
  Bancos bancos(dir.Path());

  const std::string primeira = Passa(dir.Path(), {"--once"}, testing::kPassagemComFalha);
  EXPECT_TRUE(Contem(primeira, u"NSR ignorado: 000000012 (status de coleta 5)")) << primeira;
  const Linhas sem_12 = Fora(todos, {Ignorado(12)});
  EXPECT_EQ(bancos.Afd(kRep), sem_12);
  EXPECT_EQ(bancos.Marcacoes(kRep), Batidas(sem_12));
  EXPECT_EQ(Livro(bancos), Linhas{Ignorado(12)});

  EscreveFrota(frota, registros);  // the clock reads it now
  const std::string segunda = Passa(dir.Path(), {"--once"}, testing::kPassagemComFalha);
  EXPECT_TRUE(Contem(segunda, u"NSR pendente coletado: " + Nsr9(12))) << segunda;
  EXPECT_TRUE(Contem(segunda, u" - 1 registro(s) gravado(s), NSR 12\n")) << segunda;
  EXPECT_EQ(bancos.Afd(kRep), todos);
  EXPECT_EQ(bancos.Marcacoes(kRep), Batidas(todos));
  EXPECT_TRUE(Livro(bancos).empty());

  const std::string terceira = Passa(dir.Path(), {"--once"}, testing::kPassagemComFalha);
  EXPECT_FALSE(Contem(terceira, u"NSR pendente coletado")) << terceira;
  EXPECT_TRUE(Contem(terceira, u"Último nsr coletado: 20")) << terceira;
  EXPECT_TRUE(Contem(terceira, u" - Nenhum registro novo\n")) << terceira;
  EXPECT_EQ(bancos.Afd(kRep), todos);
  EXPECT_EQ(bancos.Marcacoes(kRep), Batidas(todos));
  EXPECT_TRUE(Livro(bancos).empty());
}

// A clock may answer for an NSR it has not written yet as if it could not
// read it (a fault, a clock that fails to read past its end). Such an entry
// must not hold the collection past the record the clock later writes under
// that NSR: once the clock says it has no such record, the entry leaves the
// ledger without a try counted, and every record is stored and handed over
// once.
TEST(LivroColetaPassagem, EntriesForNsrsTheClockHasNotWrittenYetHoldNoRecordBack) {
  struct Caso {
    const char* nome;
    int antes;    // records collected before the fault
    int durante;  // records while it lasts
    json falhas;
    int livro;      // entries the faulty pass leaves
    int passagens;  // passes at the same count once it is gone
    int depois;     // records the clock then holds
  };
  const Caso casos[] = {
      {"status 5 for the NSR after the last", 0, 10, StatusFixo(11, 11, 5), 1, 5, 15},
      {"status 5 for every NSR", 10, 10, StatusFixo(1, 300, 5), 100, 1, 60},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    testing::TempDir dir;
    const auto frota = dir.Path() / "frota.json";
    const auto registros = [](int quantidade) {
      return json{{"quantidade", quantidade}, {"inicio", "2026-11-02T07:00"}};
    };
    EscreveFrota(frota, registros(c.antes));
    testing::MakeWorkspace(dir.Path(), frota);
    Bancos bancos(dir.Path());
    testing::ContaEntregas(bancos);
    if (c.antes > 0) Passa(dir.Path(), {"--once"}, testing::kPassagemComFalha);

    EscreveFrota(frota, registros(c.durante), c.falhas);
    Passa(dir.Path(), {"--once"}, testing::kPassagemComFalha);
    EXPECT_EQ(Livro(bancos).size(), static_cast<size_t>(c.livro));

    EscreveFrota(frota, registros(c.durante));
    for (int passo = 1; passo <= c.passagens; ++passo) {
      const std::string saida = Passa(dir.Path(), {"--once"}, testing::kPassagemComFalha);
      if (passo == 1) {
        EXPECT_TRUE(Contem(saida, u"NSRs pendentes a partir de " + Nsr9(c.durante + 1) +
                                      u" ainda não existem no relógio: descartados"))
            << saida;
      }
      EXPECT_TRUE(Livro(bancos).empty());
    }

    EscreveFrota(frota, registros(c.depois));
    Passa(dir.Path(), {"--once"}, testing::kPassagemComFalha);
    const Linhas todos = Registros(frota, kIp);
    ASSERT_EQ(todos.size(), static_cast<size_t>(c.depois));
    EXPECT_EQ(bancos.Afd(kRep), todos);
    std::map<std::u16string, int> uma_vez;
    for (const auto& linha : todos) uma_vez[linha] = 1;
    EXPECT_EQ(testing::Entregas(bancos, kRep), uma_vez);
    EXPECT_TRUE(Livro(bancos).empty());
  }
}

#endif

}  // namespace
}  // namespace quelvar

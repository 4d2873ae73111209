// A soak of the real executable: fifty passes over five simulated clocks
// that gain records between passes while faults drawn at random each pass
// (unreadable and last-line statuses, silence, cut lines, refused inserts,
// import procedures that undo their transaction) get in the way; then clean
// passes. Whatever happened, every record a clock holds ends stored once and
// handed to the import procedure once, and the ledger keeps nothing.
//
// The draw is seeded: QUELVAR_SOAK_SEED replays a failing run (its seed is in
// the failure message); without it the fixed seed below runs.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "collect/BuscaRegistro.h"
#include "common/Utf.h"
#include "e2e/Passagem.h"
#include "support/OdbcTestDrivers.h"
#include "support/TempDir.h"
#include "support/Workspace.h"

namespace quelvar {
namespace {

using collect::Nsr9;
using nlohmann::json;
using testing::Bancos;
using testing::Linhas;

constexpr int kPassagens = 50;
constexpr int kPassagensLimpas = 3;
constexpr std::uint32_t kSementePadrao = 20261213;


std::uint32_t Semente() {
  const char* texto = std::getenv("QUELVAR_SOAK_SEED");
  return texto && *texto ? static_cast<std::uint32_t>(std::stoul(texto)) : kSementePadrao;
}

struct Relogio {
  std::u16string idrep;
  std::string ip;
  int registros = 0;
  int anteriores = 0;  // what it held at the pass before
};

// The faults of one clock in one pass.
struct Falhas {
  bool mudo = false;
  std::map<int, int> status;  // NSR -> final status
  std::map<int, int> corte;   // NSR -> characters of the line that arrive
  std::set<int> insercao_recusada;
  std::set<int> procedimento_desfaz;
};

class Sorteio {
 public:
  explicit Sorteio(std::uint32_t semente) : gerador_(semente) {}
  int Entre(int de, int ate) { return std::uniform_int_distribution<int>(de, ate)(gerador_); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(gerador_); }

  // Faults around what the clock wrote since the previous pass, NSRs past its
  // last record included: the clock answers for those too, and may not write
  // them for several passes.
  Falhas Para(const Relogio& r) {
    Falhas f;
    f.mudo = Chance(0.1);
    const int de = std::max(1, r.anteriores - 3);
    const int ate = r.registros + 12;
    for (int i = Entre(0, 3); i > 0; --i) f.status[Entre(de, ate)] = Chance(0.5) ? 5 : 3;
    // A clock that fails to read past its end: the NSRs after its last
    // record look unreadable instead of absent.
    if (Chance(0.4)) {
      for (int n = r.registros + 1, fim = n + Entre(0, 5); n <= fim; ++n) f.status[n] = 5;
    }
    if (Chance(0.3)) f.corte[Entre(de, ate)] = Entre(0, 9);
    if (Chance(0.3)) f.insercao_recusada.insert(Entre(de, ate));
    if (Chance(0.3)) f.procedimento_desfaz.insert(Entre(de, ate));
    return f;
  }

 private:
  std::mt19937 gerador_;
};

json PorNsr(const std::map<int, int>& valores) {
  json objeto = json::object();
  for (const auto& [nsr, valor] : valores) objeto[std::to_string(nsr)] = valor;
  return objeto;
}

void EscreveFrota(const std::filesystem::path& arquivo, const std::vector<Relogio>& relogios,
                  const std::vector<Falhas>& falhas) {
  json lista = json::array();
  for (size_t i = 0; i < relogios.size(); ++i) {
    json f = {{"statusPorNsr", PorNsr(falhas[i].status)},
              {"linhaCortadaPorNsr", PorNsr(falhas[i].corte)}};
    if (falhas[i].mudo) f["semResposta"] = 2;
    lista.push_back(
        {{"endereco", relogios[i].ip},
         {"porta", 3000},
         {"numeroSerie", Utf16ToUtf8(relogios[i].idrep)},
         {"versaoFirmware", "5.02"},
         {"funcionarios", {{{"nome", "ANA SOUZA"}, {"chave", "12345678909"}}}},
         {"registros", {{"quantidade", relogios[i].registros}, {"inicio", "2026-11-02T07:00"}}},
         {"falhas", f}});
  }
  std::ofstream(arquivo, std::ios::trunc) << json{{"relogios", lista}}.dump();
}

// The clock's AFD table is made by its first collection, which faults may
// keep from happening in the first passes.
bool TemTabelaAfd(Bancos& bancos, const std::u16string& idrep) {
  return !bancos
              .Coluna(u"select name as v from halvoret_afd.dbo.sqlite_master where name = 'tbafd_" +
                      idrep + u"'")
              .empty();
}

Linhas Gravados(Bancos& bancos, const std::u16string& idrep) {
  return TemTabelaAfd(bancos, idrep) ? bancos.Afd(idrep) : Linhas{};
}

// The application side of the faults: triggers made before a pass and
// dropped after it.
class GatilhosDeFalha {
 public:
  explicit GatilhosDeFalha(Bancos& bancos) : bancos_(bancos) {}

  void Cria(const Relogio& r, const Falhas& f) {
    const std::u16string tabela = u"tbafd_" + r.idrep;
    const bool tabela_existe = TemTabelaAfd(bancos_, r.idrep);
    for (const int nsr : f.insercao_recusada) {
      if (!tabela_existe) break;
      Cria(u"halvoret_afd.dbo.falha_insercao_", r, nsr,
           u" before insert on " + tabela + u" when new.nsr = '" + Nsr9(nsr) +
               u"' begin select raise(abort, 'disco cheio'); end");
    }
    for (const int nsr : f.procedimento_desfaz) {
      Cria(u"falha_importacao_", r, nsr,
           u" instead of insert on spImportaAfd when new.idrep = '" + r.idrep +
               u"' and substr(new.linha, 1, 9) = '" + Nsr9(nsr) +
               u"' begin select raise(rollback, 'importacao desfeita'); end");
    }
  }

  void RemoveTodos() {
    for (const auto& nome : nomes_) bancos_.Executa(u"drop trigger " + nome);
    nomes_.clear();
  }

 private:
  void Cria(const std::u16string& prefixo, const Relogio& r, int nsr, const std::u16string& corpo) {
    const std::u16string nome = prefixo + r.idrep + u"_" + ToU16(nsr);
    bancos_.Executa(u"create trigger " + nome + corpo);
    nomes_.push_back(nome);
  }

  Bancos& bancos_;
  std::vector<std::u16string> nomes_;
};

// What holds after every pass, faults or not: stored records are records of
// the clock, no NSR twice, and exactly the stored ones handed over, once.
void ConfereEntrePassagens(Bancos& bancos, const std::filesystem::path& frota, const Relogio& r) {
  SCOPED_TRACE(Utf16ToUtf8(r.idrep));
  const Linhas registros = testing::Registros(frota, Utf8ToUtf16(r.ip));
  const std::set<std::u16string> do_relogio(registros.begin(), registros.end());
  const Linhas gravados = Gravados(bancos, r.idrep);
  std::set<std::u16string> unicos;
  for (const auto& linha : gravados) {
    EXPECT_TRUE(do_relogio.contains(linha)) << Utf16ToUtf8(linha);
    EXPECT_TRUE(unicos.insert(linha.substr(0, 9)).second) << Utf16ToUtf8(linha);
  }
  std::map<std::u16string, int> esperado;
  for (const auto& linha : gravados) esperado[linha] = 1;
  EXPECT_EQ(testing::Entregas(bancos, r.idrep), esperado);
}

Linhas Livro(Bancos& bancos, const std::u16string& idrep) {
  return bancos.Coluna(
      u"select nsr || '|' || motivo || '|' || perdido as v "
      u"from halvoret_afd.dbo.tbcoletapendente where idrep = '" +
      idrep + u"' order by nsr");
}

// Records a clock writes after a pass. Now and then a clock writes nothing
// for a while; the first clean pass finds it as the last faulty one left it,
// so that entries of NSRs it never had must leave the ledger by themselves.
int Crescimento(Sorteio& sorteio, int passagem) {
  if (passagem < kPassagens) return sorteio.Chance(0.3) ? 0 : sorteio.Entre(1, 8);
  return passagem == kPassagens + 1 ? sorteio.Entre(1, 8) : 0;
}

// The clock's ledger entries of NSRs past its last record.
Linhas AlemDoUltimo(Bancos& bancos, const Relogio& r) {
  return bancos.Coluna(u"select nsr as v from halvoret_afd.dbo.tbcoletapendente where idrep = '" +
                       r.idrep + u"' and nsr > " + ToU16(r.registros));
}

class FalhasAleatorias : public ::testing::TestWithParam<bool> {};

TEST_P(FalhasAleatorias, EveryRecordEndsStoredAndHandedOverOnceAndTheLedgerEmpty) {
  const bool odbc = GetParam();
  if (odbc) {
    if (const std::string por_que = testing::UseTestOdbcDrivers(); !por_que.empty()) {
      GTEST_SKIP() << por_que;
    }
  }
  const std::uint32_t semente = Semente();
  SCOPED_TRACE("QUELVAR_SOAK_SEED=" + std::to_string(semente));
  Sorteio sorteio(semente);

  testing::TempDir dir;
  const auto frota = dir.Path() / "frota.json";
  std::ofstream(frota) << R"({"relogios": []})";
  testing::MakeWorkspace(dir.Path(), frota);
  if (odbc) testing::UseOdbc(dir.Path());
  Bancos bancos(dir.Path());
  // Five active clocks: the demo's four and its inactive one, switched on.
  bancos.Executa(u"update tbrep set ativo = 'S' where idrep = '00014003750012349'");
  std::vector<Relogio> relogios;
  for (const auto& linha :
       bancos.Coluna(u"select idrep || '|' || ip as v from tbrep where ativo = 'S' and "
                     u"modeloequipamento = 'QUELVAR671' and comunicalocal = 'N' order by idrep")) {
    const size_t barra = linha.find(u'|');
    relogios.push_back(
        {linha.substr(0, barra), Utf16ToUtf8(linha.substr(barra + 1)), sorteio.Entre(3, 20), 0});
  }
  ASSERT_EQ(relogios.size(), 5u);
  testing::ContaEntregas(bancos);
  GatilhosDeFalha gatilhos(bancos);

  // A log line that each kind of fault and its mending leave: every one must
  // have happened for the soak to prove anything.
  std::map<std::u16string, int> marcas = {
      {u"Falha ao obter número do coletor: Timeout", 0},
      {u"(status de coleta 5)", 0},
      {u"Registro AFD com formato inválido, não gravado", 0},
      {u"disco cheio", 0},
      {u"NSR pendente coletado", 0},
      {u"ainda não existem no relógio: descartados", 0},
  };
  marcas[u"importacao desfeita"] = 0;
  for (int passagem = 1; passagem <= kPassagens + kPassagensLimpas; ++passagem) {
    SCOPED_TRACE("passagem " + std::to_string(passagem));
    const bool limpa = passagem > kPassagens;
    std::vector<Falhas> falhas;
    for (auto& r : relogios) {
      falhas.push_back(limpa ? Falhas{} : sorteio.Para(r));
      gatilhos.Cria(r, falhas.back());
    }
    EscreveFrota(frota, relogios, falhas);
    const pid_t pid = testing::Inicia(dir.Path());
    const int codigo = testing::WaitFor(pid, std::chrono::seconds(60));
    // 2: some clock failed this pass, as faults make them.
    ASSERT_TRUE(codigo == 0 || codigo == testing::kPassagemComFalha)
        << codigo << "\n"
        << testing::ReadText(dir.Path() / "saida.txt");
    gatilhos.RemoveTodos();
    const std::string saida = testing::ReadText(dir.Path() / "saida.txt");
    for (auto& [marca, vezes] : marcas) vezes += testing::Contem(saida, marca) ? 1 : 0;
    for (const auto& r : relogios) {
      ConfereEntrePassagens(bancos, frota, r);
      if (limpa) {
        EXPECT_EQ(AlemDoUltimo(bancos, r), Linhas{}) << Utf16ToUtf8(r.idrep);
      }
    }
    if (::testing::Test::HasFailure()) FAIL() << saida;
    for (auto& r : relogios) {
      r.anteriores = r.registros;
      r.registros += Crescimento(sorteio, passagem);
    }
  }

  for (const auto& [marca, vezes] : marcas) EXPECT_GT(vezes, 0) << Utf16ToUtf8(marca);
  for (const auto& r : relogios) {
    SCOPED_TRACE(Utf16ToUtf8(r.idrep));
    const Linhas registros = testing::Registros(frota, Utf8ToUtf16(r.ip));
    EXPECT_EQ(bancos.Afd(r.idrep), registros);
    std::map<std::u16string, int> uma_vez;
    for (const auto& linha : registros) uma_vez[linha] = 1;
    EXPECT_EQ(testing::Entregas(bancos, r.idrep), uma_vez);
    EXPECT_EQ(Livro(bancos, r.idrep), Linhas{});
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, FalhasAleatorias, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Odbc" : "Embutido"; });

}  // namespace
}  // namespace quelvar

#endif

// Punch collection through the real executable, on workspaces made by the
// workspace script.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/Utf.h"
#include "e2e/Passagem.h"
#include "external/database/Connection.h"
#include "external/database/Query.h"
#include "external/sdk/simulator/FleetFile.h"
#include "host/HostTestSupport.h"
#include "support/TempDir.h"
#include "support/Workspace.h"

namespace quelvar {
namespace {

#ifndef _WIN32

using namespace std::chrono_literals;
using testing::Bancos;
using testing::Batidas;
using testing::Contem;
using testing::Inicia;
using testing::Linhas;
using testing::Passa;
using testing::Registros;

const std::u16string kRecepcao = u"00014003750012345";
const std::u16string kPortaria = u"00014003750012346";

TEST(Coleta, DemoCollectsEveryPunchOnceAndASecondPassFindsNothingNew) {
  testing::TempDir dir;
  testing::MakeWorkspace(dir.Path());
  const auto frota = testing::SourceDir() / "demo" / "fleet.json";
  const Linhas recepcao = Registros(frota, u"192.168.0.101");
  const Linhas portaria = Registros(frota, u"192.168.0.102");
  ASSERT_EQ(recepcao.size(), 300u);
  ASSERT_EQ(portaria.size(), 200u);

  const std::string primeira = Passa(dir.Path(), {"--once"}, testing::kPassagemComFalha);
  EXPECT_TRUE(Contem(primeira, u"Criando tabela halvoret_afd.dbo.tbafd_" + kRecepcao));
  EXPECT_TRUE(Contem(primeira, u"Falha ao obter número do coletor: Timeout"));
  EXPECT_TRUE(Contem(primeira,
                     u"Número do rep identificado é diferente do cadastrado: "
                     u"00014003750012348/00014003750099999"));
  Bancos bancos(dir.Path());
  EXPECT_EQ(bancos.Afd(kRecepcao), recepcao);
  EXPECT_EQ(bancos.Afd(kPortaria), portaria);
  EXPECT_EQ(bancos.Marcacoes(kRecepcao), Batidas(recepcao));
  EXPECT_EQ(bancos.Marcacoes(kPortaria), Batidas(portaria));

  const std::string segunda = Passa(dir.Path(), {"--once"}, testing::kPassagemComFalha);
  EXPECT_TRUE(Contem(segunda, u"Último nsr coletado: 300"));
  EXPECT_TRUE(Contem(segunda, u"Último nsr coletado: 200"));
  EXPECT_FALSE(Contem(segunda, u"Criando tabela"));
  EXPECT_EQ(bancos.Afd(kRecepcao), recepcao);
  EXPECT_EQ(bancos.Marcacoes(kRecepcao), Batidas(recepcao));
  EXPECT_EQ(bancos.Marcacoes(kPortaria), Batidas(portaria));
}

// An AFD database name that would change the statements ends the pass before
// any clock is asked and any table is named with it.
TEST(Coleta, UnsafeAfdDatabaseNameEndsThePassAndTouchesNothing) {
  testing::TempDir dir;
  testing::MakeWorkspace(dir.Path());
  const auto ini = dir.Path() / "SISTEMA.INI";
  std::string texto = testing::ReadText(ini);
  const std::string nome = "databaseAFD=halvoret_afd";
  texto.replace(texto.find(nome), nome.size(), nome + ".dbo.tbrep; --");
  std::ofstream(ini, std::ios::binary | std::ios::trunc) << texto;

  const pid_t pid = Inicia(dir.Path());
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  const std::string saida = testing::ReadText(dir.Path() / "saida.txt");
  EXPECT_TRUE(Contem(saida,
                     u"EXCEÇÃO: Nome do banco AFD inválido, nenhuma coleta realizada: "
                     u"halvoret_afd.dbo.tbrep; --"))
      << saida;
  EXPECT_FALSE(Contem(saida, u"Verificando novos registros..."));
  Bancos bancos(dir.Path());
  EXPECT_EQ(bancos.Coluna(u"select count(*) as v from tbrep"), Linhas{u"7"});
  EXPECT_EQ(bancos.Coluna(u"select count(*) as v from halvoret_afd.dbo.sqlite_master where name "
                          u"like 'tbafd%'"),
            Linhas{u"0"});
}

size_t Vezes(const std::string& texto, const std::u16string& linha) {
  const std::string procurada = Utf16ToUtf8(linha);
  size_t vezes = 0;
  for (size_t at = texto.find(procurada); at != std::string::npos;
       at = texto.find(procurada, at + procurada.size())) {
    ++vezes;
  }
  return vezes;
}

// An AFD database and a clock id that start with digits are collected as any
// other. A row that is no NSR, put into the clock's table by someone else,
// then stops that clock's collection with one line per pass, and the table
// is not created again.
TEST(Coleta, NamesStartingWithDigitsCollectAndAForeignNsrIsReportedOncePerPass) {
  testing::TempDir dir;
  const auto frota = dir.Path() / "frota.json";
  std::ofstream(frota) << R"({"relogios": [{
    "endereco": "192.168.0.101", "porta": 3000, "numeroSerie": "123",
    "versaoFirmware": "5.02",
    "funcionarios": [{"nome": "ANA SOUZA", "chave": "12345678909"}],
    "registros": {"quantidade": 5, "inicio": "2026-11-02T07:00"}}]})";
  testing::MakeWorkspace(dir.Path(), frota);
  std::filesystem::rename(dir.Path() / "halvoret_afd.db", dir.Path() / "2024afd.db");
  const auto ini = dir.Path() / "SISTEMA.INI";
  std::string texto = testing::ReadText(ini);
  const std::string nome = "databaseAFD=halvoret_afd";
  texto.replace(texto.find(nome), nome.size(), "databaseAFD=2024afd");
  std::ofstream(ini, std::ios::binary | std::ios::trunc) << texto;
  Bancos bancos(dir.Path());
  bancos.Executa(u"update tbrep set idrep = '123' where idrep = '" + kRecepcao + u"'");
  const Linhas registros = Registros(frota, u"192.168.0.101");
  const std::u16string tabela = u"[2024afd].dbo.[tbafd_123]";

  const std::string primeira = Passa(dir.Path(), {"--once"}, testing::kPassagemComFalha);
  EXPECT_TRUE(Contem(primeira, u"Criando tabela 2024afd.dbo.tbafd_123")) << primeira;
  EXPECT_EQ(bancos.Coluna(u"select conteudo as v from " + tabela + u" order by nsr"), registros);
  EXPECT_EQ(bancos.Marcacoes(u"123"), Batidas(registros));

  bancos.Executa(u"insert into " + tabela +
                 u" (nsr, tiporeg, conteudo, importado) values ('X12', '3', 'x', 'N')");
  const std::u16string aviso =
      u"Último nsr da tabela 2024afd.dbo.tbafd_123 não pôde ser lido, coleta não realizada: "
      u"'X12' não é um valor inteiro válido";
  for (int passo = 0; passo < 2; ++passo) {
    const std::string saida = Passa(dir.Path(), {"--once"}, testing::kPassagemComFalha);
    // Once as a line of its own; the summary repeats it as the clock's reason.
    EXPECT_EQ(Vezes(saida, u" - " + aviso + u"\n"), 1u) << saida;
    EXPECT_FALSE(Contem(saida, u"Criando tabela")) << saida;
    EXPECT_FALSE(Contem(saida, u"EXCEÇÃO")) << saida;
  }
  EXPECT_EQ(bancos.Coluna(u"select count(*) as v from " + tabela),
            Linhas{ToU16(registros.size() + 1)});
}

// A process stopped for good between two records (SIGKILL, as a power cut or
// a killed task would) loses nothing: the next run resumes after the last
// stored NSR and every record ends up stored and imported exactly once.
TEST(Coleta, ProcessKilledMidCollectionLosesNothing) {
  testing::TempDir dir;
  const auto frota = dir.Path() / "frota.json";
  // Every exchange with the clock takes 30 ms: records arrive slowly enough
  // for the process to be stopped among them.
  std::ofstream(frota) << R"({"relogios": [{
    "endereco": "192.168.0.101", "porta": 3000, "numeroSerie": "00014003750012345",
    "versaoFirmware": "5.02",
    "funcionarios": [{"nome": "ANA SOUZA", "chave": "12345678909"}],
    "registros": {"quantidade": 120, "inicio": "2026-11-02T07:00"},
    "falhas": {"atrasoMs": 30}}]})";
  testing::MakeWorkspace(dir.Path(), frota);
  const Linhas registros = Registros(frota, u"192.168.0.101");
  ASSERT_EQ(registros.size(), 120u);

  const pid_t pid = Inicia(dir.Path());
  Bancos bancos(dir.Path());
  size_t gravados = 0;
  for (auto limite = std::chrono::steady_clock::now() + 60s;
       gravados < 20 && std::chrono::steady_clock::now() < limite;
       std::this_thread::sleep_for(5ms)) {
    try {
      gravados = bancos.Afd(kRecepcao).size();
    } catch (const std::exception&) {
      // the table is not there yet
    }
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  const Linhas antes = bancos.Afd(kRecepcao);
  ASSERT_GE(antes.size(), 20u);
  ASSERT_LT(antes.size(), registros.size()) << "the pass ended before it was stopped";
  EXPECT_EQ(antes, Linhas(registros.begin(), registros.begin() + antes.size()));

  const std::string segunda = Passa(dir.Path(), {"--once"}, testing::kPassagemComFalha);
  EXPECT_TRUE(Contem(segunda, u"Último nsr coletado: " + ToU16(antes.size())));
  EXPECT_EQ(bancos.Afd(kRecepcao), registros);
  EXPECT_EQ(bancos.Marcacoes(kRecepcao), Batidas(registros));
}

// A clock that reports a serial with a line break and a terminal escape gets
// one log line, with those characters written out, in the console and in the
// file: it can neither add a line of its own nor move the reader's terminal.
TEST(Coleta, SerialWithLineBreaksAndEscapesCannotForgeALogLine) {
  testing::TempDir dir;
  const auto frota = dir.Path() / "frota.json";
  std::ofstream(frota) << R"({"relogios": [{
    "endereco": "192.168.0.101", "porta": 3000, "versaoFirmware": "5.02",
    "numeroSerie": "X\r\n19:00:00,000 - Coleta realizada!\u001b[2J"}]})";
  testing::MakeWorkspace(dir.Path(), frota);

  const std::string saida = Passa(dir.Path(), {"--once"}, testing::kPassagemComFalha);
  std::string arquivo;
  for (const auto& entrada : std::filesystem::directory_iterator(dir.Path())) {
    if (entrada.path().filename().string().starts_with("log_"))
      arquivo += testing::ReadText(entrada.path());
  }
  const std::string escapada =
      "Número do rep identificado é diferente do cadastrado: 00014003750012345/"
      "X\\r\\n19:00:00,000 - Coleta realizada!\\x1B[2J";
  for (const std::string& texto : {saida, arquivo}) {
    const size_t onde = texto.find(" - " + escapada);
    ASSERT_NE(onde, std::string::npos) << texto;
    const size_t fim = onde + 3 + escapada.size();
    EXPECT_TRUE(fim < texto.size() && (texto[fim] == '\r' || texto[fim] == '\n')) << texto;
    EXPECT_EQ(texto.find('\x1b'), std::string::npos) << texto;
    EXPECT_EQ(texto.find("\n19:00:00,000 - Coleta realizada!"), std::string::npos) << texto;
  }
}

#endif

}  // namespace
}  // namespace quelvar

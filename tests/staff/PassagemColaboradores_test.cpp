// The real executable on the demo workspace: two passes, then the databases.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/Utf.h"
#include "external/database/Connection.h"
#include "staff/StaffFixture.h"
#include "support/TempDir.h"
#include "support/Workspace.h"

namespace quelvar::staff {
namespace {

using ::testing::ElementsAre;

// One pass of the executable; its console lines without the time in front.
std::vector<std::string> Passagem(const std::filesystem::path& pasta) {
  // The executable path comes from the environment; without it the check fails and an empty list
  // is returned instead of running a broken command.
  const char* exe = std::getenv("QUELVAR_EXE");
  EXPECT_NE(exe, nullptr);
  if (!exe) return {};
  const auto saida = pasta / "saida.txt";
  // Paths are quoted, and both output streams go to one file so the console lines can be read back
  // in order.
  const std::string comando = "\"" + std::string(exe) + "\" --once --dir \"" + pasta.string() +
                              "\" > \"" + saida.string() + "\" 2>&1";
  // The demo's clocks 12347 and 12348 fail by design: the pass ends, exit 2.
  const int estado = std::system(comando.c_str());
#ifdef _WIN32
  // On Windows std::system returns the command's exit code directly.
  const int codigo = estado;
#else
  // Elsewhere the wait status is decoded; a process ended by a signal gives -1 and fails the
  // check.
  const int codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
#endif
  EXPECT_EQ(codigo, 2) << comando;
  std::ifstream arquivo(saida);
  std::vector<std::string> linhas;
  for (std::string linha; std::getline(arquivo, linha);) {
    // Drops a trailing carriage return left by CRLF output.
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    const size_t traco = linha.find(" - ");
    // Strips a time prefix only when the first " - " sits within 12 characters: in "10:15:30 -
    // Enviando 123.456.789-09 - Ana Souza" it is at 8, so 11 characters go and the later dash
    // stays.
    if (traco != std::string::npos && traco <= 12) linha.erase(0, traco + 3);
    if (!linha.empty()) linhas.push_back(linha);
  }
  return linhas;
}

// The lines logged during one clock's turn.
std::vector<std::string> TurnoDe(const std::vector<std::string>& linhas,
                                 const std::string& relogio) {
  std::vector<std::string> turno;
  bool dentro = false;
  for (const auto& linha : linhas) {
    // A Verificando line opens a turn, and the turn belongs to the clock only when its id appears
    // on that line.
    if (linha.rfind("Verificando: ", 0) == 0) dentro = linha.find(relogio) != std::string::npos;
    // The closing check runs before appending, so neither the closing line nor the Verificando
    // line joins the turn.
    if (linha == "Tudo sincronizado" || linha.rfind("Resumo: ", 0) == 0) dentro = false;
    if (dentro && linha.rfind("Verificando", 0) != 0) turno.push_back(linha);
  }
  return turno;
}

std::vector<std::string> EnvioDe(const std::vector<std::string>& turno) {
  std::vector<std::string> envio;
  for (const auto& linha : turno) {
    // Drops collection, creation and record-count lines, leaving only the employee delivery
    // messages.
    if (linha.rfind("Coleta", 0) == 0 || linha.rfind("Verificando", 0) == 0 ||
        linha.rfind("Criando", 0) == 0 || linha.rfind("Último", 0) == 0 ||
        linha.find(" registro(s) gravado(s)") != std::string::npos ||
        linha == "Nenhum registro novo") {
      continue;
    }
    envio.push_back(linha);
  }
  return envio;
}

TEST(PassagemColaboradoresTest, DemoPassesDeliverOnlyToClocksThatAnswered) {
  quelvar::testing::TempDir pasta;
  quelvar::testing::MakeWorkspace(pasta.Path());

  // Both passes run against the same folder, so the second pass sees the database changes made by
  // the first.
  const auto primeira = Passagem(pasta.Path());
  // The first clock receives four employees, each announced by CPF and name after its header line.
  EXPECT_THAT(
      EnvioDe(TurnoDe(primeira, "00014003750012345")),
      ElementsAre("Iniciando envio dos colaboradores para relógio 671",
                  "Enviando 123.456.789-09 - Ana Souza", "Enviando 529.982.247-25 - Bruno Lima",
                  "Enviando 274.185.963-91 - Igor Nunes", "Enviando 482.915.736-46 - Kátia Lopes"));
  // These lines appear on both passes: the refused employee and the one with no registration in
  // company 1 stay pending and are tried again.
  const std::vector<std::string> recusado = {
      "Enviando 12038889990 - Leandro Pires", "ERRO: ERRO_CPF",
      "Colaborador recusado pelo relógio, fica pendente: PIS 12038889990",
      "Colaborador não enviado: PIS 12040001117 sem cadastro na empresa 1"};
  std::vector<std::string> portaria = {"Iniciando envio dos colaboradores",
                                       "Enviando 120.34567.89-9 - Eduardo Alves",
                                       "Enviando 12098765438 - Fabiana Costa"};
  portaria.insert(portaria.end(), recusado.begin(), recusado.end());
  EXPECT_EQ(EnvioDe(TurnoDe(primeira, "00014003750012346")), portaria);
  // Neither the clock that times out nor the one with another serial gets a
  // word about employees.
  for (const char* calado : {"00014003750012347", "00014003750012348"}) {
    for (const auto& linha : TurnoDe(primeira, calado)) {
      EXPECT_EQ(linha.find("colaboradores"), std::string::npos) << linha;
    }
  }

  const auto segunda = Passagem(pasta.Path());
  // After the first pass the first clock has nothing left to send.
  EXPECT_THAT(EnvioDe(TurnoDe(segunda, "00014003750012345")),
              ElementsAre("Sem lista de colaboradores para enviar"));
  std::vector<std::string> portaria_de_novo = {"Iniciando envio dos colaboradores"};
  portaria_de_novo.insert(portaria_de_novo.end(), recusado.begin(), recusado.end());
  EXPECT_EQ(EnvioDe(TurnoDe(segunda, "00014003750012346")), portaria_de_novo);

  db::Connection afd;
  afd.Settings.Protocol = u"sqlite";
  afd.Settings.Database = (pasta.Path() / "halvoret_afd.db").u16string();
  afd.Connect();
  // Lists the pis of a clock's still-pending queue rows, sorted so the expectations are stable.
  auto pendentes = [&](const std::u16string& idrep) {
    return testing::Coluna(
        afd, u"select pis as v from tbenviorep_" + idrep + u" where enviar = 'S' order by pis");
  };
  // A pis never announced on this clock stays pending after both passes.
  EXPECT_THAT(pendentes(u"00014003750012345"), ElementsAre(u"12036667777"));
  EXPECT_THAT(pendentes(u"00014003750012346"),
              ElementsAre(u"12034445556", u"12038889990", u"12040001117"));
  // The clock that failed keeps its pending row untouched.
  EXPECT_THAT(pendentes(u"00014003750012348"), ElementsAre(u"12040001117"));

  db::Connection aplicacao;
  aplicacao.Settings.Protocol = u"sqlite";
  aplicacao.Settings.Database = (pasta.Path() / "aplicacao.db").u16string();
  aplicacao.Connect();
  // The application database records the second clock's last status text.
  EXPECT_THAT(testing::Coluna(aplicacao,
                              u"select ultimostatus as v from tbrep where idrep = "
                              u"'00014003750012346'"),
              ElementsAre(u"Envio funcionários"));
}

}  // namespace
}  // namespace quelvar::staff

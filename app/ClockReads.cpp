/*
 * Reads from a clock and writes its employer. Each command runs one window operation on the
 * session's clock. A false outcome goes through ClockSession::Failed, giving status 1. Otherwise
 * the named elements are read from the window's Resultado, or from each line of Memo1 for
 * employees, and printed to stdout.
 */
#include <iostream>

#include "ClockCommands.h"
#include "ClockOutput.h"
#include "clock/Documentos.h"
#include "common/Utf.h"

namespace quelvar::app {
namespace {

// Shared by info, config and employer. `command` names the operation in the failure message.
int PrintDocument(ClockSession& session, ClockSession::Operacao operacao, const char* command,
                  std::span<const clock::Elemento> elementos, bool json) {
  if (!session.Executa(operacao)) return session.Failed(command);
  PrintFields(std::cout, LeCampos(session.Janela().Resultado, elementos), json);
  return kExitOk;
}

}  // namespace

int RunInfo(ClockSession& session, const ClockOptions& options) {
  return PrintDocument(session, &clock::TfQuelVar::SolicitaInformacaoRep, "clock info",
                       clock::kIdentificacao, options.json);
}

int RunConfig(ClockSession& session, const ClockOptions& options) {
  return PrintDocument(session, &clock::TfQuelVar::SolicitaConfiguracoes, "clock config",
                       clock::kConfiguracoes, options.json);
}

int RunEmployer(ClockSession& session, const ClockOptions& options) {
  return PrintDocument(session, &clock::TfQuelVar::SolicitaEmpregador, "clock employer",
                       clock::kEmpregador, options.json);
}

int RunEmployees(ClockSession& session, const ClockOptions& options) {
  // Each line of Memo1 holds one employee document, read with the kEmpregado elements. With no
  // lines, the text table prints only the header and JSON prints an empty array.
  if (!session.Executa(&clock::TfQuelVar::SolicitaEmpregados)) {
    return session.Failed("clock employees");
  }
  std::vector<Campos> linhas;
  for (const auto& linha : session.Janela().Memo1.Lines()) {
    linhas.push_back(LeCampos(linha, clock::kEmpregado));
  }
  PrintTable(std::cout, clock::kEmpregado, linhas, options.json);
  return kExitOk;
}

int RunSetEmployer(ClockSession& session, const ClockOptions& options) {
  // The command-line texts arrive as UTF-8 and are converted to UTF-16. --type goes as text, after
  // kInteiro has only checked it.
  if (!session.EnviaEmpresa(Utf8ToUtf16(options.name), Utf8ToUtf16(options.place),
                            Utf8ToUtf16(options.type), Utf8ToUtf16(options.document),
                            Utf8ToUtf16(options.cei))) {
    return session.Failed("clock set-employer");
  }
  std::cout << "empregador gravado em " << session.Where() << '\n';
  return kExitOk;
}

}  // namespace quelvar::app

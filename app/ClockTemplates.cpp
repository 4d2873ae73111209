/*
 * Implements the template list, export, import and delete operations by driving the TfQuelVar
 * window held by a ClockSession. Each operation puts its input into the window's Memo1 as
 * `<pis>`-tagged lines, runs one window method through session.Executa, and reads the result back
 * from Memo1 or mmDigitais. Memo1 is shared state: listing the clock overwrites it, so every CPF
 * list a step needs is copied out before the next window call. Import and delete then list the
 * clock again through Confere, and any mismatch becomes kExitCheckFailed.
 */
#include <algorithm>
#include <iostream>
#include <set>
#include <stdexcept>

#include "ClockCommands.h"
#include "ClockOutput.h"
#include "TemplateFile.h"
#include "clock/LeTag.h"
#include "clock/RegistroDigital.h"
#include "common/Utf.h"

namespace quelvar::app {
namespace {

using clock::TfQuelVar;

// The CPFs of the employee lines the template list leaves in Memo1.
std::vector<std::string> CpfsListados(const TfQuelVar& janela) {
  std::vector<std::string> cpfs;
  for (const auto& linha : janela.Memo1.Lines()) {
    cpfs.push_back(Utf16ToUtf8(clock::LeTag(linha, u"pis")));
  }
  return cpfs;
}

// Writes the same `<pis>` form that CpfsListados reads back, so CPFs from the command line and
// CPFs listed by the clock follow one path.
void PoeCpfs(TfQuelVar& janela, const std::vector<std::string>& cpfs) {
  janela.Memo1.Clear();
  for (const auto& cpf : cpfs) janela.Memo1.Add(u"<pis>" + Utf8ToUtf16(cpf) + u"</pis>");
}

// Lists the clock's CPFs into Memo1 when the command names none, so the
// operations that read Memo1 act on all of them.
bool PreparaCpfs(ClockSession& session, const std::vector<std::string>& cpfs) {
  // An explicit list skips asking the clock, so a CPF the clock lacks still reaches Memo1; export
  // warns about it and delete passes it on.
  if (!cpfs.empty()) {
    PoeCpfs(session.Janela(), cpfs);
    return true;
  }
  return session.Executa(&TfQuelVar::SolicitaListaUusariosBio);
}

// Lists the clock's CPFs again after a change and compares: `presentes` must
// be listed, `ausentes` must not.
int Confere(ClockSession& session, const std::set<std::string>& presentes,
            const std::set<std::string>& ausentes, const char* what) {
  // This listing overwrites Memo1. A failed listing gives kExitCheckFailed rather than
  // session.Failed, because the change itself was already sent.
  if (!session.Executa(&TfQuelVar::SolicitaListaUusariosBio)) {
    std::cerr << "quelvar: " << what << " em " << session.Where()
              << ", mas a lista de digitais do relógio não pôde ser lida para conferir: "
              << Utf16ToUtf8(session.Janela().Resultado) << '\n';
    return kExitCheckFailed;
  }
  const auto lista = CpfsListados(session.Janela());
  const std::set<std::string> listados(lista.begin(), lista.end());
  // Every mismatch is reported, not just the first; the status stays kExitOk only when all of them
  // pass.
  int status = kExitOk;
  for (const auto& cpf : presentes) {
    if (listados.contains(cpf)) continue;
    std::cerr << "quelvar: " << cpf << ": ausente da lista do relógio após a importação\n";
    status = kExitCheckFailed;
  }
  for (const auto& cpf : ausentes) {
    if (!listados.contains(cpf)) continue;
    std::cerr << "quelvar: " << cpf << ": ainda na lista do relógio após a exclusão\n";
    status = kExitCheckFailed;
  }
  return status;
}

}  // namespace

int RunTemplatesList(ClockSession& session, const ClockOptions& options) {
  if (!session.Executa(&TfQuelVar::SolicitaListaUusariosBio)) {
    return session.Failed("clock templates list");
  }
  PrintList(std::cout, CpfsListados(session.Janela()), options.json);
  return kExitOk;
}

int RunTemplatesExport(ClockSession& session, const ClockOptions& options) {
  TfQuelVar& janela = session.Janela();
  if (!PreparaCpfs(session, options.cpfs)) return session.Failed("clock templates list");
  // These are the requested CPFs, copied out before SolicitaBiometrias runs, so each one can be
  // checked later against what came back.
  const std::vector<std::string> pedidos = CpfsListados(janela);
  std::vector<std::u16string> registros;
  // On a clock with no CPFs nothing is requested, and the file is still written with zero records.
  if (!pedidos.empty()) {
    if (!session.Executa(&TfQuelVar::SolicitaBiometrias)) {
      return session.Failed("clock templates export");
    }
    // A position the clock had nothing for comes back without templates;
    // such a record would only be refused on import.
    for (const auto& linha : janela.mmDigitais.Lines()) {
      if (clock::ProblemaRegistroDigital(linha).empty()) registros.push_back(linha);
    }
  }
  // A requested CPF with no valid record only gets a warning; the exit status stays kExitOk.
  std::set<std::string> exportados;
  for (const auto& registro : registros) {
    exportados.insert(Utf16ToUtf8(clock::LeTag(registro, u"pis")));
  }
  for (const auto& cpf : pedidos) {
    if (!exportados.contains(cpf)) {
      std::cerr << "quelvar: " << cpf
                << ": o relógio não tem digitais deste CPF; deixado de fora\n";
    }
  }
  try {
    WriteTemplateFile(options.file, registros);
  } catch (const std::exception& erro) {
    std::cerr << "quelvar: " << erro.what() << '\n';
    return kExitCannotRun;
  }
  (options.file == "-" ? std::cerr : std::cout)
      << registros.size() << " registro(s) de digitais exportado(s) de " << session.Where()
      << (options.file == "-" ? std::string() : " para " + options.file) << '\n';
  return kExitOk;
}

int RunTemplatesImport(ClockSession& session, const ClockOptions& options) {
  std::vector<std::u16string> registros;
  try {
    // ReadTemplateFile throws on the first invalid line, so nothing is sent unless the whole file
    // is valid.
    registros = ReadTemplateFile(options.file);
  } catch (const std::exception& erro) {
    std::cerr << "quelvar: " << erro.what() << '\n';
    return kExitCannotRun;
  }
  if (registros.empty()) {
    std::cerr << "quelvar: " << options.file << " não tem registros de digitais; nada enviado\n";
    return kExitCannotRun;
  }
  TfQuelVar& janela = session.Janela();
  // The set merges two records of one CPF into one check, while the summary still counts every
  // record.
  janela.Memo1.Clear();
  std::set<std::string> cpfs;
  for (const auto& registro : registros) {
    janela.Memo1.Add(registro);
    cpfs.insert(Utf16ToUtf8(clock::LeTag(registro, u"pis")));
  }
  if (!session.Executa(&TfQuelVar::EnviaBiometrias)) {
    return session.Failed("clock templates import");
  }
  const int status = Confere(session, cpfs, {}, "digitais enviadas");
  if (status == kExitOk) {
    std::cout << registros.size() << " registro(s) de digitais importado(s) em " << session.Where()
              << '\n';
  }
  return status;
}

int RunTemplatesDelete(ClockSession& session, const ClockOptions& options) {
  TfQuelVar& janela = session.Janela();
  // --all passes an empty list, which makes PreparaCpfs list the whole clock and ignore any CPFs
  // given.
  if (!PreparaCpfs(session, options.all ? std::vector<std::string>{} : options.cpfs)) {
    return session.Failed("clock templates list");
  }
  const std::vector<std::string> lista = CpfsListados(janela);
  // Nothing is listed, so ExcluiBiometrias is never called and the run counts as success.
  if (lista.empty()) {
    std::cout << "o relógio em " << session.Where() << " não tem digitais; nada excluído\n";
    return kExitOk;
  }
  if (!session.Executa(&TfQuelVar::ExcluiBiometrias)) {
    return session.Failed("clock templates delete");
  }
  // This is taken from Memo1 before Confere overwrites it with the new listing.
  const std::set<std::string> cpfs(lista.begin(), lista.end());
  const int status = Confere(session, {}, cpfs, "digitais excluídas");
  if (status == kExitOk) {
    std::cout << "digitais de " << cpfs.size() << " CPF(s) excluídas em " << session.Where()
              << '\n';
  }
  return status;
}

}  // namespace quelvar::app

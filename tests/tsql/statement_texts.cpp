// Writes, as JSON, every statement text the product can send to SQL Server,
// taken from the code that builds it, as it reaches the server (named
// parameters already turned into markers). tsql_check.py parses them.
//
// A new builder is one more Add line below.

#include <nlohmann/json.hpp>

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "collect/EsquemaAfd.h"
#include "collect/InstrucoesAfd.h"
#include "collect/InstrucoesEntregas.h"
#include "collect/InstrucoesLivroColeta.h"
#include "common/Utf.h"
#include "external/database/NamedParameters.h"
#include "external/database/Query.h"
#include "external/database/SchemaVersionStatements.h"
#include "external/database/ServerLock.h"
#include "health/HealthStatements.h"
#include "host/CatalogueProbes.h"
#include "host/pass/ListaRelogios.h"
#include "staff/Instrucoes.h"

namespace {

using namespace quelvar;

// Names as a real installation may have them: a database and a clock id that
// start with digits.
constexpr std::u16string_view kBancoAfd = u"2024afd";
// A clock id with leading zeros, which a numeric conversion would lose, passed to the builders
// that take a clock id.
constexpr std::u16string_view kIdrep = u"00014003750012345";
// The server description given to the probes that take one: TextoExisteTabelaAfd, AfdTablesProbe
// and ImportProcedureProbe.
constexpr std::u16string_view kSqlServer = u"Microsoft SQL Server 16.00.4135";

// Collects named statement texts into a JSON array of {name, sql} objects, kept in the order they
// are added; main prints the array once at the end.
class Texts {
 public:
  void Add(std::string name, const std::vector<std::u16string>& lines) {
    std::u16string text;
    // Lines are joined with \r\n and nothing after the last: {"a", "b"} gives "a\r\nb", and an
    // empty list gives an empty text.
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? u"\r\n" : u"") + lines[i];
    Add(std::move(name), text);
  }
  void Add(std::string name, const std::u16string& text) {
    // ToPositional turns named parameters into markers, so the recorded sql is the text the server
    // receives; it is converted to UTF-8 for JSON.
    out_.push_back({{"name", std::move(name)}, {"sql", Utf16ToUtf8(db::ToPositional(text).sql)}});
  }
  const nlohmann::json& Json() const { return out_; }

 private:
  // Starts as an empty array, so output with no entries still dumps as [] rather than null.
  nlohmann::json out_ = nlohmann::json::array();
};

// Every step of a family of our own tables: its probe and its statements.
void AddSteps(Texts& texts, const std::string& prefix, const db::SchemaFamily& family) {
  // Each entry is labelled with its step's version: prefix "health/EsquemaSaude" and version 2
  // give "health/EsquemaSaude step 2"; a step with several statements yields several entries under
  // that one name.
  for (const auto& step : family.steps) {
    const std::string name = prefix + " step " + std::to_string(step.version);
    // A step without an applied probe adds no probe entry.
    if (!step.applied_probe.empty()) texts.Add(name + " probe", step.applied_probe);
    for (const auto& statement : step.statements) texts.Add(name, statement);
  }
}

std::u16string ClockList() {
  // The connection exists only because Query needs one; EscreveListaRelogios writes into the query
  // and StatementText reads the text back.
  db::Connection unused;
  db::Query query(unused);
  host::EscreveListaRelogios(query);
  return query.StatementText();
}

}  // namespace

// Each Add is one JSON entry, and the order of the calls here is the order of the output.
int main() {
  Texts texts;
  texts.Add("host/pass/ListaRelogios", ClockList());
  texts.Add("staff/TextoFilaEnvio", staff::TextoFilaEnvio(kBancoAfd, kIdrep));
  texts.Add("staff/TextoDadosColaborador", staff::TextoDadosColaborador());
  texts.Add("staff/TextoHistoricoOperacao", staff::TextoHistoricoOperacao(kBancoAfd, kIdrep));
  texts.Add("staff/TextoInsereColabRep", staff::TextoInsereColabRep());
  texts.Add("staff/TextoExcluiColabRep", staff::TextoExcluiColabRep());
  texts.Add("staff/TextoConcluiEnvio", staff::TextoConcluiEnvio(kBancoAfd, kIdrep));
  // The per-clock AFD table name, reused by every builder below that works on that table.
  const std::u16string tabela = collect::TabelaAfd(kBancoAfd, kIdrep);
  texts.Add("collect/TextoMaiorNsr", collect::TextoMaiorNsr(tabela));
  texts.Add("collect/TextoExisteTabelaAfd",
            collect::TextoExisteTabelaAfd(kSqlServer, kBancoAfd, kIdrep));
  texts.Add("collect/TextoCriaTabelaAfd", collect::TextoCriaTabelaAfd(tabela));
  texts.Add("collect/TextoInsereAfd", collect::TextoInsereAfd(tabela));
  texts.Add("collect/TextoContaNsr", collect::TextoContaNsr(tabela));
  texts.Add("collect/TextoImportaAfd", collect::TextoImportaAfd());
  texts.Add("collect/TextoAtualizaStatus", collect::TextoAtualizaStatus());
  // The collection ledger's table within the AFD database, shared by the ledger builders that
  // follow.
  const std::u16string livro = collect::TabelaLivroColeta(kBancoAfd);
  AddSteps(texts, "collect/EsquemaLivroColeta", collect::EsquemaLivroColeta(kBancoAfd));
  texts.Add("collect/TextoMaiorNsrLivro", collect::TextoMaiorNsrLivro(livro));
  texts.Add("collect/TextoRegistraPendencia", collect::TextoRegistraPendencia(livro));
  texts.Add("collect/TextoATentar", collect::TextoATentar(livro));
  texts.Add("collect/TextoDescartaAPartirDe", collect::TextoDescartaAPartirDe(livro));
  texts.Add("collect/TextoResolvePendencia", collect::TextoResolvePendencia(livro));
  texts.Add("collect/TextoLeTentativas", collect::TextoLeTentativas(livro));
  texts.Add("collect/TextoContaTentativa", collect::TextoContaTentativa(livro));
  texts.Add("collect/TextoContagemLivro", collect::TextoContagemLivro(livro));
  AddSteps(texts, "collect/EsquemaEntregas", collect::EsquemaEntregas());
  texts.Add("collect/TextoInsereEntrega", collect::TextoInsereEntrega());
  texts.Add("collect/TextoEntregaSemLinha", collect::TextoEntregaSemLinha(tabela));
  texts.Add("collect/TextoMarcaEntrega", collect::TextoMarcaEntrega());
  texts.Add("collect/TextoEsqueceEntrega", collect::TextoEsqueceEntrega());
  // The schema versions table, shared by the db version builders that follow.
  const std::u16string versoes = collect::TabelaVersoesEsquema(kBancoAfd);
  texts.Add("db/VersionTableProbe", db::VersionTableProbe(versoes));
  texts.Add("db/VersionTableCreate", db::VersionTableCreate(versoes));
  texts.Add("db/VersionRead", db::VersionRead(versoes));
  texts.Add("db/VersionRowInsert", db::VersionRowInsert(versoes));
  texts.Add("db/VersionRowLock", db::VersionRowLock(versoes));
  texts.Add("db/VersionWrite", db::VersionWrite(versoes));
  texts.Add("db/ServerLockStatement", db::ServerLockStatement());
  texts.Add("db/ServerUnlockStatement", db::ServerUnlockStatement());
  texts.Add("check/AfdTablesProbe", host::AfdTablesProbe(kSqlServer, kBancoAfd));
  texts.Add("check/ImportProcedureProbe", host::ImportProcedureProbe(kSqlServer));
  // The table's first form and each column it gained.
  AddSteps(texts, "health/EsquemaSaude", health::EsquemaSaude(kBancoAfd));
  texts.Add("health/TextoInsereSaude", health::TextoInsereSaude(kBancoAfd));
  texts.Add("health/TextoGravaSaude", health::TextoGravaSaude(kBancoAfd));
  texts.Add("health/TextoLeSaude", health::TextoLeSaude(kBancoAfd, {}));
  // Passes dhiniciofalhas, the column the older health table gained, as the second argument; the
  // entry's name marks this as the text used before the upgrade.
  texts.Add("health/TextoLeSaudeRelogio (before the upgrade)",
            health::TextoLeSaudeRelogio(kBancoAfd, {u"dhiniciofalhas"}));
  // dump(1) pretty-prints with one-space indentation, followed by a newline.
  std::cout << texts.Json().dump(1) << '\n';
  return 0;
}

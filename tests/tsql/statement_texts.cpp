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

#include "collect/InstrucoesAfd.h"
#include "common/Utf.h"
#include "external/database/NamedParameters.h"
#include "external/database/Query.h"
#include "external/database/ServerLock.h"
#include "health/HealthStatements.h"
#include "host/CatalogueProbes.h"
#include "host/ListaRelogios.h"
#include "staff/Instrucoes.h"

namespace {

using namespace quelvar;

// Names as a real installation may have them: a database and a clock id that
// start with digits.
constexpr std::u16string_view kBancoAfd = u"2024afd";
constexpr std::u16string_view kIdrep = u"00014003750012345";
constexpr std::u16string_view kSqlServer = u"Microsoft SQL Server 16.00.4135";

class Texts {
 public:
  void Add(std::string name, const std::vector<std::u16string>& lines) {
    std::u16string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? u"\r\n" : u"") + lines[i];
    Add(std::move(name), text);
  }
  void Add(std::string name, const std::u16string& text) {
    out_.push_back({{"name", std::move(name)}, {"sql", Utf16ToUtf8(db::ToPositional(text).sql)}});
  }
  const nlohmann::json& Json() const { return out_; }

 private:
  nlohmann::json out_ = nlohmann::json::array();
};

std::u16string ClockList() {
  db::Connection unused;
  db::Query query(unused);
  host::EscreveListaRelogios(query);
  return query.StatementText();
}

}  // namespace

int main() {
  Texts texts;
  texts.Add("host/ListaRelogios", ClockList());
  texts.Add("staff/TextoFilaEnvio", staff::TextoFilaEnvio(kBancoAfd, kIdrep));
  texts.Add("staff/TextoDadosColaborador", staff::TextoDadosColaborador());
  texts.Add("staff/TextoHistoricoOperacao", staff::TextoHistoricoOperacao(kBancoAfd, kIdrep));
  texts.Add("staff/TextoInsereColabRep", staff::TextoInsereColabRep());
  texts.Add("staff/TextoExcluiColabRep", staff::TextoExcluiColabRep());
  texts.Add("staff/TextoConcluiEnvio", staff::TextoConcluiEnvio(kBancoAfd, kIdrep));
  const std::u16string tabela = collect::TabelaAfd(kBancoAfd, kIdrep);
  texts.Add("collect/TextoMaiorNsr", collect::TextoMaiorNsr(tabela));
  texts.Add("collect/TextoExisteTabelaAfd",
            collect::TextoExisteTabelaAfd(kSqlServer, kBancoAfd, kIdrep));
  texts.Add("collect/TextoCriaTabelaAfd", collect::TextoCriaTabelaAfd(tabela));
  texts.Add("collect/TextoInsereAfd", collect::TextoInsereAfd(tabela));
  texts.Add("collect/TextoContaNsr", collect::TextoContaNsr(tabela));
  texts.Add("collect/TextoImportaAfd", collect::TextoImportaAfd());
  texts.Add("collect/TextoAtualizaStatus", collect::TextoAtualizaStatus());
  texts.Add("db/ServerLockStatement", db::ServerLockStatement());
  texts.Add("db/ServerUnlockStatement", db::ServerUnlockStatement());
  texts.Add("check/AfdTablesProbe", host::AfdTablesProbe(kSqlServer, kBancoAfd));
  texts.Add("check/ImportProcedureProbe", host::ImportProcedureProbe(kSqlServer));
  texts.Add("health/TextoCriaTabelaSaude", health::TextoCriaTabelaSaude(kBancoAfd));
  for (const auto& coluna : health::ColunasAcrescentadasSaude()) {
    texts.Add("health/TextoProvaColunaSaude", health::TextoProvaColunaSaude(kBancoAfd, coluna));
    texts.Add("health/TextoAcrescentaColunaSaude",
              health::TextoAcrescentaColunaSaude(kBancoAfd, coluna));
  }
  texts.Add("health/TextoInsereSaude", health::TextoInsereSaude(kBancoAfd));
  texts.Add("health/TextoGravaSaude", health::TextoGravaSaude(kBancoAfd));
  texts.Add("health/TextoLeSaude", health::TextoLeSaude(kBancoAfd, {}));
  texts.Add("health/TextoLeSaudeRelogio (before the upgrade)",
            health::TextoLeSaudeRelogio(kBancoAfd, {u"dhiniciofalhas"}));
  std::cout << texts.Json().dump(1) << '\n';
  return 0;
}

#include "health/HealthStore.h"

#include <ctime>
#include <utility>

#include "common/LocalTime.h"
#include "external/database/EnsureTable.h"
#include "external/database/Query.h"
#include "health/HealthStatements.h"

namespace quelvar::health {
namespace {

void Prepara(db::Query& query, const Linhas& linhas) {
  for (const auto& linha : linhas) query.SQL.Add(linha);
}

// The servers give a datetime back in their own forms ("...T...", or with
// milliseconds); readers get "yyyy-mm-dd hh:mm:ss".
std::u16string HoraLida(std::u16string text) {
  if (text.size() > 19) text.resize(19);
  if (text.size() > 10 && text[10] == u'T') text[10] = u' ';
  return text;
}

ClockHealth LeLinha(const db::Query& query) {
  ClockHealth row;
  row.idrep = query.FieldByName(u"idrep").AsString();
  row.descricao = query.FieldByName(u"descricao").AsString();
  row.ultima_tentativa = HoraLida(query.FieldByName(u"dhultimatentativa").AsString());
  row.ultimo_sucesso = HoraLida(query.FieldByName(u"dhultimosucesso").AsString());
  row.falhas_seguidas = static_cast<std::int32_t>(query.FieldByName(u"falhasseguidas").AsInteger());
  row.ultima_falha = query.FieldByName(u"ultimafalha").AsString();
  row.registros_ultima_passagem = query.FieldByName(u"registrosultimapassagem").AsInteger();
  row.registros_hoje = query.FieldByName(u"registroshoje").AsInteger();
  row.dia_registros = query.FieldByName(u"diaregistros").AsString();
  row.maior_nsr = query.FieldByName(u"maiornsr").AsInteger();
  row.aguardando = query.FieldByName(u"aguardando").AsInteger();
  row.perdidos = query.FieldByName(u"perdidos").AsInteger();
  row.duracao_ms = query.FieldByName(u"duracaoms").AsInteger();
  row.inicio_falhas = HoraLida(query.FieldByName(u"dhiniciofalhas").AsString());
  return row;
}

std::u16string Formata(const char* format, std::chrono::system_clock::time_point moment) {
  const std::tm fields = LocalFields(moment);
  char text[32];
  const size_t n = std::strftime(text, sizeof text, format, &fields);
  return std::u16string(text, text + n);
}

}  // namespace

std::u16string HoraIso(std::chrono::system_clock::time_point moment) {
  return Formata("%Y-%m-%dT%H:%M:%S", moment);
}

HealthStore::HealthStore(db::Connection& connection, std::u16string banco_afd)
    : connection_(connection), banco_afd_(std::move(banco_afd)) {}

bool HealthStore::TabelaExiste() {
  if (tabela_existe_) return true;
  tabela_existe_ = db::TableAnswers(connection_, TextoProvaTabelaSaude(banco_afd_));
  if (!tabela_existe_) return false;
  colunas_ausentes_.clear();
  for (const auto& coluna : ColunasAcrescentadasSaude()) {
    if (!db::TableAnswers(connection_, TextoProvaColunaSaude(banco_afd_, coluna))) {
      colunas_ausentes_.push_back(coluna.nome);
    }
  }
  return true;
}

void HealthStore::GaranteTabela() {
  if (tabela_existe_ && colunas_ausentes_.empty()) return;
  db::EnsureTable(connection_, TextoProvaTabelaSaude(banco_afd_), TextoCriaTabelaSaude(banco_afd_));
  // Each step is its own probe and change, so a site that stopped half-way
  // (or another instance upgrading at the same moment) just carries on.
  for (const auto& coluna : ColunasAcrescentadasSaude()) {
    db::EnsureTable(connection_, TextoProvaColunaSaude(banco_afd_, coluna),
                    TextoAcrescentaColunaSaude(banco_afd_, coluna));
  }
  tabela_existe_ = true;
  colunas_ausentes_.clear();
}

void HealthStore::Grava(const collect::ResultadoTurno& turno, const LedgerCounts& ledger) {
  GaranteTabela();
  db::Query insere(connection_);
  Prepara(insere, TextoInsereSaude(banco_afd_));
  insere.ParamText(u"idrep", turno.idrep);
  insere.ParamText(u"descricao", turno.descricao);
  insere.ExecSQL();

  const auto fim =
      turno.inicio + std::chrono::duration_cast<std::chrono::system_clock::duration>(turno.duracao);
  db::Query grava(connection_);
  Prepara(grava, TextoGravaSaude(banco_afd_));
  grava.ParamText(u"idrep", turno.idrep);
  grava.ParamText(u"descricao", turno.descricao);
  grava.ParamText(u"inicio", HoraIso(turno.inicio));
  grava.ParamText(u"fim", HoraIso(fim));
  grava.ParamInteger(u"falhou", turno.Falhou() ? 1 : 0);
  grava.ParamText(u"falha", turno.falha.substr(0, 1000));
  grava.ParamInteger(u"registros", turno.registros_gravados);
  grava.ParamText(u"dia", Formata("%Y-%m-%d", turno.inicio));
  grava.ParamInteger(u"maiornsr", turno.maior_nsr);
  grava.ParamInteger(u"aguardando", ledger.aguardando);
  grava.ParamInteger(u"perdidos", ledger.perdidos);
  grava.ParamInteger(u"duracaoms", turno.duracao.count());
  grava.ExecSQL();
}

std::optional<ClockHealth> HealthStore::Le(const std::u16string& idrep) {
  if (!TabelaExiste()) return std::nullopt;
  db::Query query(connection_);
  Prepara(query, TextoLeSaudeRelogio(banco_afd_, colunas_ausentes_));
  query.ParamText(u"idrep", idrep);
  query.Open();
  if (query.Eof()) return std::nullopt;
  return LeLinha(query);
}

std::vector<ClockHealth> HealthStore::LeTodos() {
  if (!TabelaExiste()) return {};
  db::Query query(connection_);
  Prepara(query, TextoLeSaude(banco_afd_, colunas_ausentes_));
  query.Open();
  std::vector<ClockHealth> rows;
  for (; !query.Eof(); query.Next()) rows.push_back(LeLinha(query));
  return rows;
}

}  // namespace quelvar::health

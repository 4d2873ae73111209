/*
 * Keeps one health row per clock in the AFD database and computes each new row from the previous
 * one. AplicaTurno turns the row before and a finished turn into the row after; Grava then ensures
 * the schema and writes that row whole with an insert-if-missing followed by an update. Le and
 * LeTodos never create anything: they probe the table and its added columns once, cache which
 * columns are absent, and select those as null. Times travel as "yyyy-mm-dd hh:mm:ss" in memory
 * and are switched to the 'T' form only when bound for writing.
 */
#include "health/HealthStore.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "collect/EsquemaAfd.h"
#include "common/LocalTime.h"
#include "external/database/EnsureTable.h"
#include "external/database/Query.h"
#include "health/HealthStatements.h"

namespace quelvar::health {
namespace {

// The servers give a datetime back in their own forms ("...T...", or with
// milliseconds); readers get "yyyy-mm-dd hh:mm:ss".
std::u16string HoraLida(std::u16string text) {
  // Keeps the first 19 characters, the date and time to the second, so a value with milliseconds
  // or a zone suffix shrinks to the reader form.
  if (text.size() > 19) text.resize(19);
  // Only a 'T' at index 10 is swapped; shorter text, such as an empty value, comes back unchanged.
  if (text.size() > 10 && text[10] == u'T') text[10] = u' ';
  return text;
}

// A time as readers get it, in the form both servers take; empty stays
// empty (the statement stores no time).
std::u16string HoraGravada(std::u16string text) {
  // Inverse of HoraLida; text of 10 characters or fewer, empty included, passes unchanged so that
  // nullif in TextoGravaSaude stores null.
  if (text.size() > 10 && text[10] == u' ') text[10] = u'T';
  return text;
}

// Reads the current row by column name; dhiniciofalhas resolves even on an older table because the
// select aliases null under that name.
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

// strftime returns 0 when the text does not fit the 32-byte buffer, which yields an empty string;
// the formats used here need 19 or 10 characters. Each ASCII byte widens to one char16_t.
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

std::u16string HoraLocal(std::chrono::system_clock::time_point moment) {
  return Formata("%Y-%m-%d %H:%M:%S", moment);
}

HealthStore::HealthStore(db::Connection& connection, std::u16string banco_afd)
    : connection_(connection), banco_afd_(std::move(banco_afd)) {}

// Only a found table is cached: a missing one is probed again on the next call. Once found, each
// added column is probed, and the missing names are kept for the selects.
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

// Runs the whole schema upgrade unless the table is known and complete; each step probes before
// applying, so running it against an existing table is harmless, after which every column is taken
// as present.
void HealthStore::GaranteTabela() {
  if (tabela_existe_ && colunas_ausentes_.empty()) return;
  collect::AtualizaEsquema(connection_, banco_afd_, EsquemaSaude(banco_afd_));
  tabela_existe_ = true;
  colunas_ausentes_.clear();
}

// The insert gives a new clock a row with the column defaults; the update then overwrites every
// column, and without the insert it would match no row.
void HealthStore::Grava(const ClockHealth& saude) {
  GaranteTabela();
  db::Query insere(connection_);
  insere.SQL.AddLines(TextoInsereSaude(banco_afd_));
  insere.ParamText(u"idrep", saude.idrep);
  insere.ParamText(u"descricao", saude.descricao);
  insere.ExecSQL();

  db::Query grava(connection_);
  grava.SQL.AddLines(TextoGravaSaude(banco_afd_));
  grava.ParamText(u"idrep", saude.idrep);
  grava.ParamText(u"descricao", saude.descricao);
  grava.ParamText(u"tentativa", HoraGravada(saude.ultima_tentativa));
  grava.ParamText(u"sucesso", HoraGravada(saude.ultimo_sucesso));
  grava.ParamInteger(u"falhas", saude.falhas_seguidas);
  grava.ParamText(u"falha", saude.ultima_falha);
  grava.ParamText(u"iniciofalhas", HoraGravada(saude.inicio_falhas));
  grava.ParamInteger(u"registros", saude.registros_ultima_passagem);
  grava.ParamInteger(u"hoje", saude.registros_hoje);
  grava.ParamText(u"dia", saude.dia_registros);
  grava.ParamInteger(u"maiornsr", saude.maior_nsr);
  grava.ParamInteger(u"aguardando", saude.aguardando);
  grava.ParamInteger(u"perdidos", saude.perdidos);
  grava.ParamInteger(u"duracaoms", saude.duracao_ms);
  grava.ExecSQL();
}

// Starts from an empty ClockHealth for a clock never recorded, so its counts begin at zero and its
// times are empty.
ClockHealth AplicaTurno(const std::optional<ClockHealth>& antes,
                        const collect::ResultadoTurno& turno,
                        const std::optional<LedgerCounts>& ledger) {
  ClockHealth saude = antes.value_or(ClockHealth{});
  saude.idrep = turno.idrep;
  saude.descricao = turno.descricao;
  // The previous attempt is kept before being overwritten, as the best start known for a failure
  // run whose start was never stored.
  const std::u16string tentativa_anterior = saude.ultima_tentativa;
  saude.ultima_tentativa = HoraLocal(turno.inicio);
  // Example: a clock at 0 failures that fails gets inicio_falhas set to this attempt and 1
  // failure; a second failure makes 2 and keeps the start; a row with 3 failures and no start
  // takes the previous attempt.
  if (turno.Falhou()) {
    // A run of failures that began before the table kept its start counts
    // from the earliest attempt still known.
    if (saude.falhas_seguidas == 0) {
      saude.inicio_falhas = saude.ultima_tentativa;
    } else if (saude.inicio_falhas.empty()) {
      saude.inicio_falhas = tentativa_anterior;
    }
    ++saude.falhas_seguidas;
    // Cut to 1000 UTF-16 units, the size of the ultimafalha column.
    saude.ultima_falha = turno.falha.substr(0, 1000);
  } else if (!turno.Interrompido()) {
    saude.falhas_seguidas = 0;
    saude.inicio_falhas.clear();
    // The success time is the turn's end, its start plus its duration converted to the clock's own
    // tick.
    saude.ultimo_sucesso =
        HoraLocal(turno.inicio +
                  std::chrono::duration_cast<std::chrono::system_clock::duration>(turno.duracao));
  }
  saude.registros_ultima_passagem = turno.registros_gravados;
  // Keyed on the local date of the turn's start: with 40 stored earlier that day and 5 now, the
  // count becomes 45; on the next day the same 5 give 5.
  const std::u16string dia = Formata("%Y-%m-%d", turno.inicio);
  saude.registros_hoje =
      (saude.dia_registros == dia ? saude.registros_hoje : 0) + turno.registros_gravados;
  saude.dia_registros = dia;
  saude.maior_nsr = std::max(saude.maior_nsr, turno.maior_nsr);
  if (ledger) {
    saude.aguardando = ledger->aguardando;
    saude.perdidos = ledger->perdidos;
  }
  saude.duracao_ms = turno.duracao.count();
  return saude;
}

// Returns none both when the table does not exist yet and when the clock has no row.
std::optional<ClockHealth> HealthStore::Le(const std::u16string& idrep) {
  if (!TabelaExiste()) return std::nullopt;
  db::Query query(connection_);
  query.SQL.AddLines(TextoLeSaudeRelogio(banco_afd_, colunas_ausentes_));
  query.ParamText(u"idrep", idrep);
  query.Open();
  if (query.Eof()) return std::nullopt;
  return LeLinha(query);
}

std::vector<ClockHealth> HealthStore::LeTodos() {
  if (!TabelaExiste()) return {};
  db::Query query(connection_);
  query.SQL.AddLines(TextoLeSaude(banco_afd_, colunas_ausentes_));
  query.Open();
  std::vector<ClockHealth> rows;
  // Rows come in idrep order, as set by TextoLeSaude.
  for (; !query.Eof(); query.Next()) rows.push_back(LeLinha(query));
  return rows;
}

}  // namespace quelvar::health

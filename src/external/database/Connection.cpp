/*
 * Owns at most one Session, opened by Connect from the backend that Protocol names; transactions
 * and locks reach it through Current, which throws while closed.
 */
#include "external/database/Connection.h"

#include "common/Utf.h"
#include "external/database/DatabaseError.h"

namespace quelvar::db {
namespace {

std::u16string Lower(std::u16string text) {
  for (auto& c : text) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return text;
}

}  // namespace

Connection::Connection() = default;
Connection::~Connection() = default;

void Connection::Connect() {
  // Connect while already open keeps the existing session and ignores changed settings.
  if (session_) return;
  // ASCII lowering, so "SQLite" or "ODBC" select the same backend.
  const std::u16string protocol = Lower(Settings.Protocol);
  if (protocol == u"sqlite") {
    session_ = OpenSqliteSession(Settings);
  } else if (protocol == u"odbc" || protocol == u"ado") {
    session_ = OpenOdbcSession(Settings);
  } else {
    throw DatabaseError("Protocolo de banco de dados desconhecido: \"" +
                        Utf16ToUtf8(Settings.Protocol) + "\" (use sqlite, odbc ou ado)");
  }
}

void Connection::Disconnect() {
  // Destroying the session closes it; any Lock from TryLock must already be gone.
  session_.reset();
}

Session& Connection::Current() {
  if (!session_) throw DatabaseError("Conexão com o banco de dados não está aberta");
  return *session_;
}

void Connection::StartTransaction() {
  Current().StartTransaction();
}

void Connection::Commit() {
  Current().Commit();
}

std::unique_ptr<Lock> Connection::TryLock(std::u16string_view banco_afd,
                                          std::u16string_view recurso) {
  // Both names are checked before Current, so an unsafe name throws even on a closed connection.
  CheckLockName(banco_afd);
  CheckLockName(recurso);
  return Current().TryLock(banco_afd, recurso);
}

void Connection::Rollback() noexcept {
  // A closed connection has nothing to roll back, which lets cleanup paths call this freely.
  if (session_) session_->Rollback();
}

}  // namespace quelvar::db

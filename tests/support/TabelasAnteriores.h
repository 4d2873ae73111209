#pragma once

#include <string>
#include <vector>

namespace quelvar::testing {

// Our own tables as the release before schema versions made them, statement
// for statement, for tests that upgrade such a database (rows are each
// test's own). The AFD database is halvoret_afd.

// The collection ledger.
inline const std::vector<std::u16string> kCriaLivroColetaAnterior = {
    u"CREATE TABLE [halvoret_afd].dbo.[tbcoletapendente](\r\n"
    u"  idrep varchar(20) NOT NULL,\r\n"
    u"  nsr int NOT NULL,\r\n"
    u"  motivo varchar(12) NOT NULL,\r\n"
    u"  linha ntext NULL,\r\n"
    u"  tentativas int NOT NULL,\r\n"
    u"  perdido char(1) NOT NULL,\r\n"
    u"  datahora datetime,\r\n"
    u"PRIMARY KEY (idrep, nsr))",
};

// The health table in its first form.
inline const std::vector<std::u16string> kCriaSaudeAnterior = {
    u"create table [halvoret_afd].dbo.[tbsauderep] (\r\n"
    u"  idrep nvarchar(50) not null primary key,\r\n"
    u"  descricao nvarchar(100) null,\r\n"
    u"  dhultimatentativa datetime null,\r\n"
    u"  dhultimosucesso datetime null,\r\n"
    u"  falhasseguidas int not null default 0,\r\n"
    u"  ultimafalha nvarchar(1000) null,\r\n"
    u"  registrosultimapassagem int not null default 0,\r\n"
    u"  registroshoje int not null default 0,\r\n"
    u"  diaregistros char(10) null,\r\n"
    u"  maiornsr bigint not null default 0,\r\n"
    u"  aguardando int not null default 0,\r\n"
    u"  perdidos int not null default 0,\r\n"
    u"  duracaoms int not null default 0\r\n"
    u")",
};

// The column the health table gained before versions were kept.
inline const std::vector<std::u16string> kAcrescentaInicioFalhasAnterior = {
    u"alter table [halvoret_afd].dbo.[tbsauderep] add dhiniciofalhas datetime null",
};

// The hand-over mark, in the application database.
inline const std::vector<std::u16string> kCriaEntregasAnterior = {
    u"CREATE TABLE tbcoletaentregue(\r\n"
    u"  idrep varchar(20) NOT NULL,\r\n"
    u"  linha varchar(500) NOT NULL,\r\n"
    u"  datahora datetime,\r\n"
    u"PRIMARY KEY (idrep))",
};

}  // namespace quelvar::testing

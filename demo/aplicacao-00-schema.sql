-- Application database of the demo: the tables the synchronisation reads
-- and writes, the clock registry with its demo fleet, and the import
-- procedure as a view whose INSTEAD OF trigger stores punches.

create table tbrep (
  idrep              text primary key,
  idempresa          integer not null,
  idunidade          integer not null,
  descricao          text,
  ip                 text,
  portaip            integer,
  modeloequipamento  text not null,
  ativo              text not null default 'S',
  comunicalocal      text not null default 'N',
  ultimostatus       text,
  dhultimostatus     text
);

-- Rows come back in insertion order: this order is the order of a pass.
insert into tbrep (idrep, idempresa, idunidade, descricao, ip, portaip,
                   modeloequipamento, ativo, comunicalocal) values
  ('00014003750012345', 1, 1, 'Recepção',   '192.168.0.101', 3000, 'QUELVAR671', 'S', 'N'),
  ('00014003750012346', 1, 2, 'Portaria',   '192.168.0.102', 3000, 'QUELVAR671', 'S', 'N'),
  ('00014003750012347', 1, 1, 'Galpão',     '192.168.0.103', 3000, 'QUELVAR671', 'S', 'N'),
  ('00014003750012348', 2, 1, 'Escritório', '192.168.0.104', 3000, 'QUELVAR671', 'S', 'N'),
  -- Left out of every pass: another model, an inactive clock, a clock
  -- served by a local program.
  ('00099001230000105', 1, 1, 'Refeitório', '192.168.0.105', 3000, 'OUTROMODELO', 'S', 'N'),
  ('00014003750012349', 1, 1, 'Almoxarifado (desativado)', '192.168.0.106', 3000, 'QUELVAR671', 'N', 'N'),
  ('00014003750012350', 1, 2, 'Expedição (coleta local)', '192.168.0.107', 3000, 'QUELVAR671', 'S', 'S');

create table tbcolaborador (
  idempresa      integer not null,
  idunidade      integer not null,
  idcolaborador  integer not null,
  cpf            text,
  pis            text not null,
  nome           text,
  primary key (idempresa, idcolaborador)
);
create index tbcolaborador_pis on tbcolaborador (idempresa, pis);

create table tbcolaboradorbiometria (
  idempresa        integer not null,
  pis              text not null,
  codigobiometria  text,
  usadigital       text,
  idcracha         text,
  senharep         text,
  primary key (idempresa, pis)
);

create table tbcontrole (
  idempresa      integer not null,
  idunidade      integer not null,
  idcolaborador  integer not null,
  primary key (idempresa, idunidade, idcolaborador)
);

-- One row per employee authorised on a clock; a second authorisation of the
-- same employee is refused by the key, so the table stays a set.
create table tbcolabrep (
  idempresa   integer not null,
  idrep       text not null,
  pis         text not null,
  autorizado  text,
  datahora    text,
  primary key (idempresa, idrep, pis)
);

-- Punches imported from the clocks' records. A record imported twice is
-- ignored, so a repeated hand-over never doubles a punch.
create table tbmarcacao (
  idmarcacao     integer primary key,
  idempresa      integer not null,
  idunidade      integer not null,
  idrep          text not null,
  nsr            text not null,
  datahora       text not null,  -- local time of the punch, yyyy-mm-dd hh:mm:ss
  identificador  text not null,  -- the employee's CPF (current layout) or PIS (older layout)
  linha          text not null,
  unique (idrep, nsr)
);

-- The import procedure: "exec spImportaAfd linha, idrep, idempresa, idunidade"
-- arrives here as an insert into this view. Only punch records (type 3,
-- tenth character) are imported; other record types are accepted and left.
create view spImportaAfd as
  select cast(null as text) as linha, cast(null as text) as idrep,
         cast(null as integer) as idempresa, cast(null as integer) as idunidade
  where 0;

-- Current layout, 50 characters: NSR, "3", date-time AAAA-MM-ddThh:mm:00-0300,
-- CPF in 12 positions (aligned either way), CRC.
create trigger spImportaAfd_marcacao_671 instead of insert on spImportaAfd
when substr(new.linha, 10, 1) = '3' and length(new.linha) >= 46
     and substr(new.linha, 15, 1) = '-' and substr(new.linha, 21, 1) = 'T'
begin
  insert or ignore into tbmarcacao (idempresa, idunidade, idrep, nsr, datahora, identificador, linha)
  values (new.idempresa, new.idunidade, new.idrep, substr(new.linha, 1, 9),
          substr(new.linha, 11, 10) || ' ' || substr(new.linha, 22, 8),
          trim(substr(new.linha, 35, 12)), new.linha);
end;

-- Older layout, 34 characters: NSR, "3", date ddmmaaaa, time hhmm, PIS in 12
-- positions.
create trigger spImportaAfd_marcacao_1510 instead of insert on spImportaAfd
when substr(new.linha, 10, 1) = '3' and length(new.linha) >= 34
     and substr(new.linha, 15, 1) <> '-'
begin
  insert or ignore into tbmarcacao (idempresa, idunidade, idrep, nsr, datahora, identificador, linha)
  values (new.idempresa, new.idunidade, new.idrep, substr(new.linha, 1, 9),
          substr(new.linha, 15, 4) || '-' || substr(new.linha, 13, 2) || '-' ||
            substr(new.linha, 11, 2) || ' ' || substr(new.linha, 19, 2) || ':' ||
            substr(new.linha, 21, 2) || ':00',
          trim(substr(new.linha, 23, 12)), new.linha);
end;

-- A punch record of neither layout is refused, so the failure shows in the
-- activity log instead of vanishing.
create trigger spImportaAfd_marcacao_invalida instead of insert on spImportaAfd
when substr(new.linha, 10, 1) = '3'
     and not (length(new.linha) >= 46 and substr(new.linha, 15, 1) = '-' and substr(new.linha, 21, 1) = 'T')
     and not (length(new.linha) >= 34 and substr(new.linha, 15, 1) <> '-')
begin
  select raise(abort, 'registro de marcação em formato desconhecido');
end;

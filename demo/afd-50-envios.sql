-- The employee queues of the two clocks that answer, and their (unused)
-- operation history tables. enviar 'S' marks a pending row; estanorep 'N'
-- means the employee is not on the clock; the three flags say whether the
-- employee belongs on it.

create table if not exists tbenviorep_00014003750012345 (
  pis varchar(14) not null primary key,
  enviar varchar(1),
  estanorep varchar(1),
  repcolaborador varchar(1),
  filtrorep varchar(1),
  gruporep varchar(1)
);

create table if not exists tbenviorep_00014003750012346 (
  pis varchar(14) not null primary key,
  enviar varchar(1),
  estanorep varchar(1),
  repcolaborador varchar(1),
  filtrorep varchar(1),
  gruporep varchar(1)
);

create table if not exists tbhstoperacao_00014003750012345 (
  idempresa integer,
  pis varchar(14),
  operacao varchar(10),
  datahora datetime,
  retorno varchar(100),
  origem varchar(100)
);

create table if not exists tbhstoperacao_00014003750012346 (
  idempresa integer,
  pis varchar(14),
  operacao varchar(10),
  datahora datetime,
  retorno varchar(100),
  origem varchar(100)
);

-- Recepção, 671 generation: employees travel keyed by CPF.
insert into tbenviorep_00014003750012345 (pis, enviar, estanorep, repcolaborador, filtrorep, gruporep) values
  ('12031112220', 'S', 'S', 'S', 'N', 'N'),  -- Ana: change
  ('12032223335', 'S', 'S', 'N', 'N', 'N'),  -- Bruno: delete
  ('12033334440', 'N', 'S', 'S', 'N', 'N'),  -- Carla: already sent
  ('12034445556', 'N', 'S', 'S', 'N', 'N'),  -- Daniel: already sent
  ('12035556661', 'S', 'N', 'N', 'S', 'N'),  -- Igor: insert
  ('12036667777', 'S', 'N', 'N', 'N', 'N'),  -- Júlia: nothing to do
  ('12037778882', 'S', null, 'N', 'N', 'S'); -- Kátia: no state yet, assigned: change

-- Portaria, older generation: employees travel keyed by PIS.
insert into tbenviorep_00014003750012346 (pis, enviar, estanorep, repcolaborador, filtrorep, gruporep) values
  ('120.34567.89-9', 'S', 'S', 'S', 'N', 'N'), -- Eduardo: change
  ('12098765438', 'S', 'S', 'N', 'N', 'N'),    -- Fabiana: delete
  ('12011122238', 'N', 'S', 'S', 'N', 'N'),    -- Gustavo: already sent
  ('12034445556', 'S', 'N', 'N', 'N', 'N'),    -- Daniel: nothing to do here
  ('12038889990', 'S', 'N', 'S', 'N', 'N'),    -- Leandro: insert the clock refuses
  ('12040001117', 'S', 'N', 'S', 'N', 'N');    -- a PIS of company 2 only: not sent

-- Escritório answers with another serial, so it is never sent anything: its
-- pending row stays pending.
create table if not exists tbenviorep_00014003750012348 (
  pis varchar(14) not null primary key,
  enviar varchar(1),
  estanorep varchar(1),
  repcolaborador varchar(1),
  filtrorep varchar(1),
  gruporep varchar(1)
);

insert into tbenviorep_00014003750012348 (pis, enviar, estanorep, repcolaborador, filtrorep, gruporep) values
  ('12040001117', 'S', 'S', 'S', 'N', 'N');    -- Helena: change, never delivered here

-- Employees of the demo companies, their clock data and their current
-- authorisations on the two clocks that answer. Company 1 owns the clocks
-- Recepção (00014003750012345, keyed by CPF) and Portaria
-- (00014003750012346, keyed by PIS); company 2 owns Escritório.

create table if not exists tbcolaborador (
  idempresa integer not null,
  idunidade integer not null,
  idcolaborador integer not null,
  cpf varchar(14),
  pis varchar(14),
  nome varchar(100),
  primary key (idempresa, idcolaborador)
);

create table if not exists tbcolaboradorbiometria (
  idempresa integer not null,
  pis varchar(14) not null,
  codigobiometria varchar(20),
  usadigital varchar(1),
  idcracha varchar(20),
  senharep varchar(10),
  primary key (idempresa, pis)
);

create table if not exists tbcontrole (
  idempresa integer not null,
  idunidade integer not null,
  idcolaborador integer not null,
  primary key (idempresa, idunidade, idcolaborador)
);

create table if not exists tbcolabrep (
  idempresa integer not null,
  idrep varchar(17) not null,
  pis varchar(14) not null,
  autorizado varchar(1),
  datahora datetime,
  primary key (idempresa, idrep, pis)
);

insert into tbcolaborador (idempresa, idunidade, idcolaborador, cpf, pis, nome) values
  (1, 1, 1, '123.456.789-09', '12031112220', 'Ana Souza'),
  (1, 1, 2, '529.982.247-25', '12032223335', 'Bruno Lima'),
  (1, 1, 3, '111.444.777-35', '12033334440', 'Carla Dias'),
  (1, 1, 4, '390.533.447-05', '12034445556', 'Daniel Rocha'),
  (1, 1, 5, '274.185.963-91', '12035556661', 'Igor Nunes'),
  (1, 1, 6, '861.739.425-00', '12036667777', 'Júlia Ramos'),
  (1, 2, 7, '615.243.987-64', '120.34567.89-9', 'Eduardo Alves'),
  (1, 2, 8, '743.852.196-64', '12098765438', 'Fabiana Costa'),
  (1, 2, 9, '358.147.269-46', '12011122238', 'Gustavo Melo'),
  (1, 2, 10, '482.915.736-46', '12037778882', 'Kátia Lopes'),
  -- Wrong check digit: the clock refuses this PIS, so the employee stays pending.
  (1, 2, 11, '196.374.825-55', '12038889990', 'Leandro Pires'),
  (2, 1, 1, '935.411.347-80', '12040001117', 'Helena Prado');

insert into tbcolaboradorbiometria (idempresa, pis, codigobiometria, usadigital, idcracha, senharep) values
  (1, '12031112220', 'B0001', 'S', '1001', '1234'),
  (1, '12032223335', 'B0002', 'N', '1002', '0000'),
  (1, '12033334440', 'B0003', 'S', '1003', '4321'),
  (1, '12034445556', 'B0004', 'N', '1004', null),
  (1, '12035556661', 'B0005', 'N', '1005', '55'),
  (1, '12036667777', 'B0006', 'N', '1006', '6666'),
  (1, '120.34567.89-9', 'B0007', 'S', '2001', '7777'),
  (1, '12098765438', 'B0008', 'N', '2002', null),
  (1, '12011122238', 'B0009', 'N', '2003', null),
  (1, '12037778882', 'B0010', 'Sim', '2004', '1010'),
  (1, '12038889990', 'B0011', 'N', '2005', null),
  (2, '12040001117', 'B0012', 'N', '3001', '3001');

insert into tbcontrole (idempresa, idunidade, idcolaborador) values
  (1, 1, 1), (1, 1, 2), (1, 1, 3), (1, 1, 4), (1, 1, 5), (1, 1, 6),
  (1, 2, 7), (1, 2, 8), (1, 2, 9), (1, 2, 10), (1, 2, 11), (2, 1, 1);

-- Who the clocks already hold.
insert into tbcolabrep (idempresa, idrep, pis, autorizado, datahora) values
  (1, '00014003750012345', '12031112220', 'S', '2026-01-05 08:00:00'),
  (1, '00014003750012345', '12032223335', 'S', '2026-01-05 08:00:00'),
  (1, '00014003750012345', '12033334440', 'S', '2026-01-05 08:00:00'),
  (1, '00014003750012345', '12034445556', 'S', '2026-01-05 08:00:00'),
  (1, '00014003750012346', '120.34567.89-9', 'S', '2026-01-05 08:00:00'),
  (1, '00014003750012346', '12098765438', 'S', '2026-01-05 08:00:00'),
  (1, '00014003750012346', '12011122238', 'S', '2026-01-05 08:00:00'),
  (2, '00014003750012348', '12040001117', 'S', '2026-01-05 08:00:00');

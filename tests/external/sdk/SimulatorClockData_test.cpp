/*
 * Checks what a simulated clock keeps besides its records: employees, employer, configuration and
 * fingerprint templates. All of it is driven through the RepSdk component. The fixture builds a
 * fleet with one clock holding one employee, ANA. Each test connects fresh components through a
 * factory that shares that fleet, so what one component sends is seen by the next component and by
 * direct reads of the clock. Lists are built with Inicializar, Incluir and Enviar calls, and data
 * is read back with a Solicitar call, then LerQtde and LerPosicao, then the Ler readers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/Utf.h"
#include "external/sdk/RepSdk.h"
#include "external/sdk/simulator/Fleet.h"

namespace quelvar::sdk::simulator {
namespace {

// What a clock keeps besides its records, driven through the component as
// the clock window's operations drive it.
class SimulatorClockDataTest : public ::testing::Test {
 protected:
  // ANA's barcode and keypad are both 1001, which the duplicate cards and keypads below collide
  // with. The reader model gives the clock fingerprint support.
  SimulatorClockDataTest() {
    clock = fleet->Add(u"10.0.0.1", 3000, u"S1", u"5.02");
    clock->SetBiometricModel(u"FP-300");
    Employee ana;
    ana.nome = u"ANA SOUZA";
    ana.chave = u"12345678909";
    ana.nome_exibicao = u"ANA";
    ana.cartao_barras = u"1001";
    ana.teclado = u"1001";
    clock->PutEmployee(ana);
  }

  // The port must be set before the parameters. The operator CPF 52998224725 is valid, so the
  // parameters are expected to answer 0.
  std::unique_ptr<RepSdk> Connect(std::u16string ip = u"10.0.0.1") {
    auto rep = factory.Create();
    rep->DefinirPortaComunicacao(3000);
    EXPECT_EQ(rep->DefinirParametrosComunicacao(u"52998224725", ip, u"**CHAVEMESTRES**", 0), 0);
    return rep;
  }

  // Reads the employee list back the way the employee list query does.
  std::vector<std::u16string> ReadEmployees() {
    // A fresh component is used, so the read reflects what the clock holds rather than a list
    // still being built.
    auto rep = Connect();
    EXPECT_EQ(rep->SolicitarListaFuncionarios(), 0);
    std::vector<std::u16string> lines;
    for (std::int32_t i = 0; i < rep->LerQtdeFuncionarios(); ++i) {
      EXPECT_EQ(rep->LerPosicaoFuncionario(i), 0);
      lines.push_back(rep->LerNome() + u"|" + rep->LerNomeExibicao() + u"|" + rep->LerCPF() + u"|" +
                      rep->LerSenha() + u"|" + rep->LerVerificarBiometria() + u"|" +
                      rep->LerCartaoBarras() + u"|" + rep->LerCartaoProx() + u"|" +
                      rep->LerTeclado());
    }
    return lines;
  }

  // Members start in declaration order, so the fleet exists before the factory takes it.
  // Reordering these two would hand the factory an empty pointer.
  std::shared_ptr<Fleet> fleet = std::make_shared<Fleet>();
  SimulatorFactory factory{fleet};
  std::shared_ptr<SimulatedClock> clock;
};

// The defaults make a valid new employee, BRUNO LIMA. Each case changes one field, or a few
// through designated initializers.
struct Candidate {
  const char16_t* nome = u"BRUNO LIMA";
  const char16_t* cpf = u"52998224725";
  const char16_t* cartao = u"";
  const char16_t* prox = u"";
  const char16_t* teclado = u"";
  const char16_t* exibicao = u"BRUNO";
  const char16_t* senha = u"0000";
  bool bio = false;
};

// Passes the fields in IncluirFuncionariosLista's order: name, key, barcode, proximity, keypad,
// display name, password and fingerprint check, with the last flag always false.
std::int32_t Include(RepSdk& rep, const Candidate& c) {
  return rep.IncluirFuncionariosLista(c.nome, c.cpf, c.cartao, c.prox, c.teclado, c.exibicao,
                                      c.senha, c.bio, false);
}

TEST_F(SimulatorClockDataTest, EmployeeListChecksWhatTheClockChecks) {
  struct Case {
    const char* what;
    Candidate candidate;
    std::int32_t code;
  };
  auto with = [](auto change) {
    Candidate c;
    change(c);
    return c;
  };
  // Codes in this table: 1 is the name (empty, blank or 53 characters), 15 accents or lower case,
  // 2 the key, 3 the barcode, 4 the display name's length, 5 the keypad, 6 the password, 9 and 13
  // a card or keypad already held by another stored employee, 14 the proximity card and 16 a digit
  // in the display name.
  const Case cases[] = {
      {"valid", {}, 0},
      {"empty name", with([](Candidate& c) { c.nome = u""; }), 1},
      {"blank name", with([](Candidate& c) { c.nome = u"   "; }), 1},
      {"name of 53", with([](Candidate& c) {
         c.nome = u"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
       }),
       1},
      {"accented name", with([](Candidate& c) { c.nome = u"JOS\u00c9"; }), 15},
      {"lower-case name", with([](Candidate& c) { c.nome = u"Bruno"; }), 15},
      {"bad CPF", with([](Candidate& c) { c.cpf = u"52998224724"; }), 2},
      {"PIS on a CPF clock", with([](Candidate& c) { c.cpf = u"12034567899"; }), 2},
      {"card with a letter", with([](Candidate& c) { c.cartao = u"10A"; }), 3},
      {"display name of 17", with([](Candidate& c) { c.exibicao = u"ABCDEFGHIJKLMNOPQ"; }), 4},
      {"empty display name", with([](Candidate& c) { c.exibicao = u""; }), 4},
      {"keypad with a blank", with([](Candidate& c) { c.teclado = u"1 2"; }), 5},
      {"password with a letter", with([](Candidate& c) { c.senha = u"12a4"; }), 6},
      {"empty password", with([](Candidate& c) { c.senha = u""; }), 0},
      {"repeated card of another employee", with([](Candidate& c) { c.cartao = u"1001"; }), 9},
      {"repeated keypad of another employee", with([](Candidate& c) { c.teclado = u"1001"; }), 13},
      {"proximity card with a letter", with([](Candidate& c) { c.prox = u"X"; }), 14},
      {"display name with a digit", with([](Candidate& c) { c.exibicao = u"BRUNO2"; }), 16},
      {"the stored employee again is a change", with([](Candidate& c) {
         // ANA's own key with her own card 1001 changes the stored employee instead of colliding
         // with her.
         c.cpf = u"12345678909";
         c.cartao = u"1001";
       }),
       0},
  };
  for (const auto& c : cases) {
    // Each case gets a new component and list, so earlier cases cannot cause duplicates.
    auto rep = Connect();
    rep->InicializarListaFuncionarios();
    EXPECT_EQ(Include(*rep, c.candidate), c.code) << c.what;
  }

  // Checks against the list being built.
  auto rep = Connect();
  rep->InicializarListaFuncionarios();
  EXPECT_EQ(Include(*rep, with([](Candidate& c) { c.prox = u"77"; })), 0);
  // Code 8 is a key already in the list being built, and code 12 is a proximity card already in
  // it.
  EXPECT_EQ(Include(*rep, {}), 8);  // same CPF
  EXPECT_EQ(Include(*rep, with([](Candidate& c) {
              c.cpf = u"11144477735";
              c.prox = u"77";
            })),
            12);
  clock->SetCapacity(2);
  // With ANA stored and BRUNO in the list, capacity 2 is full, so a third employee gets 10.
  EXPECT_EQ(Include(*rep, with([](Candidate& c) { c.cpf = u"39053344705"; })), 10);

  // Fingerprint verification needs a fingerprint reader.
  clock->SetBiometricModel(u"");
  // Starting the list again empties it, so code 7 comes only from asking for a fingerprint check
  // on a clock with no reader.
  rep->InicializarListaFuncionarios();
  EXPECT_EQ(Include(*rep, with([](Candidate& c) { c.bio = true; })), 7);
}

TEST_F(SimulatorClockDataTest, OlderClocksKeyEmployeesByPis) {
  // A 4.11 firmware clock keys employees by PIS. The default CPF is refused with 2, while a valid
  // PIS is accepted.
  fleet->Add(u"10.0.0.2", 3000, u"S2", u"4.11");
  auto rep = Connect(u"10.0.0.2");
  rep->InicializarListaFuncionarios();
  EXPECT_EQ(Include(*rep, {}), 2);  // a CPF
  EXPECT_EQ(Include(*rep, Candidate{.cpf = u"12034567899"}), 0);
}

TEST_F(SimulatorClockDataTest, SentListsChangeWhatTheClockHolds) {
  auto rep = Connect();
  rep->InicializarListaFuncionarios();
  EXPECT_EQ(Include(*rep, Candidate{.cartao = u"2002",
                                    .prox = u"3003",
                                    .teclado = u"2002",
                                    .senha = u"1234",
                                    .bio = true}),
            0);
  // A refused entry stays out of the list, so it is not sent with the others.
  EXPECT_EQ(Include(*rep, Candidate{.nome = u"", .cpf = u"11144477735"}), 1);  // not sent
  EXPECT_EQ(
      Include(*rep, Candidate{.nome = u"ANA S", .cpf = u"12345678909", .exibicao = u"ANINHA"}), 0);
  EXPECT_EQ(rep->EnviarListaIndividualFuncionarios(), 0);
  // The sent entry replaces ANA whole: her cards and keypad become empty and her password becomes
  // the default 0000. The fingerprint check is read back as N or S.
  EXPECT_EQ(ReadEmployees(),
            (std::vector<std::u16string>{u"ANA S|ANINHA|12345678909|0000|N|||",
                                         u"BRUNO LIMA|BRUNO|52998224725|1234|S|2002|3003|2002"}));

  // Templates are given to BRUNO so the exclusion can be seen to remove them as well.
  clock->SetTemplates(u"52998224725", {u"T1", u"T2"});
  rep = Connect();
  rep->InicializarListaFuncionarios();
  EXPECT_EQ(rep->IncluirCpfFuncionarioListaExclusao(u"52998224725"), 0);
  // A valid key that is not on the clock is still accepted into the exclusion list. Only a
  // malformed one like "123" gets 2.
  EXPECT_EQ(rep->IncluirCpfFuncionarioListaExclusao(u"39053344705"), 0);  // not on the clock
  EXPECT_EQ(rep->IncluirCpfFuncionarioListaExclusao(u"123"), 2);
  EXPECT_EQ(rep->EnviarListaExclusaoFuncionarios(), 0);
  EXPECT_EQ(ReadEmployees(), std::vector<std::u16string>{u"ANA S|ANINHA|12345678909|0000|N|||"});
  EXPECT_FALSE(clock->TemplatesOf(u"52998224725"));

  // A position outside the list selects nothing.
  rep = Connect();
  ASSERT_EQ(rep->SolicitarListaFuncionarios(), 0);
  EXPECT_NE(rep->LerPosicaoFuncionario(1), 0);
  EXPECT_EQ(rep->LerNome() + rep->LerCPF() + rep->LerVerificarBiometria(), u"");
}

TEST_F(SimulatorClockDataTest, EmployerWrittenIsReadBack) {
  auto rep = Connect();
  EXPECT_EQ(rep->DefinirLocal(u"GALPAO 2"), 0);
  // Type 1 with a CNPJ and CEI "0". Reading back gives the CNPJ and an empty CPF.
  EXPECT_EQ(rep->DefinirEmpregador(u"ACME <LTDA>", u"11222333000181", u"0", 1), 0);
  EXPECT_EQ(rep->EnviarEmpregador(), 0);

  rep = Connect();
  ASSERT_EQ(rep->SolicitarDadosEmpregador(), 0);
  EXPECT_EQ(rep->LerRazaoSocial(), u"ACME <LTDA>");
  EXPECT_EQ(rep->LerLocal(), u"GALPAO 2");
  EXPECT_EQ(rep->LerCNPJ(), u"11222333000181");
  EXPECT_EQ(rep->LerCPF(), u"");
  EXPECT_EQ(rep->LerCEI(), u"0");

  // Invalid data is refused and the clock keeps its employer; a CPF
  // employer without a new place keeps the old one.
  struct Case {
    const char16_t* razao;
    const char16_t* documento;
    const char16_t* cei;
    std::int32_t tipo;
  };
  // Refused for: a wrong CNPJ check digit, a CPF under type 1, type 3, an empty company name, and
  // a CEI with a letter.
  const Case bad[] = {{u"X", u"11222333000180", u"", 1},
                      {u"X", u"52998224725", u"", 1},
                      {u"X", u"11222333000181", u"", 3},
                      {u"", u"11222333000181", u"", 1},
                      {u"X", u"11222333000181", u"12a", 1}};
  for (const auto& c : bad) {
    rep = Connect();
    EXPECT_EQ(rep->DefinirEmpregador(c.razao, c.documento, c.cei, c.tipo), 1);
    // After a refused definition, sending still answers 1, and the employer read above is
    // unchanged.
    EXPECT_EQ(rep->EnviarEmpregador(), 1);
  }
  EXPECT_EQ(Connect()->EnviarEmpregador(), 1);  // nothing defined
  rep = Connect();
  // A type 2 CPF employer sent without DefinirLocal keeps the place GALPAO 2 from before.
  EXPECT_EQ(rep->DefinirEmpregador(u"JOAO", u"52998224725", u"", 2), 0);
  EXPECT_EQ(rep->EnviarEmpregador(), 0);
  EXPECT_EQ(clock->GetEmployer(), (Employer{2, u"52998224725", u"", u"JOAO", u"GALPAO 2"}));
  rep = Connect();
  ASSERT_EQ(rep->SolicitarDadosEmpregador(), 0);
  EXPECT_EQ(rep->LerCPF(), u"52998224725");
  EXPECT_EQ(rep->LerCNPJ(), u"");
}

TEST_F(SimulatorClockDataTest, ConfigurationValuesComeWithTheRequest) {
  clock->SetConfiguration(u"IpServidor", u"10.0.0.200");
  auto rep = Connect();
  // Readers answer only from the last request, so before SolicitarConfiguracoesRep even a set
  // value reads empty.
  EXPECT_EQ(rep->LerIpServidor(), u"");  // nothing requested yet
  ASSERT_EQ(rep->SolicitarConfiguracoesRep(), 0);
  EXPECT_EQ(rep->LerIpServidor(), u"10.0.0.200");
  // The port is answered from the clock's own port, 3000, not from stored configuration.
  EXPECT_EQ(rep->LerPorta(), u"3000");
  EXPECT_EQ(rep->LerInicioHorarioVerao(), clock->Configuration(u"InicioHorarioVerao"));
  EXPECT_EQ(rep->LerNivelFFD(), clock->Configuration(u"NivelFFD"));
  EXPECT_FALSE(rep->LerNivelFFD().empty());
  // Only known configuration names may be set, and "Cor" is not one of them.
  EXPECT_THROW(clock->SetConfiguration(u"Cor", u"azul"), std::invalid_argument);
}

TEST_F(SimulatorClockDataTest, TemplatesAreListedFetchedDeletedAndSent) {
  clock->SetTemplates(u"12345678909", {u"A1", u"A2"});
  // B's second template is empty, which the fetch below must reproduce.
  clock->SetTemplates(u"52998224725", {u"B1", u""});

  // The list of keys with templates, in the clock's order.
  auto rep = Connect();
  rep->InicializarListaBio();
  // Without any listed keys, this asks for every key that has templates.
  ASSERT_EQ(rep->SolicitarListaBioFuncionarios(), 0);
  ASSERT_EQ(rep->LerQtdeListaBio(), 2);
  rep->LerPosicaoListaBio(0);
  EXPECT_EQ(rep->LerCPF(), u"12345678909");
  rep->LerPosicaoListaBio(1);
  EXPECT_EQ(rep->LerCPF(), u"52998224725");

  // Templates of the keys the caller lists; a key without any gets none.
  rep->InicializarListaBio();
  EXPECT_EQ(rep->IncluirCpfFuncionarioListaBio(u"52998224725"), 0);
  // A key with no templates is still accepted into the list; only the empty key is refused. The
  // count is therefore 2, and this key comes back with empty templates.
  EXPECT_EQ(rep->IncluirCpfFuncionarioListaBio(u"39053344705"), 0);
  EXPECT_NE(rep->IncluirCpfFuncionarioListaBio(u""), 0);  // not listed
  ASSERT_EQ(rep->LerQtdeListaBio(), 2);
  ASSERT_EQ(rep->SolicitarTemplatesListaBio(), 0);
  EXPECT_EQ(rep->LerPosicaoListaBio(0), 0);
  EXPECT_EQ(rep->LerCPF() + u"|" + rep->LerTemplate() + u"|" + rep->LerTemplate2(),
            u"52998224725|B1|");
  EXPECT_EQ(rep->LerPosicaoListaBio(1), 0);
  EXPECT_EQ(rep->LerCPF() + u"|" + rep->LerTemplate() + u"|" + rep->LerTemplate2(),
            u"39053344705||");
  // Position 2 is past the two entries, so it answers nonzero and clears the readers.
  EXPECT_NE(rep->LerPosicaoListaBio(2), 0);
  EXPECT_EQ(rep->LerCPF() + rep->LerTemplate(), u"");

  // Carried to another clock and deleted from the first.
  auto other = fleet->Add(u"10.0.0.2", 3000, u"S2", u"5.02");
  other->SetBiometricModel(u"FP-300");
  auto to = Connect(u"10.0.0.2");
  to->InicializarListaBio();
  EXPECT_EQ(to->IncluirFuncionarioListaBioDuasDigitais(u"12345678909", u"A1", u"A2"), 0);
  EXPECT_EQ(to->IncluirFuncionarioListaBio(u"52998224725", u"B1"), 0);
  // Sending a key with an empty template is refused, so "to" sends only the two keys that have
  // templates.
  EXPECT_NE(to->IncluirFuncionarioListaBio(u"39053344705", u""), 0);
  EXPECT_EQ(to->EnviarListaBioFuncionarios(), 0);
  // The second clock now holds exactly the first clock's template list.
  EXPECT_EQ(other->TemplateList(), clock->TemplateList());

  rep = Connect();
  rep->InicializarListaBio();
  rep->IncluirCpfFuncionarioListaBio(u"12345678909");
  // EnviarListaBioExclusao deletes the templates of each listed key and leaves B's in place.
  EXPECT_EQ(rep->EnviarListaBioExclusao(), 0);
  EXPECT_EQ(clock->TemplateList().size(), 1u);
  EXPECT_FALSE(clock->TemplatesOf(u"12345678909"));

  // A clock without a fingerprint reader takes no templates.
  other->SetBiometricModel(u"");
  // The list stays with "to" after its send, so sending it again reaches the clock, which has no
  // reader now and answers 1.
  EXPECT_EQ(to->EnviarListaBioFuncionarios(), 1);
}

TEST_F(SimulatorClockDataTest, BusyClockAnswersFourForEachComponentsFirstRequests) {
  clock->SetTemplates(u"12345678909", {u"A1", u"A2"});
  Faults busy;
  busy.bio_ocupado = 3;
  // With bio_ocupado set to 3, each component's first three template requests answer 4, meaning
  // busy.
  clock->SetFaults(busy);
  for (int component = 0; component < 2; ++component) {
    auto rep = Connect();
    rep->InicializarListaBio();
    rep->IncluirCpfFuncionarioListaBio(u"12345678909");
    std::vector<std::int32_t> answers;
    std::int32_t code = 4;
    // The bound of 10 stops the loop if the clock never stops answering 4.
    while (code == 4 && answers.size() < 10)
      answers.push_back(code = rep->SolicitarTemplatesListaBio());
    EXPECT_EQ(answers, (std::vector<std::int32_t>{4, 4, 4, 0}));
    rep->LerPosicaoListaBio(0);
    EXPECT_EQ(rep->LerTemplate(), u"A1");
    EXPECT_EQ(rep->EnviarListaBioExclusao(), 0);  // the busy answers were spent
    // The templates are restored so the second component finds the same data and can delete it
    // again.
    clock->SetTemplates(u"12345678909", {u"A1", u"A2"});
  }
}

}  // namespace
}  // namespace quelvar::sdk::simulator

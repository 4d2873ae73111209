/*
 * Checks loading a simulator fleet from a JSON file through SelectSdk. SelectSdk gives back a
 * problem text and a factory. When the problem is not empty, the factory exists but Create throws
 * SdkError. The tests cover the bundled demo fleet, every recognised setting, the error texts for
 * bad files, a state file that carries changes from one run to the next, and choosing the SDK by
 * name.
 */
#include "external/sdk/simulator/FleetFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "common/Utf.h"
#include "external/sdk/SdkSelection.h"
#include "support/TempDir.h"

namespace quelvar::sdk::simulator {
namespace {

// Takes the source tree from QUELVAR_SOURCE_DIR and falls back to the working directory when the
// variable is unset.
std::filesystem::path DemoFleet() {
  const char* source = std::getenv("QUELVAR_SOURCE_DIR");
  return std::filesystem::path(source ? source : ".") / "demo" / "fleet.json";
}

// Connects a fresh component to the clock at ip on port 3000 and asks for its information. The
// answer code goes out through code, and "firmware/serial" is returned. The port is set before the
// communication parameters, as in every other test.
std::u16string Identify(RepSdkFactory& factory, std::u16string ip, std::int32_t& code) {
  auto rep = factory.Create();
  rep->DefinirPortaComunicacao(3000);
  rep->DefinirParametrosComunicacao(u"12345678909", ip, u"**CHAVEMESTRES**", 0);
  code = rep->SolicitarInformacoesRep();
  return rep->LerVersaoFirmware() + u"/" + rep->LerNumSerieRep();
}

// The demo fleet is what the demo's clock registry expects: four clocks, the
// first two healthy with their record counts and layouts, one silent, one
// answering with another serial number.
TEST(FleetFileTest, DemoFleetMatchesTheDemoRegistry) {
  auto selection = SelectSdk(u"simulador", DemoFleet(), u"");
  ASSERT_EQ(selection.problem, "");
  // The cast holds only because "simulador" was selected. It gives direct access to the fleet so
  // clocks can be inspected without going through the component.
  auto& fleet = static_cast<SimulatorFactory&>(*selection.factory).GetFleet();
  std::int32_t code = -1;
  EXPECT_EQ(Identify(*selection.factory, u"192.168.0.101", code), u"5.02/00014003750012345");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Identify(*selection.factory, u"192.168.0.102", code), u"4.11/00014003750012346");
  EXPECT_EQ(code, 0);
  // The third demo clock is the silent one and answers code 2.
  Identify(*selection.factory, u"192.168.0.103", code);
  EXPECT_EQ(code, 2);
  // The fourth demo clock answers normally but with a serial other than the registry's.
  EXPECT_EQ(Identify(*selection.factory, u"192.168.0.104", code), u"5.02/00014003750099999");
  EXPECT_EQ(code, 0);

  const auto recepcao = fleet.Find(u"192.168.0.101", 3000);
  // The first demo clock holds 300 records numbered 1 to 300. Record 1 is the type 2 employer line
  // at the current layout's 331 characters.
  EXPECT_EQ(recepcao->LastNsr(), 300);
  EXPECT_EQ(recepcao->RecordCount(), 300u);
  EXPECT_EQ(recepcao->Record(1)->substr(9, 1), u"2");
  EXPECT_EQ(recepcao->Record(1)->size(), 331u);
  EXPECT_GE(recepcao->Employees().size(), 3u);
  EXPECT_FALSE(recepcao->TemplateList().empty());
  const auto portaria = fleet.Find(u"192.168.0.102", 3000);
  EXPECT_EQ(portaria->LastNsr(), 200);
  // The second demo clock uses the older layout, whose employer line is 299 characters, and is not
  // of the current generation.
  EXPECT_EQ(portaria->Record(1)->size(), 299u);  // the older layout
  EXPECT_FALSE(portaria->CurrentGeneration());
  // CheckEmployee with an empty second argument must give 0 for each employee the demo file lists,
  // so the file holds no entry the clock would refuse.
  for (const auto& e : portaria->Employees()) EXPECT_EQ(portaria->CheckEmployee(e, {}), 0);
}

TEST(FleetFileTest, ReadsEveryKindOfSetting) {
  // One clock that sets every key the parser knows, so each setting can be read back below.
  const auto fleet = ParseFleet(R"({
    "componenteIndisponivel": true,
    "relogios": [{
      "endereco": "10.0.0.1", "porta": 4000, "numeroSerie": "S1", "versaoFirmware": "V6",
      "modeloBiometrico": "FP", "statusRep": "Bloqueado", "capacidade": 2,
      "empregador": {"tipo": 2, "documento": "52998224725", "cei": "123", "razaoSocial": "JOSÉ",
                     "local": "SALA"},
      "configuracao": {"IpServidor": "10.0.0.200", "NivelFFD": "9"},
      "funcionarios": [{"nome": "ANA", "chave": "12345678909", "nomeExibicao": "ANA",
                        "senha": "12", "verificarBiometria": true, "cartaoBarras": "1",
                        "cartaoProx": "2", "teclado": "3"}],
      "digitais": [{"chave": "12345678909", "dig2": "T2"}],
      "falhas": {"semResposta": 3, "recusaCpf": true, "codigoRecusaCpf": 6,
                 "pollsTrabalhando": 4, "coletaPresa": true, "statusPorNsr": {"7": 5},
                 "status3NoUltimo": true, "atrasoMs": 5, "bioOcupado": 2},
      "registros": {"quantidade": 3, "inicio": "2026-01-05T06:00", "batem": ["12345678909"],
                    "crc": "modbus", "linhas": ["000000009312345678909"]}
    }]})");
  // "componenteIndisponivel" makes the fleet report that creating components fails.
  EXPECT_TRUE(fleet->CreationFails());
  const auto clock = fleet->Find(u"10.0.0.1", 4000);
  ASSERT_NE(clock, nullptr);
  const Identity id = clock->Identify();
  EXPECT_EQ(id.numero_serie, u"S1");
  EXPECT_EQ(id.modelo_biometrico, u"FP");
  EXPECT_EQ(id.status, u"Bloqueado");
  EXPECT_TRUE(clock->CurrentGeneration());
  // Employer type 2 maps to kTipoCpf. The UTF-8 "JOSÉ" in the file is read as U+00C9 in the UTF-16
  // name.
  EXPECT_EQ(clock->GetEmployer(),
            (Employer{kTipoCpf, u"52998224725", u"123", u"JOS\u00c9", u"SALA"}));
  EXPECT_EQ(clock->Configuration(u"IpServidor"), u"10.0.0.200");
  // "Porta" is not in "configuracao" but is answered from the clock's own port, 4000.
  EXPECT_EQ(clock->Configuration(u"Porta"), u"4000");
  // The three card fields come in the order barcode, proximity, keypad, followed by display name,
  // password and fingerprint check.
  EXPECT_EQ(clock->Employees(), (std::vector<Employee>{{u"ANA", u"12345678909", u"1", u"2", u"3",
                                                        u"ANA", u"12", true, false}}));
  // With only "dig2" given, the first template stays empty.
  EXPECT_EQ(clock->TemplatesOf(u"12345678909"), (Templates{u"", u"T2"}));
  const Faults f = clock->GetFaults();
  EXPECT_EQ(f.sem_resposta, 3);
  EXPECT_TRUE(f.recusa_cpf);
  EXPECT_EQ(f.codigo_recusa_cpf, 6);
  EXPECT_EQ(f.polls_trabalhando, 4);
  EXPECT_TRUE(f.coleta_presa);
  EXPECT_EQ(f.status_por_nsr, (std::map<std::int32_t, std::int32_t>{{7, 5}}));
  EXPECT_TRUE(f.status3_no_ultimo);
  EXPECT_EQ(f.atraso_ms, 5);
  EXPECT_EQ(f.bio_ocupado, 2);
  // Three generated records plus the one listed line make four. The listed line's first nine
  // digits, 000000009, make the last NSR 9.
  EXPECT_EQ(clock->RecordCount(), 4u);  // three generated, one listed
  EXPECT_EQ(clock->LastNsr(), 9);
  // Record 3 is a generated line, and its CRC follows the "crc": "modbus" setting.
  const std::u16string punch = *clock->Record(3);
  EXPECT_EQ(punch.substr(punch.size() - 4),
            CrcHex(std::u16string_view(punch).substr(0, punch.size() - 4), CrcVariant::kModbus));
}

// A file that cannot serve as a fleet leaves the SDK unusable with a text
// that says which file and what is wrong.
TEST(FleetFileTest, BadFilesGiveAClearProblem) {
  testing::TempDir dir;
  struct Case {
    const char* content;  // nullptr: no file at all
    const char* expected;
  };
  // Each expected text need only occur within the problem. The quantidade case shows the 1000000
  // limit is checked before generation starts, and the NSR case shows a listed line must open with
  // a valid NSR.
  const Case cases[] = {
      {nullptr, "não encontrado"},
      {"{ not json", "JSON inválido"},
      {R"({"relogios": [{"endereco": "1", "porta": 1, "falha": {}}]})",
       "relogios[0]: chave desconhecida \"falha\""},
      {R"({"relogios": [{"porta": 1}]})", "falta \"endereco\""},
      {R"({"relogios": [{"endereco": "1", "porta": "x"}]})", "\"porta\" deveria ser um número"},
      {R"({"relogios": [{"endereco": "1", "porta": 1}, {"endereco": "1", "porta": 1}]})",
       "relogios[1]: endereço e porta repetidos"},
      {R"({"relogios": [{"endereco": "1", "porta": 1, "registros": {"quantidade": 5,
           "inicio": "2026-01-01T08:00"}}]})",
       "sem funcionários"},
      {R"({"relogios": [{"endereco": "1", "porta": 1, "registros": {"quantidade": 1,
           "inicio": "ontem"}}]})",
       "AAAA-MM-ddThh:mm"},
      // Refused before anything is generated, not a process out of memory.
      {R"({"relogios": [{"endereco": "1", "porta": 1, "funcionarios": [{"nome": "A", "chave": "1"}],
           "registros": {"quantidade": 2147483647, "inicio": "2026-01-01T08:00"}}]})",
       "relogios[0].registros: \"quantidade\" acima do máximo de 1000000 registros"},
      {R"({"relogios": [{"endereco": "1", "porta": 1, "registros": {"linhas": ["12", "x"]}}]})",
       "registro sem NSR válido"},
      {R"({"relogios": [{"endereco": "1", "porta": 1, "configuracao": {"Cor": "azul"}}]})",
       "configuração desconhecida: Cor"},
      {R"({"relogios": [{"endereco": "1", "porta": 1, "falhas": {"statusPorNsr": {"a": 5}}}]})",
       "\"a\" não é um NSR"},
  };
  for (const auto& c : cases) {
    const auto path = dir.Path() / "frota.json";
    // Removing the previous case's file lets the nullptr case see no file at all.
    std::filesystem::remove(path);
    // The temporary stream is flushed and closed at the end of this statement, before SelectSdk
    // reads the file.
    if (c.content) std::ofstream(path) << c.content;
    const auto selection = SelectSdk(u"simulador", path, u"");
    EXPECT_NE(selection.problem.find(c.expected), std::string::npos)
        << (c.content ? c.content : "(no file)") << " -> " << selection.problem;
    // Every problem must also name the file's path, not just what is wrong.
    EXPECT_NE(selection.problem.find(path.string()), std::string::npos) << selection.problem;
    // The factory is dereferenced even when there is a problem, so a failed selection still
    // supplies one, and its Create throws.
    EXPECT_THROW(selection.factory->Create(), SdkError);
  }
}

// With a state file, what one run's operations change is there in the next
// run: employer, employees and templates; records and faults come from the
// fleet file alone.
TEST(FleetFileTest, StateFileCarriesChangesToTheNextRun) {
  testing::TempDir dir;
  const auto path = dir.Path() / "frota.json";
  // "estado" names the state file. It is looked for beside the fleet file, as the checks on
  // dir.Path() / "estado.json" show.
  std::ofstream(path) << R"({"estado": "estado.json", "relogios": [
      {"endereco": "10.0.0.1", "porta": 3000, "versaoFirmware": "5.02", "modeloBiometrico": "FP",
       "funcionarios": [{"nome": "ANA", "chave": "12345678909", "nomeExibicao": "ANA"}]},
      {"endereco": "10.0.0.2", "porta": 3000, "versaoFirmware": "5.02"}]})";
  auto connect = [](RepSdkFactory& factory) {
    auto rep = factory.Create();
    rep->DefinirPortaComunicacao(3000);
    rep->DefinirParametrosComunicacao(u"12345678909", u"10.0.0.1", u"**CHAVEMESTRES**", 0);
    return rep;
  };
  {
    // The inner scope destroys the first run's component and selection before the second run reads
    // the fleet and state files.
    auto run = SelectSdk(u"simulador", path, u"");
    ASSERT_EQ(run.problem, "");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "estado.json"));  // nothing changed yet
    auto rep = connect(*run.factory);
    rep->DefinirLocal(u"SALA 1");
    // Type 1 with a valid CNPJ. The place set just before with DefinirLocal becomes part of the
    // employer.
    rep->DefinirEmpregador(u"ACME Ç", u"11222333000181", u"", 1);
    EXPECT_EQ(rep->EnviarEmpregador(), 0);
    rep->InicializarListaFuncionarios();
    EXPECT_EQ(rep->IncluirFuncionariosLista(u"BRUNO", u"52998224725", u"", u"", u"", u"BRUNO", u"",
                                            false, false),
              0);
    EXPECT_EQ(rep->EnviarListaIndividualFuncionarios(), 0);
    rep->InicializarListaFuncionarios();
    // ANA is excluded, so after this run only BRUNO remains on the clock.
    rep->IncluirCpfFuncionarioListaExclusao(u"12345678909");
    EXPECT_EQ(rep->EnviarListaExclusaoFuncionarios(), 0);
    rep->InicializarListaBio();
    rep->IncluirFuncionarioListaBioDuasDigitais(u"52998224725", u"T1", u"T2");
    EXPECT_EQ(rep->EnviarListaBioFuncionarios(), 0);
  }
  auto next = SelectSdk(u"simulador", path, u"");
  ASSERT_EQ(next.problem, "");
  const auto clock =
      static_cast<SimulatorFactory&>(*next.factory).GetFleet().Find(u"10.0.0.1", 3000);
  // The second run sees the employer, place and employee changes even though the fleet file itself
  // never changed.
  EXPECT_EQ(clock->GetEmployer(), (Employer{1, u"11222333000181", u"", u"ACME Ç", u"SALA 1"}));
  ASSERT_EQ(clock->Employees().size(), 1u);
  EXPECT_EQ(clock->Employees()[0].chave, u"52998224725");
  EXPECT_EQ(clock->TemplatesOf(u"52998224725"), (Templates{u"T1", u"T2"}));

  // A state file that does not parse is reported as a problem about the fleet state, not silently
  // ignored.
  std::ofstream(dir.Path() / "estado.json") << "{ broken";
  const auto broken = SelectSdk(u"simulador", path, u"");
  EXPECT_NE(broken.problem.find("estado da frota"), std::string::npos) << broken.problem;
}

TEST(SdkSelectionTest, NamesOtherThanTheSimulatorGiveNoComponent) {
  // Both an empty name and an unknown name leave a problem and a factory whose Create throws.
  for (const char16_t* name : {u"", u"outro"}) {
    const auto selection = SelectSdk(name, DemoFleet(), u"");
    EXPECT_FALSE(selection.problem.empty());
    EXPECT_THROW(selection.factory->Create(), SdkError);
  }
  // An empty fleet path is a problem that mentions the fleet.
  EXPECT_NE(SelectSdk(u"simulador", "", u"").problem.find("frota"), std::string::npos);
  // The SDK name matches "simulador" without regard to case.
  EXPECT_EQ(SelectSdk(u"Simulador", DemoFleet(), u"").problem, "");
}

}  // namespace
}  // namespace quelvar::sdk::simulator

/*
 * Plays the vendor SDK component against a shared Fleet. Setters and list builders only fill
 * members; exchanges call Conecta(), which finds the clock by address and port and applies its
 * delay and no-answer faults. Sends then write to the SimulatedClock and call fleet_->Changed(),
 * while requests copy clock data into members that the Ler* accessors return. A record request is
 * split in two: SolicitarRegistroNsr() decides the final status and line at once, and
 * LerStatusColeta() answers "working" for the clock's configured number of polls before revealing
 * it. Biometric busy answers are counted per component through Ocupado().
 */
#include "external/sdk/simulator/SimulatedRepSdk.h"

#include <chrono>
#include <thread>

#include "external/sdk/simulator/CheckDigits.h"
#include "external/sdk/simulator/Fleet.h"

namespace quelvar::sdk::simulator {
namespace {

// Answers of exchanges that did not go through.
constexpr std::int32_t kErro = 1;
constexpr std::int32_t kSemResposta = 2;
// Answered by biometric exchanges while Ocupado() still has busy answers to spend.
constexpr std::int32_t kAguardando = 4;

// Collection statuses.
constexpr std::int32_t kTrabalhando = 1;
constexpr std::int32_t kLinhaPronta = 2;
constexpr std::int32_t kUltimaLinha = 3;
// Also what LerStatusColeta answers when no record request is in progress.
constexpr std::int32_t kSemRegistro = 4;
constexpr std::int32_t kFalhaLeitura = 5;

// Keys of lists the component keeps (deletion, biometric): 11 digits; the
// clock files employees under CPF or PIS, both of that length.
bool ListKey(std::u16string_view chave) {
  // Only length and digits are checked, not check digits. For example, "12345678901" passes
  // whether or not it is a valid CPF.
  return chave.size() == 11 && AllDigits(chave);
}

}  // namespace

SimulatedRepSdk::SimulatedRepSdk(std::shared_ptr<Fleet> fleet) : fleet_(std::move(fleet)) {}

std::shared_ptr<SimulatedClock> SimulatedRepSdk::Conecta(std::int32_t& codigo) {
  // Missing parameters or a refused CPF fail before any clock lookup, answering 1.
  if (!parametros_ || cpf_recusado_) {
    codigo = kErro;
    return nullptr;
  }
  auto clock = fleet_->Find(endereco_, porta_);
  if (!clock) {
    codigo = kSemResposta;
    return nullptr;
  }
  const Faults faults = clock->GetFaults();
  // The delay comes before the no-answer check, so a clock with both faults still makes the caller
  // wait.
  if (faults.atraso_ms > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(faults.atraso_ms));
  }
  if (faults.sem_resposta != 0) {
    codigo = faults.sem_resposta;
    return nullptr;
  }
  codigo = 0;
  return clock;
}

bool SimulatedRepSdk::Ocupado(const SimulatedClock& clock) {
  // The count is kept across calls and is not reset by InicializarListaBio. With bio_ocupado 2,
  // the first two busy-checked exchanges answer 4 and the third goes through.
  if (ocupado_gasto_ >= clock.GetFaults().bio_ocupado) return false;
  ++ocupado_gasto_;
  return true;
}

std::int32_t SimulatedRepSdk::DefinirPortaComunicacao(std::int32_t porta) {
  porta_ = porta;
  return 0;
}

std::int32_t SimulatedRepSdk::DefinirParametrosComunicacao(const std::u16string& cpfResponsavel,
                                                           const std::u16string& ipAddress,
                                                           const std::u16string&, std::int32_t) {
  endereco_ = ipAddress;
  parametros_ = true;
  // The component checks the CPF itself, before any exchange: a refused CPF
  // keeps every later exchange from reaching the clock.
  const auto clock = fleet_->Find(endereco_, porta_);
  // The lookup uses porta_, so the port must be set before this call. Without a clock, default
  // faults apply, and only the CPF check decides.
  const Faults faults = clock ? clock->GetFaults() : Faults{};
  // Recomputed on every call, so a later call with an accepted CPF lifts an earlier refusal.
  cpf_recusado_ = faults.recusa_cpf || !IsCpf(cpfResponsavel);
  return cpf_recusado_ ? faults.codigo_recusa_cpf : 0;
}

// Employer ---------------------------------------------------------------

std::int32_t SimulatedRepSdk::DefinirLocal(const std::u16string& local) {
  local_ = local;
  return 0;
}

std::int32_t SimulatedRepSdk::DefinirEmpregador(const std::u16string& razaoSocial,
                                                const std::u16string& cnpj_cpf,
                                                const std::u16string& cei,
                                                std::int32_t tipoIdentificador) {
  // The document must match its declared type. For example, a valid CPF given with the CNPJ type
  // is rejected.
  const bool documento_valido = (tipoIdentificador == kTipoCnpj && IsCnpj(cnpj_cpf)) ||
                                (tipoIdentificador == kTipoCpf && IsCpf(cnpj_cpf));
  const bool cei_valido = cei.empty() || (cei.size() <= 12 && AllDigits(cei));
  if (!documento_valido || !cei_valido || razaoSocial.empty() || razaoSocial.size() > 150) {
    // Rejection drops any earlier pending employer, so a following EnviarEmpregador answers 1 and
    // the clock keeps its own.
    empregador_.reset();
    return kErro;
  }
  // The local is left empty here and filled at send time.
  empregador_ = Employer{tipoIdentificador, cnpj_cpf, cei, razaoSocial, u""};
  return 0;
}

std::int32_t SimulatedRepSdk::EnviarEmpregador() {
  std::int32_t codigo = 0;
  const auto clock = Conecta(codigo);
  if (!clock) return codigo;
  // Nothing valid to write: the clock keeps its employer.
  if (!empregador_) return kErro;
  Employer employer = *empregador_;
  // A local given through DefinirLocal wins; otherwise the clock keeps the local it already has.
  employer.local = local_ ? *local_ : clock->GetEmployer().local;
  clock->SetEmployer(std::move(employer));
  fleet_->Changed();
  return 0;
}

std::int32_t SimulatedRepSdk::SolicitarDadosEmpregador() {
  std::int32_t codigo = 0;
  const auto clock = Conecta(codigo);
  // A failed exchange clears the previous answer, so the Ler* accessors return empty strings while
  // the error code is still answered.
  empregador_lido_ = clock ? clock->GetEmployer() : Employer{};
  // cpf_ carries the employer document only for a CPF employer. A CNPJ employer is read through
  // LerCNPJ instead.
  cpf_ = empregador_lido_.tipo == kTipoCpf ? empregador_lido_.documento : u"";
  return codigo;
}

std::u16string SimulatedRepSdk::LerCNPJ() {
  return empregador_lido_.tipo == kTipoCnpj ? empregador_lido_.documento : u"";
}

// Identification and configuration ---------------------------------------

std::int32_t SimulatedRepSdk::SolicitarInformacoesRep() {
  std::int32_t codigo = 0;
  const auto clock = Conecta(codigo);
  identity_ = clock ? clock->Identify() : Identity{};
  return codigo;
}

std::int32_t SimulatedRepSdk::SolicitarConfiguracoesRep() {
  std::int32_t codigo = 0;
  const auto clock = Conecta(codigo);
  // Cleared even when the exchange fails, so Configuracao() then gives empty values.
  configuracao_.clear();
  if (clock) {
    // Values are stored in kConfiguration order, so index i matches kConfiguration[i] in
    // Configuracao().
    for (const auto& valor : kConfiguration)
      configuracao_.push_back(clock->Configuration(valor.name));
  }
  return codigo;
}

std::u16string SimulatedRepSdk::Configuracao(std::u16string (RepSdk::*leitor)()) const {
  if (configuracao_.empty()) return {};
  for (size_t i = 0; i < kConfiguration.size(); ++i) {
    // The reader is found by comparing member pointers with the table. A reader outside the table
    // gives an empty string.
    if (kConfiguration[i].reader == leitor) return configuracao_[i];
  }
  return {};
}

// Employees --------------------------------------------------------------

void SimulatedRepSdk::InicializarListaFuncionarios() {
  inclusao_.clear();
  exclusao_.clear();
}

std::int32_t SimulatedRepSdk::IncluirFuncionariosLista(
    const std::u16string& nome, const std::u16string& cpf, const std::u16string& cartao,
    const std::u16string& cartaoProx, const std::u16string& teclado,
    const std::u16string& nomeExibicao, const std::u16string& senha, bool verificaBiometria,
    bool duplaVerificacao) {
  Employee e{nome,
             cpf,
             cartao,
             cartaoProx,
             teclado,
             nomeExibicao,
             senha,
             verificaBiometria,
             duplaVerificacao};
  // The list is checked where it is built; without a reachable clock only
  // the fields themselves can be checked.
  const auto clock = parametros_ ? fleet_->Find(endereco_, porta_) : nullptr;
  // With a reachable clock, the candidate is checked against that clock's generation, biometric
  // reader, capacity and stored employees. Otherwise a default context is used. In both cases, the
  // candidate is checked together with the employees already in inclusao_.
  const std::int32_t codigo =
      clock ? clock->CheckEmployee(e, inclusao_) : CheckEmployee(e, inclusao_, {});
  // Only an accepted employee joins the list. The returned code tells the caller why one was
  // refused.
  if (codigo == kFuncionarioOk) inclusao_.push_back(std::move(e));
  return codigo;
}

std::int32_t SimulatedRepSdk::IncluirCpfFuncionarioListaExclusao(const std::u16string& cpf) {
  if (!ListKey(cpf)) return kErroCpf;
  exclusao_.push_back(cpf);
  return 0;
}

std::int32_t SimulatedRepSdk::EnviarListaIndividualFuncionarios() {
  std::int32_t codigo = 0;
  const auto clock = Conecta(codigo);
  if (!clock) return codigo;
  // The lists are not cleared by sending, so a second send writes the same employees again. Keys
  // already on the clock are overwritten in place.
  for (const auto& e : inclusao_) clock->PutEmployee(e);
  fleet_->Changed();
  return 0;
}

std::int32_t SimulatedRepSdk::EnviarListaExclusaoFuncionarios() {
  std::int32_t codigo = 0;
  const auto clock = Conecta(codigo);
  if (!clock) return codigo;
  // A deleted employee's fingerprints go with him.
  for (const auto& chave : exclusao_) {
    clock->RemoveEmployee(chave);
    clock->RemoveTemplates(chave);
  }
  fleet_->Changed();
  return 0;
}

std::int32_t SimulatedRepSdk::SolicitarListaFuncionarios() {
  std::int32_t codigo = 0;
  const auto clock = Conecta(codigo);
  // A failed exchange leaves an empty list, so LerQtdeFuncionarios answers 0.
  funcionarios_lidos_ = clock ? clock->Employees() : std::vector<Employee>{};
  return codigo;
}

std::int32_t SimulatedRepSdk::LerQtdeFuncionarios() {
  return static_cast<std::int32_t>(funcionarios_lidos_.size());
}

std::int32_t SimulatedRepSdk::LerPosicaoFuncionario(std::int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= funcionarios_lidos_.size()) {
    // An out-of-range position clears both the selection and cpf_, so no earlier entry's data is
    // read by mistake.
    funcionario_ = {};
    cpf_.clear();
    return kErro;
  }
  funcionario_ = funcionarios_lidos_[index];
  cpf_ = funcionario_.chave;
  return 0;
}

std::u16string SimulatedRepSdk::LerVerificarBiometria() {
  // With nothing selected, the answer is empty rather than "N".
  if (funcionario_.chave.empty()) return {};
  return funcionario_.verificar_biometria ? u"S" : u"N";
}

// Biometrics -------------------------------------------------------------

void SimulatedRepSdk::InicializarListaBio() {
  bio_.clear();
  bio_selecionado_ = {};
}

std::int32_t SimulatedRepSdk::IncluiBio(const std::u16string& cpf, Templates templates) {
  if (!ListKey(cpf)) return kErro;
  bio_.push_back({cpf, std::move(templates)});
  return 0;
}

std::int32_t SimulatedRepSdk::IncluirCpfFuncionarioListaBio(const std::u16string& cpf) {
  // An entry with a key only and no templates. SolicitarTemplatesListaBio can fill it, while
  // EnviarListaBioFuncionarios skips it.
  return IncluiBio(cpf, {});
}

std::int32_t SimulatedRepSdk::IncluirFuncionarioListaBio(const std::u16string& cpf,
                                                         const std::u16string& template_) {
  if (template_.empty()) return kErro;
  return IncluiBio(cpf, {template_, u""});
}

std::int32_t SimulatedRepSdk::IncluirFuncionarioListaBioDuasDigitais(
    const std::u16string& cpf, const std::u16string& template1, const std::u16string& template2) {
  // Two fingerprints with one of them empty are still accepted. The entry is refused only when
  // both are empty.
  if (template1.empty() && template2.empty()) return kErro;
  return IncluiBio(cpf, {template1, template2});
}

std::int32_t SimulatedRepSdk::SolicitarListaBioFuncionarios() {
  std::int32_t codigo = 0;
  const auto clock = Conecta(codigo);
  if (!clock) return codigo;
  // Replaces the local list with the clock's keys only. Their templates arrive through
  // SolicitarTemplatesListaBio.
  bio_.clear();
  for (auto& [chave, templates] : clock->TemplateList()) bio_.push_back({chave, {}});
  return 0;
}

std::int32_t SimulatedRepSdk::SolicitarTemplatesListaBio() {
  std::int32_t codigo = 0;
  const auto clock = Conecta(codigo);
  if (!clock) return codigo;
  // The busy check comes after Conecta, so delay and no-answer faults take precedence over the
  // busy answer.
  if (Ocupado(*clock)) return kAguardando;
  // A key the clock no longer has gets empty templates instead of failing.
  for (auto& entry : bio_) entry.templates = clock->TemplatesOf(entry.cpf).value_or(Templates{});
  return 0;
}

std::int32_t SimulatedRepSdk::EnviarListaBioExclusao() {
  std::int32_t codigo = 0;
  const auto clock = Conecta(codigo);
  if (!clock) return codigo;
  if (Ocupado(*clock)) return kAguardando;
  // Every listed key is removed, whatever templates the entry holds.
  for (const auto& entry : bio_) clock->RemoveTemplates(entry.cpf);
  fleet_->Changed();
  return 0;
}

std::int32_t SimulatedRepSdk::EnviarListaBioFuncionarios() {
  std::int32_t codigo = 0;
  const auto clock = Conecta(codigo);
  if (!clock) return codigo;
  // A clock without a fingerprint reader has nowhere to keep templates.
  if (clock->Identify().modelo_biometrico.empty()) return kErro;
  for (const auto& entry : bio_) {
    // Entries with no template are skipped, so sending them never clears templates the clock
    // already stores.
    if (!entry.templates.primeiro.empty() || !entry.templates.segundo.empty()) {
      clock->SetTemplates(entry.cpf, entry.templates);
    }
  }
  fleet_->Changed();
  return 0;
}

std::int32_t SimulatedRepSdk::LerQtdeListaBio() {
  return static_cast<std::int32_t>(bio_.size());
}

std::int32_t SimulatedRepSdk::LerPosicaoListaBio(std::int32_t posicaoLista) {
  if (posicaoLista < 0 || static_cast<size_t>(posicaoLista) >= bio_.size()) {
    bio_selecionado_ = {};
    cpf_.clear();
    return kErro;
  }
  bio_selecionado_ = bio_[posicaoLista].templates;
  cpf_ = bio_[posicaoLista].cpf;
  return 0;
}

// Records ----------------------------------------------------------------

std::int32_t SimulatedRepSdk::SolicitarRegistroNsr(std::int32_t nsrSolicitado) {
  // Reset before connecting, so a failed exchange leaves no request in progress and
  // LerStatusColeta answers 4.
  coleta_ = false;
  linha_.clear();
  std::int32_t codigo = 0;
  const auto clock = Conecta(codigo);
  if (!clock) return codigo;
  if (nsrSolicitado < 1) return kErro;

  const Faults faults = clock->GetFaults();
  const std::int32_t ultimo = clock->LastNsr();
  const auto registro = clock->Record(nsrSolicitado);
  // Statuses are checked in priority order: stuck, a fixed status for this NSR, past the last, a
  // gap, then found. With records 1, 2 and 4, asking for 3 gives 5, asking for 5 gives 4, and
  // asking for 4 gives 2, or 3 when status3_no_ultimo is set.
  if (faults.coleta_presa) {
    status_final_ = kTrabalhando;
  } else if (const auto fixo = faults.status_por_nsr.find(nsrSolicitado);
             fixo != faults.status_por_nsr.end()) {
    status_final_ = fixo->second;
  } else if (nsrSolicitado > ultimo) {
    status_final_ = kSemRegistro;
  } else if (!registro) {
    status_final_ = kFalhaLeitura;  // a gap in the NSR sequence
  } else {
    status_final_ =
        (nsrSolicitado == ultimo && faults.status3_no_ultimo) ? kUltimaLinha : kLinhaPronta;
  }
  if (status_final_ == kLinhaPronta || status_final_ == kUltimaLinha) {
    linha_ = registro.value_or(u"");
    if (const auto corte = faults.linha_cortada_por_nsr.find(nsrSolicitado);
        corte != faults.linha_cortada_por_nsr.end()) {
      // The line is cut to the configured length. A length at or past the line's end keeps the
      // whole line.
      linha_ = linha_.substr(0, static_cast<size_t>(corte->second));
    }
  }
  // The number of polls that LerStatusColeta answers with 1 before the final status. For example,
  // with 2, the answers are 1, 1 and then the final status on every later poll.
  polls_restantes_ = faults.polls_trabalhando;
  coleta_ = true;
  return 0;
}

std::int32_t SimulatedRepSdk::LerStatusColeta() {
  if (!coleta_) return kSemRegistro;
  if (polls_restantes_ > 0) {
    --polls_restantes_;
    return kTrabalhando;
  }
  return status_final_;
}

std::int32_t SimulatedRepSdk::LerResultadoColeta() {
  // Reads as 0 while polls remain, so the result is visible only once LerStatusColeta has stopped
  // answering "working".
  return (coleta_ && polls_restantes_ == 0) ? status_final_ : 0;
}

std::u16string SimulatedRepSdk::LerRegistroLinha() {
  // The line stays hidden until the polls are spent, the same way as the result.
  if (!coleta_ || polls_restantes_ > 0) return {};
  return linha_;
}

}  // namespace quelvar::sdk::simulator

#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quelvar::sdk {

// The clock's configuration values by reader, in the order of its settings
// document. A value's name is its reader's without "Ler".
#define QUELVAR_SDK_CONFIGURATION_READERS(X) \
  X(LerInicioHorarioVerao)                   \
  X(LerFimHorarioVerao)                      \
  X(LerFormatoCartaoBarras)                  \
  X(LerNumDigitosFixos)                      \
  X(LerFormatoCartaoProx)                    \
  X(LerSenhaComunicacao)                     \
  X(LerSenhaBiometria)                       \
  X(LerSenhaPendrive)                        \
  X(LerGatewayRep)                           \
  X(LerMascaraRede)                          \
  X(LerPorta)                                \
  X(LerPortaServidorRep)                     \
  X(LerRepIniciaConexao)                     \
  X(LerTempoConexaoEspera)                   \
  X(LerIpServidor)                           \
  X(LerIntervaloConexao)                     \
  X(LerHostHabilitado)                       \
  X(LerDNS)                                  \
  X(LerHostDNS)                              \
  X(LerCapturaAdaptativa)                    \
  X(LerFiltroDigitalLatente)                 \
  X(LerNivelSegIdentificacao)                \
  X(LerTimeOutCaptura)                       \
  X(LerNivelSegVerificacao)                  \
  X(LerNivelLFD)                             \
  X(LerNivelSegIdentificacaoLC)              \
  X(LerTimeOutCapturaLC)                     \
  X(LerDedoDuplicado)                        \
  X(LerNivelSegIdentificacaoLM)              \
  X(LerNivelSegVerificacaoLM)                \
  X(LerTimeOutCapturaLM)                     \
  X(LerDedoDuplicadoLM)                      \
  X(LerNivelFFD)

// Text readers of the clock SDK: no argument, text result. They return the
// data of the component's latest request (or of the selected list position).
#define QUELVAR_SDK_TEXT_READERS(X)    \
  /* identification */                 \
  X(LerVersaoFirmware)                 \
  X(LerModeloBiometrico)               \
  X(LerStatusRep)                      \
  X(LerNumSerieRep)                    \
  /* configuration */                  \
  QUELVAR_SDK_CONFIGURATION_READERS(X) \
  /* employer */                       \
  X(LerRazaoSocial)                    \
  X(LerLocal)                          \
  X(LerCNPJ)                           \
  X(LerCEI)                            \
  /* employees and templates */        \
  X(LerCPF)                            \
  X(LerNome)                           \
  X(LerNomeExibicao)                   \
  X(LerSenha)                          \
  X(LerVerificarBiometria)             \
  X(LerCartaoBarras)                   \
  X(LerCartaoProx)                     \
  X(LerTeclado)                        \
  X(LerTemplate)                       \
  X(LerTemplate2)                      \
  /* records */                        \
  X(LerRegistroLinha)

// Operations without argument and with an integer result: requests, sends and
// number readers.
#define QUELVAR_SDK_INTEGER_CALLS(X)   \
  X(EnviarEmpregador)                  \
  X(EnviarListaIndividualFuncionarios) \
  X(EnviarListaExclusaoFuncionarios)   \
  X(SolicitarListaBioFuncionarios)     \
  X(SolicitarTemplatesListaBio)        \
  X(EnviarListaBioFuncionarios)        \
  X(EnviarListaBioExclusao)            \
  X(SolicitarInformacoesRep)           \
  X(SolicitarConfiguracoesRep)         \
  X(SolicitarDadosEmpregador)          \
  X(SolicitarListaFuncionarios)        \
  X(LerStatusColeta)                   \
  X(LerResultadoColeta)                \
  X(LerQtdeFuncionarios)               \
  X(LerQtdeListaBio)

// A failure of the component itself: it cannot be created, a call failed, a
// value has the wrong type. The clock window's frame turns it into "Exceção".
class SdkError : public std::runtime_error {
 public:
  explicit SdkError(const std::string& message) : std::runtime_error(message) {}
};

// The clock vendor's SDK component: one instance per clock operation. Texts
// are UTF-16, integers 32-bit, the two flags Booleans (a 16-bit VARIANT_BOOL
// where the component is a COM object). Result codes: 0 done, any other value
// a failure (1 to 4 are named by the clock window). Any call may throw
// SdkError.
class RepSdk {
 public:
  virtual ~RepSdk() = default;

  // Set-up.
  virtual std::int32_t DefinirPortaComunicacao(std::int32_t porta) = 0;
  virtual std::int32_t DefinirParametrosComunicacao(const std::u16string& cpfResponsavel,
                                                    const std::u16string& ipAddress,
                                                    const std::u16string& chaveComunicacao,
                                                    std::int32_t desativarPing) = 0;
  // Employer.
  virtual std::int32_t DefinirLocal(const std::u16string& local) = 0;
  virtual std::int32_t DefinirEmpregador(const std::u16string& razaoSocial,
                                         const std::u16string& cnpj_cpf, const std::u16string& cei,
                                         std::int32_t tipoIdentificador) = 0;
  // Employees.
  virtual void InicializarListaFuncionarios() = 0;
  virtual std::int32_t IncluirFuncionariosLista(
      const std::u16string& nome, const std::u16string& cpf, const std::u16string& cartao,
      const std::u16string& cartaoProx, const std::u16string& teclado,
      const std::u16string& nomeExibicao, const std::u16string& senha, bool verificaBiometria,
      bool duplaVerificacao) = 0;
  virtual std::int32_t IncluirCpfFuncionarioListaExclusao(const std::u16string& cpf) = 0;
  // Biometrics.
  virtual void InicializarListaBio() = 0;
  virtual std::int32_t IncluirCpfFuncionarioListaBio(const std::u16string& cpf) = 0;
  virtual std::int32_t IncluirFuncionarioListaBio(const std::u16string& cpf,
                                                  const std::u16string& template_) = 0;
  virtual std::int32_t IncluirFuncionarioListaBioDuasDigitais(const std::u16string& cpf,
                                                              const std::u16string& template1,
                                                              const std::u16string& template2) = 0;
  // Records and positions.
  virtual std::int32_t SolicitarRegistroNsr(std::int32_t nsrSolicitado) = 0;
  virtual std::int32_t LerPosicaoFuncionario(std::int32_t index) = 0;
  virtual std::int32_t LerPosicaoListaBio(std::int32_t posicaoLista) = 0;

#define QUELVAR_DECLARE_INTEGER_CALL(name) virtual std::int32_t name() = 0;
  QUELVAR_SDK_INTEGER_CALLS(QUELVAR_DECLARE_INTEGER_CALL)
#undef QUELVAR_DECLARE_INTEGER_CALL

#define QUELVAR_DECLARE_TEXT_READER(name) virtual std::u16string name() = 0;
  QUELVAR_SDK_TEXT_READERS(QUELVAR_DECLARE_TEXT_READER)
#undef QUELVAR_DECLARE_TEXT_READER
};

// One configuration value: its name in documents and fleet files, and the
// reader that gives it after SolicitarConfiguracoesRep.
struct ConfigurationValue {
  std::u16string_view name;
  std::u16string (RepSdk::*reader)();
};

#define QUELVAR_SDK_CONFIGURATION_VALUE(reader) \
  ConfigurationValue{std::u16string_view(u"" #reader).substr(3), &RepSdk::reader},
inline constexpr std::array kConfiguration{
    QUELVAR_SDK_CONFIGURATION_READERS(QUELVAR_SDK_CONFIGURATION_VALUE)};
#undef QUELVAR_SDK_CONFIGURATION_VALUE

// What a thread holds for as long as it uses components of a factory: some
// SDKs need per-thread set-up (a COM apartment). Made and destroyed on that
// thread.
class EscopoThread {
 public:
  virtual ~EscopoThread() = default;
};

// Creates one component per clock operation. Create may be called from any
// thread that holds the factory's PreparaThread scope; the component belongs
// to the thread that created it.
class RepSdkFactory {
 public:
  virtual ~RepSdkFactory() = default;
  virtual std::unique_ptr<RepSdk> Create() = 0;
  // The set-up a worker thread needs before its first Create; none by default.
  virtual std::unique_ptr<EscopoThread> PreparaThread() { return nullptr; }
};

// The factory used when no SDK is configured: every creation fails. Shared
// like any factory; it keeps nothing but its reason, so Create may be called
// from every thread at once.
class UnavailableSdkFactory : public RepSdkFactory {
 public:
  explicit UnavailableSdkFactory(std::string reason) : reason_(std::move(reason)) {}
  std::unique_ptr<RepSdk> Create() override { throw SdkError(reason_); }

 private:
  std::string reason_;
};

}  // namespace quelvar::sdk

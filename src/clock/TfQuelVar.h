#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "clock/ClockHost.h"
#include "external/sdk/RepSdk.h"
#include "ui/Application.h"
#include "ui/TextList.h"
#include "ui/Window.h"

namespace quelvar::clock {

// Result words of the SDK's request and send codes 1 to 4.
inline constexpr std::u16string_view kErro = u"Erro";
inline constexpr std::u16string_view kTimeout = u"Timeout";
inline constexpr std::u16string_view kRepouso = u"Repouso";
inline constexpr std::u16string_view kAguardando = u"Aguardando";
inline constexpr std::u16string_view kExcecao = u"Exceção";
inline constexpr std::u16string_view kCpfInvalido = u"Informe um CPF válido!";
// An operation ended early because the run is stopping.
inline constexpr std::u16string_view kParadaSolicitada = u"Parada solicitada";
// The communication key every caller passes, and the wait time nobody reads.
inline constexpr std::u16string_view kChaveMestres = u"**CHAVEMESTRES**";
inline constexpr std::int32_t kTempoEspera = 5000;
// The collection status of an NSR past the clock's last record.
inline constexpr std::int32_t kColetaSemRegistro = 4;

// The clock window: the system's only road to a clock. Each public operation
// runs one exchange with one clock inside the shared frame and leaves its
// outcome as the Boolean result plus `Resultado`; list operations also use the
// hidden lists `Memo1` and `mmDigitais`. Clock operations never throw.
//
// The operations live in the files of the layer that owns them: the frame,
// the identification and the further clock operations in clock/, ColetaNSR in
// collect/, EnviaFuncionarios and FormataCampo in staff/.
class TfQuelVar : public ui::Window {
 public:
  static constexpr int kWidth = 234;
  static constexpr int kHeight = 33;

  // REQUIRES: host, sdk and app outlive the window.
  TfQuelVar(ClockHost& host, sdk::RepSdkFactory& sdk, ui::Application& app);
  ~TfQuelVar() override;

  ui::Caption lbStatus{u"Comunicando..."};
  ui::TextList Memo1{{u"Memo1"}};
  ui::TextList mmDigitais{{u"Memo1"}};
  std::u16string Resultado;
  // Employees the clock refused (codes 1 to 16) while the latest
  // EnviaFuncionarios built its list. Such an employee is not on the clock
  // even when the send itself succeeded.
  int FuncionariosRecusados = 0;

  bool ColetaNSR(std::u16string IP, std::int32_t Porta, std::u16string CPF,
                 std::u16string ChaveAutentica, std::int32_t NSR, std::int32_t TempoEspera);
  // Asks the clock for one record only. True when the clock answered; `linha`
  // then holds the record's line, empty when the clock could not deliver it,
  // and `status` the final collection status (kColetaSemRegistro: the clock
  // has no record of that NSR, its history ends before it).
  bool BuscaNSR(std::u16string IP, std::int32_t Porta, std::u16string CPF,
                std::u16string ChaveAutentica, std::int32_t NSR, std::u16string& linha,
                std::int32_t& status);
  bool EnviaEmpresa(std::u16string IP, std::int32_t Porta, std::u16string CPF,
                    std::u16string ChaveAutentica, std::u16string NomeEmpresa,
                    std::u16string LocalTrabalho, std::u16string TipoEmpregador,
                    std::u16string Documento, std::u16string CEI, std::int32_t TempoEspera);
  bool EnviaFuncionarios(std::u16string IP, std::int32_t Porta, std::u16string CPF,
                         std::u16string ChaveAutentica, std::int32_t TempoEspera);
  bool SolicitaEmpregados(std::u16string IP, std::int32_t Porta, std::u16string CPF,
                          std::u16string ChaveAutentica, std::int32_t TempoEspera);
  bool SolicitaListaUusariosBio(std::u16string IP, std::int32_t Porta, std::u16string CPF,
                                std::u16string ChaveAutentica, std::int32_t TempoEspera);
  bool SolicitaBiometrias(std::u16string IP, std::int32_t Porta, std::u16string CPF,
                          std::u16string ChaveAutentica, std::int32_t TempoEspera);
  bool SolicitaInformacaoRep(std::u16string IP, std::int32_t Porta, std::u16string CPF,
                             std::u16string ChaveAutentica, std::int32_t TempoEspera);
  bool SolicitaEmpregador(std::u16string IP, std::int32_t Porta, std::u16string CPF,
                          std::u16string ChaveAutentica, std::int32_t TempoEspera);
  bool SolicitaConfiguracoes(std::u16string IP, std::int32_t Porta, std::u16string CPF,
                             std::u16string ChaveAutentica, std::int32_t TempoEspera);
  bool ExcluiBiometrias(std::u16string IP, std::int32_t Porta, std::u16string CPF,
                        std::u16string ChaveAutentica, std::int32_t TempoEspera);
  bool EnviaBiometrias(std::u16string IP, std::int32_t Porta, std::u16string CPF,
                       std::u16string ChaveAutentica, std::int32_t TempoEspera);

  // Shapes a name ("NOME"), display name ("NOMEEXIBE") or password ("SENHA")
  // into the form the clock accepts; any other kind is returned unchanged.
  std::u16string FormataCampo(std::u16string_view Campo, std::u16string_view Valor) const;

 protected:
  // Where the caller's arguments go at the frame's preparation step.
  struct Destino {
    std::u16string IP;
    std::int32_t Porta;
    std::u16string CPF;
    std::u16string ChaveAutentica;
  };
  // The exchange of one operation, on the component the frame created. It
  // returns the code that the frame translates into a word.
  using Troca = std::function<std::int32_t(sdk::RepSdk& sdk)>;

  // The frame shared by every operation: status "Aguarde.." and repaint,
  // Resultado cleared, guard, PreparaComunicacao, refusal code (1, or 6 for
  // EnviaFuncionarios) with "Informe um CPF válido!" and the window closed,
  // the exchange, the code's word, the outcome. Any exception inside the
  // guard gives "Exceção" and false. Work before the guard (clearing Memo1,
  // an empty CEI becoming "0") is done by the caller before calling it.
  bool Executa(const Destino& destino, std::int32_t codigo_recusa, const Troca& troca);

  // Puts the word of codes 1 to 4 into Resultado; true exactly for 0.
  bool TraduzCodigo(std::int32_t codigo);

  // Creates a new component into objLumarRepSDK, sets port and parameters
  // and returns the parameter call's result unchanged.
  std::int32_t PreparaComunicacao(const Destino& destino);

  // One record request and its polls: 0 with the final collection status and
  // the line (empty unless a line was ready), or the code that ends the
  // operation, Resultado set for a stop or a refused request.
  std::int32_t LeRegistro(sdk::RepSdk& rep, std::int32_t nsr, std::int32_t& status,
                          std::u16string& linha);

  ClockHost& host_;
  sdk::RepSdkFactory& sdk_factory_;
  ui::Application& app_;
  std::unique_ptr<sdk::RepSdk> objLumarRepSDK;
};

}  // namespace quelvar::clock

// Fetching and deleting templates share one exchange: the caller lists the
// employees in Memo1, the clock acts on that list, and the templates it then
// holds for the listed positions are written to mmDigitais.
#include <chrono>

#include "clock/Biometrias.h"
#include "clock/LeTag.h"
#include "clock/TfQuelVar.h"
#include "ui/StopRequest.h"

namespace quelvar::clock {
namespace {

using Pedido = std::int32_t (sdk::RepSdk::*)();

// A code the frame does not translate, so Resultado keeps the failure text.
constexpr std::int32_t kFalhaRelatada = -2;

// Lets the windows breathe between calls on long lists.
void Pausa(ui::Application& app) {
  app.ProcessMessages();
  app.Time().Sleep(std::chrono::milliseconds(1));
}

std::int32_t TrocaPorLista(TfQuelVar& janela, ui::Application& app, sdk::RepSdk& rep,
                           Pedido pedido) {
  auto& Memo1 = janela.Memo1;
  rep.InicializarListaBio();
  std::int32_t codigo = rep.SolicitarListaBioFuncionarios();
  if (codigo != 0) {
    janela.Resultado = kFalhaListaBio;
    janela.Close();
    return kFalhaRelatada;
  }
  // The clock's own list is dropped: the request acts on the caller's list.
  rep.InicializarListaBio();
  const size_t linhas = Memo1.Count();
  for (size_t i = 0; i < linhas; ++i) {
    codigo = rep.IncluirCpfFuncionarioListaBio(LeTag(Memo1[i], u"pis"));
    Pausa(app);
  }
  if (rep.LerQtdeListaBio() > 0) {
    std::int32_t pedidos = 0;
    do {
      codigo = (rep.*pedido)();
      ++pedidos;
      Pausa(app);
    } while ((codigo == kOcupado || codigo == kOcupadoSemResposta) &&
             pedidos < kLimitePedidosOcupado && !ui::StopRequested());
  }
  if (codigo != 0) {
    janela.Resultado = kFalhaTemplates;
    janela.Close();
    return kFalhaRelatada;
  }
  janela.mmDigitais.Clear();
  for (size_t i = 0; i < linhas; ++i) {
    rep.LerPosicaoListaBio(static_cast<std::int32_t>(i));
    const std::u16string pis = rep.LerCPF();
    const std::u16string dig1 = rep.LerTemplate();
    const std::u16string dig2 = rep.LerTemplate2();
    janela.mmDigitais.Add(u"<digital><pis>" + pis + u"</pis><dig1>" + dig1 + u"</dig1><dig2>" +
                          dig2 + u"</dig2></digital>");
  }
  return 0;
}

}  // namespace

bool TfQuelVar::SolicitaBiometrias(std::u16string IP, std::int32_t Porta, std::u16string CPF,
                                   std::u16string ChaveAutentica, std::int32_t /*TempoEspera*/) {
  return Executa({IP, Porta, CPF, ChaveAutentica}, 1, [this](sdk::RepSdk& rep) {
    return TrocaPorLista(*this, app_, rep, &sdk::RepSdk::SolicitarTemplatesListaBio);
  });
}

bool TfQuelVar::ExcluiBiometrias(std::u16string IP, std::int32_t Porta, std::u16string CPF,
                                 std::u16string ChaveAutentica, std::int32_t /*TempoEspera*/) {
  return Executa({IP, Porta, CPF, ChaveAutentica}, 1, [this](sdk::RepSdk& rep) {
    return TrocaPorLista(*this, app_, rep, &sdk::RepSdk::EnviarListaBioExclusao);
  });
}

}  // namespace quelvar::clock

#include "clock/TfQuelVar.h"

#include <exception>

namespace quelvar::clock {

TfQuelVar::TfQuelVar(ClockHost& host, sdk::RepSdkFactory& sdk, ui::Application& app)
    : ui::Window(u"fQuelVar", kWidth, kHeight), host_(host), sdk_factory_(sdk), app_(app) {}

TfQuelVar::~TfQuelVar() = default;

std::int32_t TfQuelVar::PreparaComunicacao(const Destino& destino) {
  // The component of an earlier operation is not used again; it goes now.
  objLumarRepSDK = sdk_factory_.Create();
  objLumarRepSDK->DefinirPortaComunicacao(destino.Porta);
  return objLumarRepSDK->DefinirParametrosComunicacao(destino.CPF, destino.IP,
                                                      destino.ChaveAutentica, 0);
}

bool TfQuelVar::TraduzCodigo(std::int32_t codigo) {
  switch (codigo) {
    case 1:
      Resultado = kErro;
      break;
    case 2:
      Resultado = kTimeout;
      break;
    case 3:
      Resultado = kRepouso;
      break;
    case 4:
      Resultado = kAguardando;
      break;
    default:
      break;  // the operation's own text stays
  }
  return codigo == 0;
}

bool TfQuelVar::Executa(const Destino& destino, std::int32_t codigo_recusa, const Troca& troca) {
  lbStatus.Set(u"Aguarde..");
  Repaint();
  Resultado.clear();
  try {
    if (PreparaComunicacao(destino) == codigo_recusa) {
      Resultado = kCpfInvalido;
      Close();
      return false;
    }
    return TraduzCodigo(troca(*objLumarRepSDK));
  } catch (...) {
    // Clock operations never let an error out: the caller reports Resultado.
    Resultado = kExcecao;
    return false;
  }
}

}  // namespace quelvar::clock

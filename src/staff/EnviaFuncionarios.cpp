#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "clock/LeTag.h"
#include "clock/TfQuelVar.h"
#include "staff/Texto.h"

namespace quelvar::clock {
namespace {

// Set-up answer that means the operator CPF was refused; this operation's
// component answers 6 where the others answer 1.
constexpr std::int32_t kCpfRecusado = 6;

// The log line of each per-employee code 1 to 16 of the include list.
constexpr std::array<std::u16string_view, 17> kErrosFuncionario = {
    u"",
    u"ERRO: ERRO_NOME",
    u"ERRO: ERRO_CPF",
    u"ERRO: ERRO_CARTAO",
    u"ERRO: ERRO_NOME_EXIBICAO",
    u"ERRO: ERRO_TECLADO",
    u"ERRO: ERRO_SENHA",
    u"ERRO: ERRO_VERIFICA_BIO",
    u"ERRO: ERRO_CPF_REPETIDO",
    u"ERRO: ERRO_CARTAO_REPETIDO",
    u"ERRO: ERRO_LIMITE_FUNCIONARIOS",
    u"ERRO: ERRO_DE_CONVERSAO",
    u"ERRO: ERRO_CARTAO_PROX_REPETIDO",
    u"ERRO: ERRO_TECLADO_REPETIDO",
    u"ERRO: ERRO_CARTAO_PROX",
    u"ERRO: ERRO_CARACTER_INVALIDO_NOME",
    u"ERRO: ERRO_CARACTER_INVALIDO_NOME_EXIBICAO",
};

bool EhExclusao(std::u16string_view documento) {
  const std::u16string operacao = LeTag(documento, u"operacao");
  return staff::MaiusculasAscii(std::u16string_view(operacao).substr(0, 3)) == u"EXC";
}

}  // namespace

bool TfQuelVar::EnviaFuncionarios(std::u16string IP, std::int32_t Porta, std::u16string CPF,
                                  std::u16string ChaveAutentica, std::int32_t /*TempoEspera*/) {
  const Destino destino{std::move(IP), Porta, std::move(CPF), std::move(ChaveAutentica)};
  FuncionariosRecusados = 0;
  return Executa(destino, kCpfRecusado, [this](sdk::RepSdk& rep) {
    std::vector<const std::u16string*> inclusoes;
    std::vector<const std::u16string*> exclusoes;
    for (const std::u16string& linha : Memo1.Lines()) {
      (EhExclusao(linha) ? exclusoes : inclusoes).push_back(&linha);
    }

    // Only the last list's outcome is reported; callers send one employee
    // per call, so there is only ever one list.
    std::int32_t codigo = 0;
    if (!inclusoes.empty()) {
      rep.InicializarListaFuncionarios();
      for (const std::u16string* linha : inclusoes) {
        const std::u16string nome = LeTag(*linha, u"nome");
        const std::u16string matricula = LeTag(*linha, u"matricula");
        const std::u16string verifica = LeTag(*linha, u"verificadigital");
        const std::int32_t erro = rep.IncluirFuncionariosLista(
            FormataCampo(u"NOME", nome), LeTag(*linha, u"pis"), matricula,
            LeTag(*linha, u"proximidade"), matricula, FormataCampo(u"NOMEEXIBE", nome),
            FormataCampo(u"SENHA", LeTag(*linha, u"senha")),
            !verifica.empty() && verifica.front() == u'S', false);
        // A refused employee does not stop the list: the clock takes the rest.
        if (erro >= 1 && erro <= 16) {
          host_.Gravalog(kErrosFuncionario[erro]);
          ++FuncionariosRecusados;
        }
      }
      codigo = rep.EnviarListaIndividualFuncionarios();
    }
    if (!exclusoes.empty()) {
      rep.InicializarListaFuncionarios();
      for (const std::u16string* linha : exclusoes) {
        rep.IncluirCpfFuncionarioListaExclusao(LeTag(*linha, u"pis"));
      }
      codigo = rep.EnviarListaExclusaoFuncionarios();
    }
    return codigo;
  });
}

}  // namespace quelvar::clock

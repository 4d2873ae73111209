#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "external/sdk/RepSdk.h"
#include "external/sdk/simulator/ClockData.h"
#include "external/sdk/simulator/SimulatedClock.h"

namespace quelvar::sdk::simulator {

class Fleet;

// The SDK component of the simulator: what one clock operation holds. Like
// the vendor's component it keeps its own lists (employees to send, to
// delete, the biometric list) and the data of its latest request, and reaches
// the clock at the address and port it was given on every exchange.
//
// Exchanges (requests, sends, record requests) answer 1 after a refused CPF
// or without communication parameters, 2 where no clock is, the clock's
// no-answer code when it has that fault, and otherwise do their work and
// answer 0 (or a code of their own, documented with the fleet file).
//
// Thread contract: belongs to the thread that created it, as every component
// does; the fleet and the clocks it reaches are shared with the other
// workers' components and lock for themselves.
class SimulatedRepSdk : public RepSdk {
 public:
  explicit SimulatedRepSdk(std::shared_ptr<Fleet> fleet);

  std::int32_t DefinirPortaComunicacao(std::int32_t porta) override;
  std::int32_t DefinirParametrosComunicacao(const std::u16string& cpfResponsavel,
                                            const std::u16string& ipAddress,
                                            const std::u16string& chaveComunicacao,
                                            std::int32_t desativarPing) override;
  std::int32_t DefinirLocal(const std::u16string& local) override;
  std::int32_t DefinirEmpregador(const std::u16string& razaoSocial, const std::u16string& cnpj_cpf,
                                 const std::u16string& cei,
                                 std::int32_t tipoIdentificador) override;
  void InicializarListaFuncionarios() override;
  std::int32_t IncluirFuncionariosLista(const std::u16string& nome, const std::u16string& cpf,
                                        const std::u16string& cartao,
                                        const std::u16string& cartaoProx,
                                        const std::u16string& teclado,
                                        const std::u16string& nomeExibicao,
                                        const std::u16string& senha, bool verificaBiometria,
                                        bool duplaVerificacao) override;
  std::int32_t IncluirCpfFuncionarioListaExclusao(const std::u16string& cpf) override;
  void InicializarListaBio() override;
  std::int32_t IncluirCpfFuncionarioListaBio(const std::u16string& cpf) override;
  std::int32_t IncluirFuncionarioListaBio(const std::u16string& cpf,
                                          const std::u16string& template_) override;
  std::int32_t IncluirFuncionarioListaBioDuasDigitais(const std::u16string& cpf,
                                                      const std::u16string& template1,
                                                      const std::u16string& template2) override;
  std::int32_t SolicitarRegistroNsr(std::int32_t nsrSolicitado) override;
  std::int32_t LerPosicaoFuncionario(std::int32_t index) override;
  std::int32_t LerPosicaoListaBio(std::int32_t posicaoLista) override;

  std::int32_t EnviarEmpregador() override;
  std::int32_t EnviarListaIndividualFuncionarios() override;
  std::int32_t EnviarListaExclusaoFuncionarios() override;
  std::int32_t SolicitarListaBioFuncionarios() override;
  std::int32_t SolicitarTemplatesListaBio() override;
  std::int32_t EnviarListaBioFuncionarios() override;
  std::int32_t EnviarListaBioExclusao() override;
  std::int32_t SolicitarInformacoesRep() override;
  std::int32_t SolicitarConfiguracoesRep() override;
  std::int32_t SolicitarDadosEmpregador() override;
  std::int32_t SolicitarListaFuncionarios() override;
  std::int32_t LerStatusColeta() override;
  std::int32_t LerResultadoColeta() override;
  std::int32_t LerQtdeFuncionarios() override;
  std::int32_t LerQtdeListaBio() override;

  std::u16string LerVersaoFirmware() override { return identity_.versao_firmware; }
  std::u16string LerModeloBiometrico() override { return identity_.modelo_biometrico; }
  std::u16string LerStatusRep() override { return identity_.status; }
  std::u16string LerNumSerieRep() override { return identity_.numero_serie; }

#define QUELVAR_SIM_DECLARE_CONFIGURATION_READER(leitor) \
  std::u16string leitor() override {                     \
    return Configuracao(&RepSdk::leitor);                \
  }
  QUELVAR_SDK_CONFIGURATION_READERS(QUELVAR_SIM_DECLARE_CONFIGURATION_READER)
#undef QUELVAR_SIM_DECLARE_CONFIGURATION_READER

  std::u16string LerRazaoSocial() override {
    return empregador_lido_.razao_social;
  }
  std::u16string LerLocal() override {
    return empregador_lido_.local;
  }
  std::u16string LerCNPJ() override;
  std::u16string LerCEI() override {
    return empregador_lido_.cei;
  }
  // The CPF of what was selected last: the employer after the employer
  // request, else the employee or biometric list entry at the selected
  // position.
  std::u16string LerCPF() override {
    return cpf_;
  }
  std::u16string LerNome() override {
    return funcionario_.nome;
  }
  std::u16string LerNomeExibicao() override {
    return funcionario_.nome_exibicao;
  }
  std::u16string LerSenha() override {
    return funcionario_.senha;
  }
  std::u16string LerVerificarBiometria() override;
  std::u16string LerCartaoBarras() override {
    return funcionario_.cartao_barras;
  }
  std::u16string LerCartaoProx() override {
    return funcionario_.cartao_prox;
  }
  std::u16string LerTeclado() override {
    return funcionario_.teclado;
  }
  std::u16string LerTemplate() override {
    return bio_selecionado_.primeiro;
  }
  std::u16string LerTemplate2() override {
    return bio_selecionado_.segundo;
  }
  std::u16string LerRegistroLinha() override;

 private:
  struct BioEntry {
    std::u16string cpf;
    Templates templates;
  };

  // One exchange with the clock: returns it when the exchange goes through,
  // otherwise null with the code to answer in `codigo`.
  std::shared_ptr<SimulatedClock> Conecta(std::int32_t& codigo);
  // Spends one of the component's busy answers, if the clock has any left.
  bool Ocupado(const SimulatedClock& clock);
  // The value that `leitor` gives from the latest configuration request.
  std::u16string Configuracao(std::u16string (RepSdk::*leitor)()) const;
  std::int32_t IncluiBio(const std::u16string& cpf, Templates templates);

  std::shared_ptr<Fleet> fleet_;
  std::int32_t porta_ = 0;
  std::u16string endereco_;
  bool parametros_ = false;
  bool cpf_recusado_ = false;

  // Data of the latest requests.
  Identity identity_;
  std::vector<std::u16string> configuracao_;
  Employer empregador_lido_;
  std::vector<Employee> funcionarios_lidos_;
  Employee funcionario_;
  std::u16string cpf_;

  // Employer to send.
  std::optional<std::u16string> local_;
  std::optional<Employer> empregador_;

  // Employee lists to send.
  std::vector<Employee> inclusao_;
  std::vector<std::u16string> exclusao_;

  // Biometric list.
  std::vector<BioEntry> bio_;
  Templates bio_selecionado_;
  std::int32_t ocupado_gasto_ = 0;

  // The record request in progress.
  bool coleta_ = false;
  std::int32_t polls_restantes_ = 0;
  std::int32_t status_final_ = 4;
  std::u16string linha_;
};

}  // namespace quelvar::sdk::simulator

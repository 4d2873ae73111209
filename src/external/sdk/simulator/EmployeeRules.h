#pragma once

#include <cstdint>
#include <vector>

#include "external/sdk/simulator/ClockData.h"

namespace quelvar::sdk::simulator {

// Employee codes a clock answers when an employee is put into the list to
// send; 0 takes him in.
enum EmployeeCode : std::int32_t {
  kFuncionarioOk = 0,
  kErroNome = 1,
  kErroCpf = 2,
  kErroCartao = 3,
  kErroNomeExibicao = 4,
  kErroTeclado = 5,
  kErroSenha = 6,
  kErroVerificaBio = 7,
  kErroCpfRepetido = 8,
  kErroCartaoRepetido = 9,
  kErroLimiteFuncionarios = 10,
  kErroCartaoProxRepetido = 12,
  kErroTecladoRepetido = 13,
  kErroCartaoProx = 14,
  kErroCaracterNome = 15,
  kErroCaracterNomeExibicao = 16,
};

inline constexpr size_t kNomeMaximo = 52;
inline constexpr size_t kNomeExibicaoMaximo = 16;
inline constexpr size_t kCartaoMaximo = 20;
inline constexpr size_t kSenhaMaxima = 8;

// What the check needs to know about the clock the list goes to.
struct EmployeeCheckContext {
  bool chave_cpf = true;                              // the key is a CPF (else a PIS)
  bool tem_biometria = true;                          // the clock has a fingerprint reader
  std::int32_t capacidade = 5000;                     // employees the clock can hold
  const std::vector<Employee>* no_relogio = nullptr;  // employees already stored
};

// The code for taking `candidate` into a list that already holds `pending`.
// An employee already stored under the same key is a change, not a repeat.
std::int32_t CheckEmployee(const Employee& candidate, const std::vector<Employee>& pending,
                           const EmployeeCheckContext& context);

}  // namespace quelvar::sdk::simulator

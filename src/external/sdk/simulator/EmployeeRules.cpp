/*
 * Decides the code a clock answers when an employee enters a send list. Field formats are checked
 * first, then repeats against the list and the stored employees, then capacity. The first failing
 * check wins, so a candidate with several problems gets only the earliest code.
 */
#include "external/sdk/simulator/EmployeeRules.h"

#include <set>
#include <string>

#include "external/sdk/simulator/CheckDigits.h"

namespace quelvar::sdk::simulator {
namespace {

// The clock's display and its record lines know capitals and blanks only.
bool DisplayableText(std::u16string_view text) {
  for (char16_t c : text) {
    // Empty text passes here; callers reject blank text separately.
    if (c != u' ' && (c < u'A' || c > u'Z')) return false;
  }
  return true;
}

bool Blank(std::u16string_view text) {
  // True for empty text as well as all-space text.
  return text.find_first_not_of(u' ') == text.npos;
}

// Cards and keypad codes: empty (none) or up to 20 digits.
bool ValidCode(std::u16string_view text) {
  // The length limit is tested before the digits; an empty code means the employee has none.
  return text.empty() || (text.size() <= kCartaoMaximo && AllDigits(text));
}

// Whether `value` (non-empty) is already used by someone with another key.
bool Taken(std::u16string Employee::*field, const Employee& candidate,
           const std::vector<Employee>& pending, const std::vector<Employee>* stored) {
  const std::u16string& value = candidate.*field;
  // An empty value means none, and never conflicts with anyone.
  if (value.empty()) return false;
  for (const auto& e : pending) {
    // A pending entry counts whatever its key, since the key repeat itself was already refused
    // before this runs.
    if (e.*field == value) return true;
  }
  if (stored) {
    for (const auto& e : *stored) {
      // A stored employee with the candidate's key is the one being changed, so his old value is
      // not a repeat.
      if (e.chave != candidate.chave && e.*field == value) return true;
    }
  }
  return false;
}

}  // namespace

std::int32_t CheckEmployee(const Employee& candidate, const std::vector<Employee>& pending,
                           const EmployeeCheckContext& context) {
  if (Blank(candidate.nome) || candidate.nome.size() > kNomeMaximo) return kErroNome;
  if (!DisplayableText(candidate.nome)) return kErroCaracterNome;
  // chave_cpf picks the CPF or PIS rules; a failure under either answers kErroCpf.
  if (context.chave_cpf ? !IsCpf(candidate.chave) : !IsPis(candidate.chave)) return kErroCpf;
  if (!ValidCode(candidate.cartao_barras)) return kErroCartao;
  if (!ValidCode(candidate.cartao_prox)) return kErroCartaoProx;
  if (!ValidCode(candidate.teclado)) return kErroTeclado;
  if (Blank(candidate.nome_exibicao) || candidate.nome_exibicao.size() > kNomeExibicaoMaximo) {
    return kErroNomeExibicao;
  }
  if (!DisplayableText(candidate.nome_exibicao)) return kErroCaracterNomeExibicao;
  if (!candidate.senha.empty() &&
      (candidate.senha.size() > kSenhaMaxima || !AllDigits(candidate.senha))) {
    return kErroSenha;
  }
  if (candidate.verificar_biometria && !context.tem_biometria) return kErroVerificaBio;
  for (const auto& e : pending) {
    // A key already in the list is a repeat even if it is also stored on the clock.
    if (e.chave == candidate.chave) return kErroCpfRepetido;
  }
  if (Taken(&Employee::cartao_barras, candidate, pending, context.no_relogio)) {
    return kErroCartaoRepetido;
  }
  if (Taken(&Employee::cartao_prox, candidate, pending, context.no_relogio)) {
    return kErroCartaoProxRepetido;
  }
  if (Taken(&Employee::teclado, candidate, pending, context.no_relogio)) {
    return kErroTecladoRepetido;
  }
  // Counts distinct keys, so a change to a stored employee adds nothing: with capacity 5000 and
  // 5000 stored, a stored key gives 5000 and passes, while a new key gives 5001 and answers 10.
  std::set<std::u16string> keys;
  if (context.no_relogio) {
    for (const auto& e : *context.no_relogio) keys.insert(e.chave);
  }
  for (const auto& e : pending) keys.insert(e.chave);
  keys.insert(candidate.chave);
  if (keys.size() > static_cast<size_t>(context.capacidade)) return kErroLimiteFuncionarios;
  return kFuncionarioOk;
}

}  // namespace quelvar::sdk::simulator

#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace quelvar::sdk::simulator {

// One employee as a clock keeps it. `chave` is the key the clock files him
// under: his CPF on clocks of the current generation, his PIS on older ones.
struct Employee {
  std::u16string nome;
  std::u16string chave;
  std::u16string cartao_barras;
  std::u16string cartao_prox;
  std::u16string teclado;
  std::u16string nome_exibicao;
  std::u16string senha;
  bool verificar_biometria = false;
  bool dupla_verificacao = false;

  bool operator==(const Employee&) const = default;
};

// Employer identification types of the clock: 1 CNPJ, 2 CPF.
inline constexpr std::int32_t kTipoCnpj = 1;
inline constexpr std::int32_t kTipoCpf = 2;

struct Employer {
  std::int32_t tipo = kTipoCnpj;
  std::u16string documento;  // the CNPJ or CPF, by `tipo`
  std::u16string cei;
  std::u16string razao_social;
  std::u16string local;

  bool operator==(const Employer&) const = default;
};

// The two fingerprint templates a clock keeps per employee; either may be
// empty, not both.
struct Templates {
  std::u16string primeiro;
  std::u16string segundo;

  bool operator==(const Templates&) const = default;
};

// Faults a simulated clock shows on demand. The defaults are a healthy clock.
struct Faults {
  // 2, 3 or 4: every request and send answers this code (0: answers).
  std::int32_t sem_resposta = 0;
  // The responsible CPF is refused whatever it is.
  bool recusa_cpf = false;
  // The code DefinirParametrosComunicacao answers for a refused CPF.
  std::int32_t codigo_recusa_cpf = 1;
  // Status polls that answer "still working" before each record is ready.
  std::int32_t polls_trabalhando = 0;
  // Every record request stays "working" for ever.
  bool coleta_presa = false;
  // A fixed final status for chosen NSRs: below 2 never finishes, 5 or more
  // is a failed read.
  std::map<std::int32_t, std::int32_t> status_por_nsr;
  // Chosen NSRs whose line arrives cut to this many characters, as a damaged
  // answer would (the record itself stays whole in the clock).
  std::map<std::int32_t, std::int32_t> linha_cortada_por_nsr;
  // The last record is reported with status 3 instead of 2.
  bool status3_no_ultimo = false;
  // Milliseconds every exchange with the clock takes.
  std::int32_t atraso_ms = 0;
  // Each component's first template requests and deletions answer 4 this
  // many times before the clock takes them.
  std::int32_t bio_ocupado = 0;
};

}  // namespace quelvar::sdk::simulator

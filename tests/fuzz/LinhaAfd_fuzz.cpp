// The record line check that decides whether a clock's line may be stored:
// exactly the lines of 10 to 500 characters whose first nine are ASCII
// digits pass. Those nine are the NSR the AFD table keeps, and read as a
// number they come back as the same nine digits the log and the ledger
// show. What follows the NSR never changes the answer (the line is kept as
// the clock wrote it), and asking twice gives the same answer.
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "collect/BuscaRegistro.h"
#include "collect/ImportaAfd.h"
#include "common/Utf.h"
#include "fuzz/FuzzInput.h"

namespace {

using quelvar::collect::LinhaAfdValida;

// Characters a clock's data could hold that a check might trip on.
constexpr char16_t kEstranhos[] = {u'\0', u'\r', u'\n', 0x1B, 0x7F, 0xD800, 0xDFFF, 0xFFFF, u'\''};

void Verifica(const std::u16string& linha) {
  const bool aceita = LinhaAfdValida(linha);
  FUZZ_REQUIRE(LinhaAfdValida(linha) == aceita);

  bool nsr_digitos = linha.size() >= 9;
  for (size_t i = 0; nsr_digitos && i < 9; ++i) {
    nsr_digitos = linha[i] >= u'0' && linha[i] <= u'9';
  }
  FUZZ_REQUIRE(aceita == (nsr_digitos && linha.size() >= 10 && linha.size() <= 500));

  if (aceita) {
    // Stored as the text of its first nine characters; the pass's summary
    // and the ledger read it as a number.
    const std::u16string nsr = linha.substr(0, 9);
    const long long valor = std::stoll(quelvar::Utf16ToUtf8(nsr));
    FUZZ_REQUIRE(valor >= 0 && valor <= 999'999'999);
    FUZZ_REQUIRE(quelvar::collect::Nsr9(static_cast<std::int32_t>(valor)) == nsr);
  }

  if (linha.size() > 9) {
    std::u16string outra = linha;
    for (size_t i = 9; i < outra.size(); ++i) {
      outra[i] = kEstranhos[(i + outra[i]) % std::size(kEstranhos)];
    }
    FUZZ_REQUIRE(LinhaAfdValida(outra) == aceita);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // A clock's line is ISO-8859-1, one byte a character: the seeds are real
  // lines as they are.
  std::u16string latin1;
  for (const char c : bytes) latin1 += static_cast<char16_t>(static_cast<unsigned char>(c));
  Verifica(latin1);
  // Any UTF-16 code units, lone surrogates and digits of other scripts too.
  Verifica(quelvar::fuzz::CodeUnits(bytes));
  return 0;
}

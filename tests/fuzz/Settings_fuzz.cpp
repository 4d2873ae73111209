// The settings reader and the password decoder: whatever else the file
// holds, the first Password of [config] comes back as it was encoded, and no
// value is longer than the reader takes.
#include <fstream>

#include "common/Utf.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/TempFolder.h"
#include "host/settings/ProfileFile.h"
#include "host/settings/Settings.h"

namespace {

// Standard base64 with '=' padding: each 3 bytes give four 6-bit indices into kAlphabet, so "Man"
// becomes "TWFu", and a tail of 1 or 2 bytes gives 2 or 3 characters plus padding to a multiple of
// four.
std::string EncodeBase64(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned n = static_cast<unsigned char>(bytes[i]) << 16 |
                       static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int shift : {18, 12, 6, 0}) out += kAlphabet[(n >> shift) & 63];
  }
  if (i + 1 == bytes.size()) {
    const unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    const unsigned n =
        static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8;
    for (int shift : {18, 12, 6}) out += kAlphabet[(n >> shift) & 63];
    out += '=';
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quelvar;
  const auto parts = fuzz::Parts(data, size, 2);
  const std::string& senha = parts[0];
  const std::string& resto = parts[1];
  const std::string codificada = EncodeBase64(senha);
  // The contract covers only passwords whose encoding the reader takes whole, so longer ones are
  // skipped rather than counted as failures.
  if (codificada.size() > host::ProfileFile::kMaxValueLength) return 0;

  const auto pasta = fuzz::TempFolder();
  {
    std::ofstream ini(pasta / host::kArquivoIni, std::ios::binary | std::ios::trunc);
    // Password is written straight after the [config] header so it is that section's first
    // Password; the fuzzed rest may follow with more keys, sections or another Password.
    ini << "[config]\r\nPassword=" << codificada << "\r\n" << resto;
  }
  const host::ProfileFile arquivo = host::SettingsFile(pasta);
  const host::ConnectionConfig config = host::ReadConnectionConfig(arquivo);
  // The password bytes were encoded raw but are compared as UTF-8 text.
  FUZZ_REQUIRE(config.conexao.Password == Utf8ToUtf16(senha));
  for (const std::u16string* valor :
       {&config.conexao.HostName, &config.conexao.User, &config.conexao.Protocol,
        &config.conexao.DriverODBC, &config.BancoAFD}) {
    FUZZ_REQUIRE(valor->size() <= host::ProfileFile::kMaxValueLength);
  }
  (void)host::ReadTempoSinc(arquivo);
  (void)host::ReadSdkConfig(arquivo);

  // Every 32-bit integer, written in decimal, reads back as itself.
  if (senha.size() >= 4) {
    std::uint32_t bits = 0;
    // The first four bytes are read big-endian, so 80 00 00 00 gives 0x80000000, which the cast
    // turns into -2147483648: negative values and the extremes are covered.
    for (int i = 0; i < 4; ++i) bits = bits << 8 | static_cast<unsigned char>(senha[i]);
    const auto numero = static_cast<std::int32_t>(bits);
    FUZZ_REQUIRE(host::ParseProfileInteger(ToU16(numero)) == numero);
  }
  (void)host::ParseProfileInteger(Utf8ToUtf16(resto));
  return 0;
}

/*
 * Checks LinhaInicio, the start line built from the settings folder, the version and the first
 * pass's moment. The line names the settings file, protocol, databases, SDK, fleet file,
 * simultaneous clocks and the first pass's time. It falls back to the defaults when SISTEMA.INI is
 * absent and masks any password. A last test checks that RegistraInicio puts this line first in
 * the view and, with debug=1, also in the day's file.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/Utf.h"
#include "host/HostTestSupport.h"
#include "host/LinhaInicio.h"
#include "host/log/LogFileEncoding.h"

namespace quelvar::host {
namespace {

using testing::LocalMoment;
using testing::WriteText;

// The line shows only seconds, so the 500 ms are dropped from "14:05:09".
const auto kPrimeiraPassagem = LocalMoment(2024, 7, 5, 14, 5, 9, 500);

TEST(LinhaInicio, SaysWhatRunsOnWhatAndWhen) {
  testing::TempDir dir;
  WriteText(dir.Path() / "SISTEMA.INI",
            "[config]\nProtocol=sqlite\nDatabase=aplicacao.db\ndatabaseAFD=ponto_afd\n"
            "sdk=simulador\nfrota=frota.json\nrelogiossimultaneos=2\n");
  // Database and frota appear as paths inside the settings folder, while databaseAFD is shown
  // exactly as written.
  const auto in_folder = [&](const char* name) { return (dir.Path() / name).u16string(); };
  EXPECT_EQ(LinhaInicio(dir.Path(), u"1.2.3", kPrimeiraPassagem),
            u"Comunicação Quelvar 1.2.3 iniciado: configuração " + in_folder("SISTEMA.INI") +
                u"; protocolo sqlite, banco " + in_folder("aplicacao.db") +
                u", banco AFD ponto_afd; SDK simulador (frota " + in_folder("frota.json") +
                u"); relógios simultâneos 2; primeira passagem às 14:05:09");
}

TEST(LinhaInicio, WithoutASettingsFileNamesTheDefaults) {
  testing::TempDir dir;
  // Without SISTEMA.INI the defaults are protocol ado, SDK nenhum and 4 simultaneous clocks.
  const std::u16string linha = LinhaInicio(dir.Path(), u"1.2.3", kPrimeiraPassagem);
  EXPECT_NE(linha.find(u"SISTEMA.INI (ausente: valores padrão); protocolo ado"),
            std::u16string::npos)
      << Utf16ToUtf8(linha);
  EXPECT_NE(linha.find(u"; SDK nenhum; relógios simultâneos 4; "), std::u16string::npos)
      << Utf16ToUtf8(linha);
}

// Wherever the password is written (the Password key, Base64 of "S3nh@;x",
// or inside the connection string), the line shows the rest of the
// connection and never the password.
TEST(LinhaInicio, NeverShowsThePassword) {
  // ini is the [config] body, and mostra is a piece of the connection that must still appear.
  struct Caso {
    const char* ini;
    const char16_t* mostra;
  } casos[] = {
      {"Protocol=odbc\nDatabase=Driver={SQLite3};Database=/srv/a.db\nUser=sa\n"
       "Pajiywcz=AtRtyOX2mF==\n",
       u"Database=/srv/a.db"},
      {"Protocol=odbc\nDatabase=Driver={SQLite3};Database=/srv/a.db;PWD={S3nh@;x}\n",
       u"Database=/srv/a.db"},
      {"Protocol=ado\nDatabase=Provider=SQLOLEDB.1;Initial Catalog=halvoret;Data "
       "Source=SRV\\SQL;User ID=sa;Password=\"S3nh@;x\"\ndriverODBC=FreeTDS\n",
       u"Database=halvoret"},
      {"Protocol=ado\nDatabase=Provider=SQLOLEDB.1;Initial Catalog=halvoret\nUser=sa\n"
       "Pajiywcz=AtRtyOX2mF==\ndriverODBC=FreeTDS\n",
       u"Database=halvoret"},
  };
  // Each case gets a fresh folder. The line must lack any fragment of the password, keep the shown
  // piece and contain the "****" mask.
  for (const Caso& caso : casos) {
    testing::TempDir dir;
    WriteText(dir.Path() / "SISTEMA.INI", std::string("[config]\n") + caso.ini);
    const std::u16string linha = LinhaInicio(dir.Path(), u"1.2.3", kPrimeiraPassagem);
    EXPECT_EQ(linha.find(u"S3nh@"), std::u16string::npos) << Utf16ToUtf8(linha);
    EXPECT_NE(linha.find(caso.mostra), std::u16string::npos) << Utf16ToUtf8(linha);
    EXPECT_NE(linha.find(u"****"), std::u16string::npos) << Utf16ToUtf8(linha);
  }
}

TEST(LinhaInicio, IsTheRunsFirstLineAndReachesTheFileWhenDebugIsOn) {
  testing::MainWindowFixture f("[config]\ndebug=1\nProtocol=sqlite\nDatabase=a.db\n");
  // The clock reads 14:05:04.500, earlier than the first pass, so the prefix shows the current
  // time while the text shows 14:05:09.
  f.SetTime(LocalMoment(2024, 7, 5, 14, 5, 4, 500));
  f.fmMain->FormCreate();
  // No pass has run, yet unlike a plain Gravalog this line also reaches the day's file, as the
  // check below requires.
  f.fmMain->RegistraInicio(u"1.2.3", kPrimeiraPassagem);
  ASSERT_EQ(f.fmMain->Memo1.Count(), 1u);
  const std::u16string linha = f.fmMain->Memo1.Lines()[0];
  EXPECT_TRUE(linha.starts_with(u"14:05:04,500 - Comunicação Quelvar 1.2.3 iniciado: "))
      << Utf16ToUtf8(linha);
  EXPECT_EQ(testing::ReadText(f.dir.Path() / "log_2024-07-05.txt"),
            EncodeLogFileText(linha) + "\r\n");
}

}  // namespace
}  // namespace quelvar::host

#include "external/database/odbc/OdbcConnectionString.h"

#include <gtest/gtest.h>

#include "common/Utf.h"
#include "external/database/DatabaseError.h"
#include "external/database/odbc/OdbcDrivers.h"

namespace quelvar::db {
namespace {

struct Translation {
  const char* oledb;
  const char* driver;
  const char* odbc;
};

TEST(OleDbToOdbc, TranslatesRealWorldConnectionStrings) {
  const Translation cases[] = {
      // as the provider's dialog writes it, with a named instance
      {R"(Provider=SQLOLEDB.1;Password=segredo;Persist Security Info=True;User ID=sa;Initial Catalog=halvoret;Data Source=SRV01\SQLEXPRESS)",
       "FreeTDS",
       R"(Driver={FreeTDS};PWD=segredo;UID=sa;Database=halvoret;Server=SRV01\SQLEXPRESS;)"},
      // address with port, newer provider, blanks around keywords and values
      {"Provider=SQLNCLI11.1 ; Data Source = 10.0.0.5,1433 ; Initial Catalog=halvoret;User "
       "ID=app;Password=x1",
       "ODBC Driver 18 for SQL Server",
       "Driver={ODBC Driver 18 for SQL "
       "Server};Server=10.0.0.5,1433;Database=halvoret;UID=app;PWD=x1;"},
      // Windows login, local server
      {"Provider=MSOLEDBSQL;Data Source=.;Integrated Security=SSPI;Initial Catalog=halvoret",
       "ODBC Driver 18 for SQL Server",
       "Driver={ODBC Driver 18 for SQL Server};Server=.;Trusted_Connection=Yes;Database=halvoret;"},
      {"Provider=SQLOLEDB;Data Source=srv;Integrated Security=False;User ID=u", "FreeTDS",
       "Driver={FreeTDS};Server=srv;UID=u;"},
      // quoted values: ';' and doubled quotes inside, blanks kept inside quotes
      {R"(Provider=SQLOLEDB;Data Source="srv";Password='pa;ss''word';User ID=" sa ")", "FreeTDS",
       "Driver={FreeTDS};Server=srv;PWD={pa;ss'word};UID={ sa };"},
      // a password holding ';' and '}' must survive ODBC's brace quoting
      {R"(Provider=SQLOLEDB;Data Source=srv;Password="a;b}c=d")", "FreeTDS",
       "Driver={FreeTDS};Server=srv;PWD={a;b}}c=d};"},
      // security options are the driver's, OLE DB-only ones go
      {"Provider=MSOLEDBSQL19;Data Source=tcp:db.example.com,1433;Encrypt=yes;Trust Server "
       "Certificate=true;Application Name=quelvar;Connect Timeout=15;OLE DB Services=-2",
       "ODBC Driver 18 for SQL Server",
       "Driver={ODBC Driver 18 for SQL Server};Server=tcp:db.example.com,1433;Encrypt=yes;"
       "TrustServerCertificate=true;APP=quelvar;"},
      // the last of a repeated keyword counts, as in OLE DB
      {"Data Source=old;Server=new;Initial Catalog=a;Database=b", "FreeTDS",
       "Driver={FreeTDS};Server=new;Database=b;"},
      // the OLE DB bridge to ODBC names a data source
      {"Provider=MSDASQL.1;Persist Security Info=False;Data Source=HalvoretDSN;User ID=u",
       "FreeTDS", "DSN=HalvoretDSN;UID=u;"},
      {R"(Provider=MSDASQL;Extended Properties="DSN=Halvoret;Trusted_Connection=Yes")", "FreeTDS",
       "DSN=Halvoret;Trusted_Connection=Yes;"},
      {"", "FreeTDS", "Driver={FreeTDS};"},
      // FreeTDS knows neither the "tcp:" prefix nor the shorthands for this machine
      {"Data Source=tcp:db.example.com,1433", "FreeTDS",
       "Driver={FreeTDS};Server=db.example.com,1433;"},
      {R"(Data Source=(local)\SQLEXPRESS)", "FreeTDS",
       R"(Driver={FreeTDS};Server=localhost\SQLEXPRESS;)"},
      {"Data Source=.,1433", "FreeTDS", "Driver={FreeTDS};Server=localhost,1433;"},
      {R"(Data Source=.\SQLEXPRESS)", "ODBC Driver 18 for SQL Server",
       R"(Driver={ODBC Driver 18 for SQL Server};Server=.\SQLEXPRESS;)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf16ToUtf8(OleDbToOdbc(U16(c.oledb), U16(c.driver))), c.odbc) << c.oledb;
  }
}

TEST(OleDbToOdbc, RejectsWhatItCannotTranslateWithoutEchoingSecrets) {
  const char* cases[] = {
      "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=c:\\dados.mdb",
      "Provider=SQLOLEDB;Data Source=srv;Password=\"segredo;User ID=sa",  // unterminated quote
      "Provider=SQLOLEDB;segredo;Data Source=srv",                        // a pair without '='
  };
  for (const char* text : cases) {
    try {
      OleDbToOdbc(U16(text), u"FreeTDS");
      ADD_FAILURE() << "accepted: " << text;
    } catch (const DatabaseError& error) {
      EXPECT_EQ(std::string(error.what()).find("segredo"), std::string::npos) << error.what();
    }
  }
}

struct Combined {
  const char* protocol;
  const char* database;
  const char* host;
  const char* user;
  const char* password;
  const char* expected;
};

TEST(OdbcConnectionStringOf, AddsSettingsToTheConnectionString) {
  const Combined cases[] = {
      // nothing to add: the string goes as written, even when odd
      {"odbc", "DSN=Halvoret; uid = a", "", "", "", "DSN=Halvoret; uid = a"},
      // User and Password replace the string's own, so no driver sees two
      {"odbc", "Driver=SQLite3;Database=/x.db;UID=old;pwd=old", "", "novo", "p;w}",
       "Driver={SQLite3};Database=/x.db;UID=novo;PWD={p;w}}};"},
      {"odbc", "Driver={FreeTDS};Database=db", R"(srv\inst)", "", "",
       R"(Driver={FreeTDS};Database=db;SERVER=srv\inst;)"},
      {"odbc", "Driver={FreeTDS};Server=a;Database=db", "b", "", "",
       "Driver={FreeTDS};Server=a;Database=db"},
      {"odbc", "DSN=Halvoret", "b", "", "", "DSN=Halvoret"},
      // "ado": translated first; the settings' login wins over the string's
      {"ADO", "Provider=SQLOLEDB;Initial Catalog=halvoret;User ID=sa;Password=velha", "srv", "app",
       "nova", "Driver={FreeTDS};Database=halvoret;SERVER=srv;UID=app;PWD=nova;"},
      {"ado", "Provider=SQLOLEDB;Data Source=srv1;Initial Catalog=halvoret", "srv2", "", "",
       "Driver={FreeTDS};Server=srv1;Database=halvoret;"},
  };
  for (const auto& c : cases) {
    ConnectionSettings settings;
    settings.Protocol = U16(c.protocol);
    settings.Database = U16(c.database);
    settings.HostName = U16(c.host);
    settings.User = U16(c.user);
    settings.Password = U16(c.password);
    EXPECT_EQ(Utf16ToUtf8(OdbcConnectionStringOf(settings, u"FreeTDS")), c.expected) << c.database;
  }
}

TEST(MaskPassword, HidesThePasswordWhateverItHolds) {
  EXPECT_EQ(MaskPassword(u"Driver={FreeTDS};Server=s;UID=u;PWD={a;b}}c};"),
            u"Driver={FreeTDS};Server=s;UID=u;PWD=****;");
  EXPECT_EQ(MaskPassword(u"DSN=x;pwd=segredo"), u"DSN=x;pwd=****;");
  EXPECT_EQ(MaskPassword(u"PWD={segredo"), u"(cadeia de conexão inválida)");
}

TEST(ChooseSqlServerDriver, PrefersMicrosoftsCurrentDriver) {
  using List = std::vector<std::u16string>;
  EXPECT_EQ(odbc::ChooseSqlServerDriver(List{u"FreeTDS", u"ODBC Driver 17 for SQL Server",
                                             u"odbc driver 18 for sql server"}),
            u"ODBC Driver 18 for SQL Server");
  EXPECT_EQ(odbc::ChooseSqlServerDriver(List{u"ODBC Driver 17 for SQL Server", u"SQLite3"}),
            u"ODBC Driver 17 for SQL Server");
#ifdef _WIN32
  EXPECT_EQ(odbc::ChooseSqlServerDriver(List{u"SQLite3"}), u"SQL Server");
#else
  EXPECT_EQ(odbc::ChooseSqlServerDriver(List{u"SQLite3"}), u"FreeTDS");
#endif
}

}  // namespace
}  // namespace quelvar::db

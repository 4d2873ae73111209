# Sourced by the Windows tests. The ODBC driver as a 32-bit program under
# Wine sees it: Wine hands ODBC calls to the host's 32-bit unixODBC, which
# reads the driver list of the folder named in ODBCSYSINI.
sqlite_odbc_driver_32=/usr/lib/i386-linux-gnu/odbc/libsqlite3odbc.so

# use_wine_sqlite_odbc FOLDER: registers the 32-bit SQLite ODBC driver as
# "SQLite3" in FOLDER and exports the driver manager's settings to it.
# Fails when the driver is not installed.
use_wine_sqlite_odbc() {
  [ -f "$sqlite_odbc_driver_32" ] || return 1
  printf '[SQLite3]\nDriver=%s\n' "$sqlite_odbc_driver_32" > "$1/odbcinst.ini"
  : > "$1/odbc.ini"
  export ODBCSYSINI="$1" ODBCINI="$1/odbc.ini"
}

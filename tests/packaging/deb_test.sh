#!/usr/bin/env bash
# The Debian package end to end: built from the build tree with CPack, its
# contents and dependencies checked, accepted by lintian, unpacked into a
# scratch root whose binary must run (finding the service's settings folder
# by itself) and whose example settings must pass `quelvar check` once a
# database is filled in, and its systemd unit verified against that root and
# rated by systemd's own exposure score.
# Usage: deb_test.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
for tool in lintian systemd-analyze sqlite3; do
  command -v "$tool" > /dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/quelvar_*.deb 2> /dev/null | head -n 1)
[ -n "$deb" ] || fail "no .deb built"

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's#^\./#/#' > "$work/contents"
for path in /usr/bin/quelvar /usr/lib/systemd/system/quelvar.service \
  /usr/share/quelvar/SISTEMA.INI.exemplo /usr/share/quelvar/frota-demo.json \
  /usr/share/doc/quelvar/README.md /usr/share/doc/quelvar/docs/settings.md \
  /usr/share/doc/quelvar/copyright /usr/share/doc/quelvar/changelog.gz \
  /usr/share/man/man1/quelvar.1.gz; do
  grep -qx "$path" "$work/contents" || fail "$path missing from the package"
done
# Nothing from the build tree beside the product (test programs, libraries).
if grep -E 'test|\.a$|include/' "$work/contents"; then fail "build artefacts in the package"; fi

depends=$(dpkg-deb -f "$deb" Depends)
for dependency in libc6 libstdc++6 libsqlite3-0 libodbc2 adduser; do
  grep -q "$dependency" <<< "$depends" || fail "Depends lacks $dependency: $depends"
done
for script in postinst prerm postrm; do
  dpkg-deb --ctrl-tarfile "$deb" | tar -xO "./$script" > "$work/$script" || fail "no $script"
  sh -n "$work/$script" || fail "$script is not a valid shell script"
done

# lintian: no error, and no warning beyond those packaging/linux/README.md
# explains. Tags of lower severity (info, pedantic) are not shown.
lintian --fail-on error,warning "$deb" > "$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log"; fail "lintian"; }

root="$work/root"
dpkg-deb -x "$deb" "$root"
version=$("$root/usr/bin/quelvar" --version)
[ "$(head -n 1 <<< "$version")" = "quelvar $(dpkg-deb -f "$deb" Version)" ] ||
  fail "--version printed '$version'"
grep -q '^Linux edition: clock SDK simulador only' <<< "$version" ||
  fail "--version does not say what the edition reaches: $version"

# The installed binary finds the service's folder without --dir, and a
# command that finds no database there names the file it read.
check=$(cd / && "$root/usr/bin/quelvar" check 2>&1 || true)
grep -q '^Configurações: /var/lib/quelvar/SISTEMA.INI' <<< "$check" ||
  fail "the installed binary did not read /var/lib/quelvar: $check"
if [ ! -e /var/lib/quelvar/SISTEMA.INI ]; then
  status=$("$root/usr/bin/quelvar" status 2>&1 || true)
  grep -q 'Nenhum banco de dados configurado (chave Database vazia em /var/lib/quelvar/SISTEMA.INI, arquivo inexistente)' <<< "$status" ||
    fail "status without settings: $status"
fi

# The example settings pass the check once the database keys hold a
# database: here the demo's, on SQLite (the fleet's path moved into the
# scratch root).
"$source_dir/scripts/make-workspace.sh" "$work/demo" > /dev/null
mkdir "$work/settings"
sed -e "s#^Protocol=.*#Protocol=sqlite#" -e "s#^Database=.*#Database=$work/demo/aplicacao.db#" \
  -e "s#^frota=/#frota=$root/#" "$root/usr/share/quelvar/SISTEMA.INI.exemplo" \
  > "$work/settings/SISTEMA.INI"
"$root/usr/bin/quelvar" check --dir "$work/settings" > "$work/check.log" 2>&1 ||
  { cat "$work/check.log"; fail "the example settings with a database do not pass check"; }

unit="$root/usr/lib/systemd/system/quelvar.service"
grep -qx 'ExecStart=/usr/bin/quelvar --dir /var/lib/quelvar' "$unit" || fail "ExecStart: $(grep ExecStart "$unit")"
grep -qx 'User=quelvar' "$unit" || fail "the unit does not run as the service user"
grep -q 'adduser --system' "$work/postinst" ||
  fail "postinst does not create the service user"
# Verified against the scratch root, where the binary the unit names exists;
# the system's own targets and slices are copied in for the unit's ordering
# (copied: with --root, absolute links would point into the scratch root).
for units in /lib/systemd/system /usr/lib/systemd/system; do
  for unit in "$units"/*.target "$units"/*.slice; do
    [ -f "$unit" ] && [ ! -e "$root/usr/lib/systemd/system/$(basename "$unit")" ] &&
      cp -L "$unit" "$root/usr/lib/systemd/system/"
  done
done
# The manual page it names is checked above, in the package.
systemd-analyze verify --man=no --root="$root" /usr/lib/systemd/system/quelvar.service > "$work/verify.log" 2>&1 ||
  { cat "$work/verify.log"; fail "systemd-analyze verify"; }
if grep -q quelvar "$work/verify.log"; then cat "$work/verify.log"; fail "systemd-analyze warns"; fi

# The sandbox: systemd's exposure score (0 to 10) at most 3.0.
systemd-analyze security --offline=yes --root="$root" --threshold=30 \
  /usr/lib/systemd/system/quelvar.service > "$work/security.log" 2>&1 ||
  { cat "$work/security.log"; fail "the unit's exposure is above 3.0"; }
grep -q 'Overall exposure level for quelvar.service' "$work/security.log" ||
  { cat "$work/security.log"; fail "systemd-analyze security gave no rating"; }
echo "package $(basename "$deb") verified"

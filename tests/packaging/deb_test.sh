#!/usr/bin/env bash
# The Debian package end to end: built from the build tree with CPack, its
# contents and dependencies checked, unpacked into a scratch root whose binary
# must run, and its systemd unit verified against that root.
# Usage: deb_test.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/quelvar_*.deb 2> /dev/null | head -n 1)
[ -n "$deb" ] || fail "no .deb built"

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's#^\./#/#' > "$work/contents"
for path in /usr/bin/quelvar /usr/lib/systemd/system/quelvar.service \
  /usr/share/quelvar/SISTEMA.INI.exemplo /usr/share/doc/quelvar/README.md \
  /usr/share/doc/quelvar/docs/settings.md; do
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

root="$work/root"
dpkg-deb -x "$deb" "$root"
version=$("$root/usr/bin/quelvar" --version)
[ "$version" = "quelvar $(dpkg-deb -f "$deb" Version)" ] || fail "--version printed '$version'"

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
systemd-analyze verify --root="$root" /usr/lib/systemd/system/quelvar.service > "$work/verify.log" 2>&1 ||
  { cat "$work/verify.log"; fail "systemd-analyze verify"; }
if grep -q quelvar "$work/verify.log"; then cat "$work/verify.log"; fail "systemd-analyze warns"; fi
echo "package $(basename "$deb") verified"

#!/usr/bin/env bash
# The Debian package, built by CPack from this build tree, unpacked into a throwaway root with
# dpkg -x and used from there as from /usr: the version, the files a desktop needs, and an
# export that finds its schema in the package's share folder (the user's program folder, made
# at first start, holds none).
# Usage: tst_package.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d /tmp/vardel-package.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack"; }
deb="$work/out/vardel_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $deb"
depends=$(dpkg-deb -f "$deb" Depends)
for dep in gnupg libqt6sql6-sqlite qt6-qpa-plugins libqt6core6 libxml2 libsqlite3-0; do
  [[ ", $depends," == *", $dep"[\ ,]* ]] || fail "Depends lacks $dep: $depends"
done

root="$work/root"
dpkg -x "$deb" "$root"
usr="$root/usr"
for f in bin/vardel bin/vardel-admin bin/vardel-logon share/vardel/schemas/VARDEL2.xsd \
         share/applications/vardel.desktop share/icons/hicolor/scalable/apps/vardel.svg \
         share/man/man1/vardel-admin.1.gz share/doc/vardel/copyright; do
  [ -e "$usr/$f" ] || fail "missing /usr/$f"
done
grep -qx 'Exec=vardel-logon' "$usr/share/applications/vardel.desktop" || fail "desktop Exec"
zcat "$usr/share/man/man1/vardel-admin.1.gz" | grep -q '^\.TH VARDEL\\-ADMIN 1' || fail "man page"

said=$("$usr/bin/vardel-admin" --version)
[ "$said" = "vardel-admin (Vardel) $version" ] || fail "--version said: $said"

# First use by a user without any Vardel folder.
export HOME="$work/home" XDG_DATA_HOME= XDG_CONFIG_HOME= VARDEL_HOME=
mkdir -p "$HOME"
"$usr/bin/vardel-admin" init "$work/baza.db" --demo >/dev/null
"$usr/bin/vardel-admin" sql "$work/baza.db" "INSERT INTO NRS_DOG VALUES ('31.12.2008', 4, 7, \
'BPDXSI2XXXX', 'NAL00007', 'Q', null, null, null, null, null, null, null, null, null, 0, null)" \
  >/dev/null
exported=$("$usr/bin/vardel-admin" export-numeric "$work/baza.db" NAL00007 2>"$work/err") ||
  { cat "$work/err" >&2; fail "export-numeric"; }
folder="$HOME/.local/share/Vardel"
[ -f "$folder/VARDEL_BPD.ini" ] || fail "no default VARDEL_BPD.ini in $folder"
[ -d "$folder/podpisane" ] && [ -d "$folder/arhiv" ] || fail "no signature/archive folder"
[[ "$exported" == "$folder/KALIN01_"*.xml ]] || fail "exported to: $exported"
[ -s "$exported" ] || fail "empty export"
[ ! -s "$work/err" ] || fail "stderr not quiet: $(cat "$work/err")"
echo "package ok: $(basename "$deb")"

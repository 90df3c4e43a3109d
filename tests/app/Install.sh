#!/usr/bin/env bash
# Installs the build into a temporary prefix, as `cmake --install` does for
# a user, and checks that a desktop finds the program there: the binary, the
# .desktop file (accepted by desktop-file-validate, offered for any file),
# its icon and the AppStream metainfo (accepted by appstreamcli where it is
# installed). Exits 77 (skipped) when desktop-file-validate is missing.
#
# usage: Install.sh BUILD-DIR APP-ID
set -euo pipefail

BUILD=${1:?usage: Install.sh BUILD-DIR APP-ID}
ID=${2:?usage: Install.sh BUILD-DIR APP-ID}

if ! command -v desktop-file-validate >/dev/null 2>&1; then
  echo "desktop-file-validate is not installed (package desktop-file-utils): install test skipped"
  exit 77
fi

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

cmake --install "$BUILD" --prefix "$prefix" >/dev/null

desktop="$prefix/share/applications/$ID.desktop"
icon="$prefix/share/icons/hicolor/scalable/apps/$ID.svg"
metainfo="$prefix/share/metainfo/$ID.metainfo.xml"
for f in "$prefix/bin/byteloom" "$desktop" "$icon" "$metainfo"; do
  [ -f "$f" ] || fail "not installed: ${f#"$prefix"/}"
done
[ -x "$prefix/bin/byteloom" ] || fail "bin/byteloom is not executable"

desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $ID.desktop"
grep -qx "Icon=$ID" "$desktop" || fail "the .desktop file does not name the installed icon"
grep -q '^MimeType=.*application/octet-stream;' "$desktop" || fail "not offered for any file"
grep -q '^Exec=byteloom ' "$desktop" || fail "the .desktop file does not start the installed program"
grep -q '<svg' "$icon" || fail "the icon is no SVG"

if command -v appstreamcli >/dev/null 2>&1; then
  appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli rejects the metainfo"
else
  echo "appstreamcli is not installed: metainfo not validated"
fi
echo "Installed and accepted: bin/byteloom, $ID.desktop, its icon and metainfo."

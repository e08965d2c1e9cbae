#!/usr/bin/env bash
# Checks a built Debian package of Quillon: scripts/check-package.sh quillon_VERSION_ARCH.deb.
# Unpacks it into a scratch root, checks that every file is there, validates the desktop entry
# and the software-centre description, renders the manual pages, runs the unpacked programs and
# has lintian hold the package to Debian's policy (an error fails the check).
set -euo pipefail
deb=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() {
    echo "package check: $*" >&2
    exit 1
}

dpkg -x "$deb" "$root"
id=org.quillon.Quillon
files=(usr/bin/quillon usr/bin/quillon-dump usr/share/applications/$id.desktop
    usr/share/metainfo/$id.metainfo.xml usr/share/icons/hicolor/scalable/apps/$id.svg
    usr/share/man/man1/quillon.1.gz usr/share/man/man1/quillon-dump.1.gz
    usr/share/doc/quillon/copyright usr/share/doc/quillon/changelog.Debian.gz
    usr/share/quillon/translations/quillon_en.qm)
for f in "${files[@]}"; do
    [ -f "$root/$f" ] || fail "missing /$f"
done
for size in 16 22 24 32 48 64 128 256; do
    png=$root/usr/share/icons/hicolor/${size}x$size/apps/$id.png
    file "$png" | grep -q "PNG image data, $size x $size," || fail "no ${size}x$size icon"
done

depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libqt6widgets6* && $depends == *libc6* && $depends == *libssl3* ]] || fail "Depends lacks the libraries: $depends"

desktop=$root/usr/share/applications/$id.desktop
desktop-file-validate "$desktop"
grep -qx 'Exec=quillon %F' "$desktop" || fail "desktop entry: Exec"
grep -qx 'MimeType=application/octet-stream;text/plain;' "$desktop" || fail "desktop entry: MimeType"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" >/dev/null

for page in quillon quillon-dump; do
    warnings=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "manual page $page.1: $warnings"
done

"$root/usr/bin/quillon-dump" --help | grep -q '^Usage: quillon-dump' || fail "quillon-dump --help"
# The package's version is the program's with a Debian revision after the last hyphen.
version=$(dpkg-deb -f "$deb" Version)
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/quillon" --version)" = "Quillon ${version%-*}" ] \
    || fail "quillon --version"
zcat "$root/usr/share/doc/quillon/changelog.Debian.gz" | head -n 1 | grep -qF "quillon ($version)" \
    || fail "changelog.Debian.gz does not start with version $version"

# Errors fail; warnings and notes are printed. Lintian says it would rather not run as root, which
# CI is: that note is not about the package.
lintian_out=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v '^running with root privileges' || true)
[ -z "$lintian_out" ] || echo "$lintian_out"
if grep -q '^E: ' <<<"$lintian_out"; then
    fail "lintian found errors"
fi
echo "package check passed: $(basename "$deb")"

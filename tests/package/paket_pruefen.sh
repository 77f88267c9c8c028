#!/usr/bin/env bash
# Builds the Debian package from a build tree, unpacks it into a fresh root
# and checks what a user gets from it: the programs, the menu entry and its
# icon, the file kinds, the manual, the man pages, the dependencies, and
# that the installed terminal answers and comes up.
# Usage: paket_pruefen.sh CPACK BUILD-DIR PROGRAM...
set -uo pipefail

cpack=$1
build=$2
shift 2
programme=()
for p in "$@"; do
  [ -n "$p" ] && programme+=("$p")
done

arbeit=$(mktemp -d "${TMPDIR:-/tmp}/qxr-paket.XXXXXX")
trap 'rm -rf "$arbeit"' EXIT
fehler=0
fehlt() {
  echo "FEHLER: $*" >&2
  fehler=1
}

# --- build and unpack ---------------------------------------------------------
if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$arbeit/paket" >"$arbeit/cpack.log" 2>&1; then
  cat "$arbeit/cpack.log" >&2
  echo "FEHLER: cpack" >&2
  exit 1
fi
debs=("$arbeit"/paket/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "FEHLER: nicht genau ein Paket: ${debs[*]}" >&2
  exit 1
fi
deb=${debs[0]}
root=$arbeit/root
dpkg -x "$deb" "$root" || exit 1
echo "Paket: $(basename "$deb"), $(stat -c %s "$deb") Bytes"
dpkg-deb -f "$deb" Depends

# --- dependencies --------------------------------------------------------------
# Found by dpkg-shlibdeps (the C++ runtime and Qt's libraries) and named
# because they are loaded by name at run time.
abh=$(dpkg-deb -f "$deb" Depends)
namen=$(sed 's/([^)]*)//g' <<<"$abh" | tr ',|' '\n\n' | tr -d ' ')
for p in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 \
  fonts-liberation fonts-dejavu-core qt6-translations-l10n qt6-qpa-plugins; do
  grep -qxF "$p" <<<"$namen" || fehlt "Abhaengigkeit $p fehlt: $abh"
done

# --- files -------------------------------------------------------------------
for p in "${programme[@]}"; do
  [ -x "$root/usr/bin/$p" ] || fehlt "Programm usr/bin/$p fehlt"
  # Run from the system's libraries, never from the build tree.
  if readelf -d "$root/usr/bin/$p" 2>/dev/null | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
    fehlt "usr/bin/$p sucht Bibliotheken im Build-Verzeichnis"
  fi
done
unerwartet=$(cd "$root/usr/bin" && ls)
[ "$(sort <<<"$unerwartet")" = "$(printf '%s\n' "${programme[@]}" | sort)" ] ||
  fehlt "usr/bin enthaelt: $(tr '\n' ' ' <<<"$unerwartet")"

eintrag=$root/usr/share/applications/qxr-terminal.desktop
symbol=$root/usr/share/icons/hicolor/scalable/apps/qxr-terminal.svg
if [ -f "$eintrag" ]; then
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$eintrag" || fehlt "Desktop-Eintrag ungueltig"
  else
    echo "desktop-file-validate nicht vorhanden: Desktop-Eintrag nicht geprueft"
  fi
  # What the entry names must be in the package.
  exec_=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$eintrag")
  icon=$(sed -n 's/^Icon=//p' "$eintrag")
  [ -x "$root/usr/bin/$exec_" ] || fehlt "Exec=$exec_ ist nicht im Paket"
  [ "$icon" = qxr-terminal ] || fehlt "Icon=$icon passt nicht zum Symbol"
else
  fehlt "Desktop-Eintrag usr/share/applications/qxr-terminal.desktop fehlt"
fi
if [ -f "$symbol" ]; then
  grep -q '<svg' "$symbol" || fehlt "Symbol ist kein SVG"
else
  fehlt "Symbol usr/share/icons/hicolor/scalable/apps/qxr-terminal.svg fehlt"
fi

if [ -x "$root/usr/bin/qxr-terminal" ]; then
  # The file kinds the terminal opens are known to the desktop.
  mime=$root/usr/share/mime/packages/qxr-terminal.xml
  if [ -f "$mime" ]; then
    if command -v xmllint >/dev/null; then
      xmllint --noout "$mime" || fehlt "MIME-Typen ungueltig"
    fi
    for typ in $(sed -n 's/^MimeType=//p' "$eintrag" | tr ';' ' '); do
      grep -q "type=\"$typ\"" "$mime" || fehlt "MIME-Typ $typ ist nicht beschrieben"
    done
  else
    fehlt "MIME-Typen usr/share/mime/packages/qxr-terminal.xml fehlen"
  fi
  # The manual as HTML, with every picture it shows.
  handbuch=$root/usr/share/doc/qxr-terminal/handbuch
  if [ -f "$handbuch/index.html" ]; then
    grep -q '<meta charset="utf-8">' "$handbuch/index.html" || fehlt "Handbuch ohne Zeichensatz"
    grep -q 'Anschlie' "$handbuch/index.html" || fehlt "Handbuch ohne Kapitel"
    bilder=$(grep -o '<img src="[^"]*"' "$handbuch/index.html" | sed 's/<img src="//; s/"$//')
    [ -n "$bilder" ] || fehlt "Handbuch ohne Bilder"
    for b in $bilder; do
      [ -f "$handbuch/$b" ] || fehlt "Handbuch-Bild $b fehlt"
    done
  else
    fehlt "Handbuch usr/share/doc/qxr-terminal/handbuch/index.html fehlt"
  fi
fi

seiten=(qxr-terminal qxr-sim)
[ -x "$root/usr/bin/qxr-tool" ] && seiten+=(qxr-tool)
for seite in "${seiten[@]}"; do
  datei=$root/usr/share/man/man1/$seite.1.gz
  if [ ! -f "$datei" ]; then
    fehlt "Man-Page $seite(1) fehlt"
    continue
  fi
  # man formats it without a warning and it names its program.
  if ! LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$datei" >"$arbeit/man.txt" 2>"$arbeit/man.err"; then
    fehlt "man -l $seite.1.gz"
  fi
  if [ -s "$arbeit/man.err" ]; then
    fehlt "man -l $seite.1.gz warnt: $(cat "$arbeit/man.err")"
  fi
  grep -q "^NAME" "$arbeit/man.txt" && grep -q "$seite - " "$arbeit/man.txt" ||
    fehlt "Man-Page $seite(1) ohne NAME-Abschnitt"
done

# --- the installed programs run ------------------------------------------------
export HOME=$arbeit/home XDG_CONFIG_HOME=$arbeit/home/.config XDG_RUNTIME_DIR=$arbeit/laufzeit
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

if [ -x "$root/usr/bin/qxr-sim" ]; then
  "$root/usr/bin/qxr-sim" --help >/dev/null || fehlt "qxr-sim --help"
fi
if [ -x "$root/usr/bin/qxr-tool" ]; then
  "$root/usr/bin/qxr-tool" --help >/dev/null || fehlt "qxr-tool --help"
fi

# --help and --version answer without any display.
if [ -x "$root/usr/bin/qxr-terminal" ]; then
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/qxr-terminal" --version \
    >"$arbeit/version.out" 2>&1 || fehlt "qxr-terminal --version: $(cat "$arbeit/version.out")"
  grep -q 'qxr-Terminal Version V' "$arbeit/version.out" || fehlt "qxr-terminal --version nennt keine Version"
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/qxr-terminal" --help >/dev/null 2>&1 ||
    fehlt "qxr-terminal --help"
fi

# The window: it counts as started when it is still running after a few
# seconds (timeout's status 124). A missing library or platform plugin, a
# crash or an early exit end it sooner with another status. A slow start
# is still counted as started, never as failed.
if [ -x "$root/usr/bin/qxr-terminal" ]; then
  status=0
  QT_QPA_PLATFORM=offscreen timeout -k 5 4 "$root/usr/bin/qxr-terminal" \
    >"$arbeit/terminal.out" 2>"$arbeit/terminal.err" || status=$?
  if [ $status -ne 124 ]; then
    cat "$arbeit/terminal.err" >&2
    fehlt "qxr-terminal endete mit Status $status, statt zu laufen"
  fi
  # Loaded from the translations the package depends on.
  if grep -q qtbase_de "$arbeit/terminal.err"; then
    fehlt "qxr-terminal findet die deutschen Qt-Texte nicht: $(grep qtbase_de "$arbeit/terminal.err")"
  fi
fi

[ $fehler -eq 0 ] && echo "Paket in Ordnung"
exit $fehler

#!/usr/bin/env bash
# Checks of what the desktop sees of the program, run by CTest:
#   desktop_test.sh validate|install|package|start SOURCE_DIR BUILD_DIR
# validate: the desktop entry and the metainfo pass their validators;
# install:  `cmake --install` puts every file in place, and the tree as a whole
#           (entry, metainfo, icons) passes the AppStream tree check;
# package:  the Debian package holds the same files and depends on the Qt
#           libraries the programs link and on the IPA fonts;
# start:    the program started on files as the entry starts it: it runs
#           with the first, and names the others on standard error.
# Exits 77 (skipped) when a tool it needs is missing.
set -euo pipefail
check=$1 src=$2 build=$3
id=io.github.rowsmith.Rowsmith
sizes=(32 48 64 128 256)

need() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "skipped: $tool is not installed"
      exit 77
    fi
  done
}
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The files an installation holds, relative to its prefix.
expected_files() {
  echo bin/rowsmith
  echo bin/rowsmith-cli
  echo "share/applications/$id.desktop"
  echo "share/metainfo/$id.metainfo.xml"
  echo share/doc/rowsmith/copyright
  echo share/icons/hicolor/scalable/apps/rowsmith.svg
  local size
  for size in "${sizes[@]}"; do
    echo "share/icons/hicolor/${size}x${size}/apps/rowsmith.png"
  done
  echo share/locale/ja/LC_MESSAGES/rowsmith-cli.mo
  echo share/man/man1/rowsmith.1
  echo share/man/man1/rowsmith-cli.1
  echo share/bash-completion/completions/rowsmith-cli
}

case $check in
start)
  # Each run: the files named, then the note expected on standard error. The
  # window stays up (a missing file's message box is modal) until SIGTERM.
  printf 'a\r\n' >"$tmp/a.txt"
  printf 'b\r\n' >"$tmp/b.txt"
  for files in "a.txt b.txt" "missing.txt a.txt b.txt" "a.txt"; do
    args=() expected=
    for f in $files; do
      args+=("$tmp/$f")
    done
    if [ ${#args[@]} -gt 1 ]; then
      expected="rowsmith: a window works on one file; opening ${args[0]}, not:"
      for f in "${args[@]:1}"; do
        expected+=$'\n'"  $f"
      done
    fi
    QT_QPA_PLATFORM=offscreen "$build/app/rowsmith" "${args[@]}" 2>"$tmp/err" &
    pid=$!
    # Up once the note is out, or (no note) once the window is shown; a
    # minute at most on a busy machine.
    for ((i = 0; i < 600; i++)); do
      kill -0 "$pid" 2>/dev/null || break
      if [ -n "$expected" ]; then
        grep -q "${args[-1]}" "$tmp/err" && break
      elif [ "$i" -ge 20 ]; then
        break
      fi
      sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null || fail "rowsmith $files ended by itself"
    kill -TERM "$pid"
    wait "$pid" || true
    # (Qt's platform plugins add lines of their own.)
    diff <(printf '%s' "$expected") <(grep -E '^(rowsmith: |  /)' "$tmp/err" | sed -e '$a\' | head -c -1) ||
      fail "rowsmith $files: another note on standard error"
  done
  ;;
validate)
  need desktop-file-validate appstreamcli
  desktop-file-validate "$src/desktop/$id.desktop"
  appstreamcli validate --no-net "$src/desktop/$id.metainfo.xml"
  # The file manager offers the program for text files and passes it the one chosen.
  grep -qx 'MimeType=text/plain;' "$src/desktop/$id.desktop" || fail "the entry declares no text/plain"
  grep -qx 'Exec=rowsmith %f' "$src/desktop/$id.desktop" || fail "the entry does not pass the file"
  grep -q '<mediatype>text/plain</mediatype>' "$src/desktop/$id.metainfo.xml" ||
    fail "the metainfo does not say the program opens text/plain"
  grep -q '<project_license>MIT</project_license>' "$src/desktop/$id.metainfo.xml" ||
    fail "the metainfo does not give the licence"
  head -1 "$src/LICENSE" | grep -qx 'MIT License' || fail "LICENSE is not the MIT licence"
  # What the menu and the software centre say of the program names every
  # encoding it reads, in English and in Japanese.
  for line in "$(grep '^Comment=' "$src/desktop/$id.desktop")" \
    "$(grep '^Comment\[ja\]=' "$src/desktop/$id.desktop")" \
    "$(grep '<summary>' "$src/desktop/$id.metainfo.xml")" \
    "$(grep '<summary xml:lang="ja">' "$src/desktop/$id.metainfo.xml")"; do
    [ -n "$line" ] || fail "the entry or the metainfo lacks a Comment or a summary"
    for encoding in Shift-JIS EUC-JP UTF-8 UTF-16; do
      grep -qF "$encoding" <<<"$line" || fail "$encoding is not named in: $line"
    done
  done
  ;;
install)
  need appstreamcli desktop-file-validate file
  cmake --install "$build" --prefix "$tmp/usr" >/dev/null
  diff <(expected_files | sort) <(cd "$tmp/usr" && find . -type f | sed 's|^\./||' | sort) ||
    fail "the installed files differ from the list above"
  desktop-file-validate "$tmp/usr/share/applications/$id.desktop"
  appstreamcli validate-tree --no-net "$tmp"
  for size in "${sizes[@]}"; do
    file "$tmp/usr/share/icons/hicolor/${size}x${size}/apps/rowsmith.png" |
      grep -q "PNG image data, $size x $size," || fail "the ${size}x$size icon has another size"
  done
  # The entry starts a program that the installation holds.
  exec_line=$(sed -n 's/^Exec=//p' "$tmp/usr/share/applications/$id.desktop")
  [ -x "$tmp/usr/bin/${exec_line%% *}" ] || fail "Exec=$exec_line is not installed in bin/"
  cmp -s "$src/LICENSE" "$tmp/usr/share/doc/rowsmith/copyright" || fail "the licence is not installed"
  "$tmp/usr/bin/rowsmith-cli" --version | grep -q '^rowsmith-cli ' || fail "rowsmith-cli does not run"
  ;;
package)
  need cpack dpkg-deb dpkg-shlibdeps file
  (cd "$tmp" && cpack --config "$build/CPackConfig.cmake" -B "$tmp/out" >/dev/null)
  deb=$(echo "$tmp"/out/rowsmith_*.deb)
  [ -f "$deb" ] || fail "no package was made"
  diff <(expected_files | sed 's|^|usr/|' | sort) \
    <(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort) ||
    fail "the packaged files differ from the list above"
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "Depends: $depends"
  names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
  for package in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 libpcre2-8-0 fonts-ipafont-gothic \
    fonts-ipafont-mincho; do
    grep -qxF "$package" <<<"$names" || fail "Depends lacks $package"
  done
  ;;
*)
  fail "unknown check $check"
  ;;
esac
echo "passed: $check"

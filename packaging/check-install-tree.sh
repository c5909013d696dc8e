#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks the tree a person
# gets: the three programs start, the demo maker writes a ROM to try, the menu
# entry and the metainfo validate, the manual pages render without warnings,
# the licence and changelog are where Debian wants them and the icon has
# every size.
#
#   check-install-tree.sh CMAKE BUILD_DIR BINDIR DATADIR MANDIR METAINFO "SIZES" LICENSE
#
# BINDIR, DATADIR and MANDIR are the full installation paths. Exits 0 when
# every check passed, 1 when one failed, and 77 (skipped) when every check
# that could run passed but a validating tool is not installed.
set -uo pipefail

if [ $# -ne 8 ]; then
  echo "Usage: $0 CMAKE BUILD_DIR BINDIR DATADIR MANDIR METAINFO \"SIZES\" LICENSE" >&2
  exit 2
fi
cmake=$1 build=$2 bindir=$3 datadir=$4 mandir=$5 metainfo=$6 license=$8
read -r -a icon_sizes <<<"$7"

work=$(mktemp -d "${TMPDIR:-/tmp}/brimvale-install.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
root=$work/root

failures=0
missing_tools=()
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
pass() {
  echo "ok: $*"
}
have() {
  command -v "$1" >/dev/null 2>&1 && return 0
  missing_tools+=("$1")
  return 1
}

if ! DESTDIR=$root "$cmake" --install "$build" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  fail "cmake --install into DESTDIR"
  exit 1
fi
pass "cmake --install into DESTDIR"

bin=$root$bindir
apps=$root$datadir/applications
icons=$root$datadir/icons/hicolor
desktop=$apps/brimvale-sprite-editor.desktop

# The two programs and the demo maker belong in bin; the build's other
# helper tools do not.
expected_programs="brimvale-make-demo-rom brimvale-sprite brimvale-sprite-editor "
installed_programs=$(cd "$bin" 2>/dev/null && ls | sort | tr '\n' ' ')
if [ "$installed_programs" = "$expected_programs" ]; then
  pass "bin holds exactly $expected_programs"
else
  fail "bin holds '${installed_programs}', expected '$expected_programs'"
fi

# The demo maker writes a 1 MiB ROM with drawn sprites in the catalogue's
# place: the 384 bytes of sprite 0 from offset 0x0C0000 are not all the
# 0xFF of unused space.
demo=$work/demo/brimvale-demo.gbc
mkdir -p "$work/demo"
if "$bin/brimvale-make-demo-rom" "$demo" >"$work/demo.log" 2>&1 &&
  [ "$(stat -c %s "$demo" 2>/dev/null)" = 1048576 ] &&
  od -An -v -tx1 -j $((0x0C0000)) -N 384 "$demo" | tr -s ' \n' '\n\n' | grep -qv -e '^ff$' -e '^$'; then
  pass "brimvale-make-demo-rom writes a 1 MiB ROM with sprite 0 at 0x0C0000"
else
  cat "$work/demo.log"
  fail "brimvale-make-demo-rom does not write a 1 MiB ROM with sprite 0 at 0x0C0000"
fi

# The command-line tool.
if "$bin/brimvale-sprite" --help >"$work/cli-help.txt" 2>"$work/cli-help.err" &&
  grep -q '^Usage: brimvale-sprite ' "$work/cli-help.txt" &&
  [ ! -s "$work/cli-help.err" ]; then
  pass "brimvale-sprite --help"
else
  cat "$work/cli-help.txt" "$work/cli-help.err"
  fail "brimvale-sprite --help exits 0 with its usage and nothing on standard error"
fi

# The editor takes no arguments and opens its window at once, so it must
# still be running when the timeout ends it.
runtime=$work/xdg-runtime
mkdir -m 700 "$runtime"
XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=offscreen \
  timeout 3 "$bin/brimvale-sprite-editor" >"$work/editor.log" 2>&1
status=$?
if [ "$status" -eq 124 ]; then
  pass "brimvale-sprite-editor starts and keeps running"
else
  cat "$work/editor.log"
  fail "brimvale-sprite-editor ended with status $status before the timeout"
fi

# The menu entry.
if [ -f "$desktop" ]; then
  exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  if [ -n "$exec_program" ] && [ -x "$bin/$exec_program" ]; then
    pass "Exec=$exec_program is an installed program"
  else
    fail "Exec program '$exec_program' is not in $bindir"
  fi
  icon_name=$(sed -n 's/^Icon=//p' "$desktop")
  if [ -f "$icons/scalable/apps/$icon_name.svg" ]; then
    pass "Icon=$icon_name has a scalable form"
  else
    fail "Icon=$icon_name has no $datadir/icons/hicolor/scalable/apps/$icon_name.svg"
  fi
  # The editor opens no file given to it, so the entry claims no file types.
  if grep -q '^MimeType=' "$desktop"; then
    fail "the desktop entry claims file types the editor cannot open from its command line"
  else
    pass "no MimeType= in the desktop entry"
  fi
  if have desktop-file-validate; then
    # The entry names two main categories on purpose (Graphics and
    # Development); the validator hints about that, and only that is allowed.
    desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1
    status=$?
    unexpected=$(grep -v 'hint: value "Graphics;Development;" for key "Categories" in group "Desktop Entry" contains more than one main category' "$work/desktop.log")
    if [ "$status" -eq 0 ] && [ -z "$unexpected" ]; then
      pass "desktop-file-validate"
    else
      cat "$work/desktop.log"
      fail "desktop-file-validate (status $status)"
    fi
  fi
else
  fail "no desktop entry at $datadir/applications/brimvale-sprite-editor.desktop"
fi

# The AppStream metainfo on its own, and within the installed tree, where
# the menu entry it launches must be found.
metainfo_file=$root$datadir/metainfo/$metainfo
if [ ! -f "$metainfo_file" ]; then
  fail "no metainfo at $datadir/metainfo/$metainfo"
elif have appstreamcli; then
  # Pedantic, and with nothing to report at all: no error, warning, info
  # or pedantic note.
  appstreamcli validate --no-net --pedantic "$metainfo_file" >"$work/metainfo.log" 2>&1
  status=$?
  if [ "$status" -eq 0 ] && ! grep -q '^ *[EWIP]: ' "$work/metainfo.log"; then
    pass "appstreamcli validate --no-net --pedantic"
  else
    cat "$work/metainfo.log"
    fail "appstreamcli validate --no-net --pedantic (status $status)"
  fi
  if grep -q '<mediatype>' "$metainfo_file"; then
    fail "the metainfo claims media types the editor cannot open from its command line"
  else
    pass "no <mediatype> in the metainfo"
  fi
  # validate-tree also passes a tree with no metainfo at all, noting only
  # that it found none.
  if appstreamcli validate-tree --no-net "$(dirname "$root$datadir")" >"$work/tree.log" 2>&1 &&
    ! grep -q -e 'dir-no-metadata-found' -e '^ *[EW]: ' "$work/tree.log"; then
    pass "appstreamcli validate-tree --no-net"
  else
    cat "$work/tree.log"
    fail "appstreamcli validate-tree --no-net"
  fi
fi

# The licence: the package's copyright file in Debian's machine-readable
# format holds the copyright notice and the permission text of LICENSE.
doc=$root$datadir/doc/brimvale-sprite-editor
copyright=$doc/copyright
notice=$(grep -m1 '^Copyright (c) ' "$license" | sed 's/^Copyright (c) //')
sed -n '/^Permission is hereby granted/,$p' "$license" >"$work/permission.txt"
sed -n '/^License: Expat$/,$p' "$copyright" 2>/dev/null | tail -n +2 | sed -e 's/^ \.$//' -e 's/^ //' >"$work/copyright-license.txt"
if [ -f "$copyright" ] &&
  head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' &&
  grep -qxF "Copyright: $notice" "$copyright" && [ -s "$work/permission.txt" ] &&
  cmp -s "$work/permission.txt" "$work/copyright-license.txt"; then
  pass "copyright file in Debian's format with the notice and text of LICENSE"
else
  diff "$work/permission.txt" "$work/copyright-license.txt"
  fail "$datadir/doc/brimvale-sprite-editor/copyright is missing or not in Debian's format with the notice and text of LICENSE"
fi

# The changelog, and a release of the same version in the metainfo.
version=$(gzip -dc "$doc/changelog.gz" 2>/dev/null | sed -n '1s/^brimvale-sprite-editor (\([^)]*\)) .*/\1/p')
if [ -n "$version" ] && grep -q "<release version=\"$version\" date=\"[0-9-]*\">" "$root$datadir/metainfo/$metainfo" 2>/dev/null; then
  pass "changelog.gz and the metainfo both name release $version"
else
  fail "no changelog.gz naming a release that the metainfo lists (changelog: '$version')"
fi

# The manual pages, rendered the way Debian's checks render them.
if have man; then
  for program in brimvale-sprite-editor brimvale-sprite brimvale-make-demo-rom; do
    page=$root$mandir/man1/$program.1.gz
    if [ ! -f "$page" ]; then
      fail "no manual page $mandir/man1/$program.1.gz"
      continue
    fi
    LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
      man --warnings -E UTF-8 -l -Tutf8 -Z "$page" >/dev/null 2>"$work/man.err"
    status=$?
    LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" >"$work/man.txt" 2>>"$work/man.err"
    if [ "$status" -eq 0 ] && [ ! -s "$work/man.err" ] &&
      grep -q "^NAME" "$work/man.txt" && grep -q "^ *$program  *- " "$work/man.txt"; then
      pass "man -l $program.1.gz renders without warnings"
    else
      cat "$work/man.err"
      fail "man -l $program.1.gz (status $status)"
    fi
  done
fi

# The icon sizes, read from each PNG's header: width and height are the
# big-endian 32-bit numbers at bytes 16 and 20.
png_size() {
  od -An -tu1 -j16 -N8 "$1" |
    awk '{ printf "%dx%d", (($1 * 256 + $2) * 256 + $3) * 256 + $4, (($5 * 256 + $6) * 256 + $7) * 256 + $8 }'
}
for size in "${icon_sizes[@]}"; do
  png=$icons/${size}x${size}/apps/brimvale-sprite-editor.png
  if [ ! -f "$png" ]; then
    fail "no icon $datadir/icons/hicolor/${size}x${size}/apps/brimvale-sprite-editor.png"
  elif [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" != 89504e470d0a1a0a ]; then
    fail "${size}x${size} icon is not a PNG file"
  elif [ "$(png_size "$png")" != "${size}x${size}" ]; then
    fail "${size}x${size} icon is $(png_size "$png") pixels"
  else
    pass "${size}x${size} icon"
  fi
done
svg=$icons/scalable/apps/brimvale-sprite-editor.svg
if grep -q '<svg [^>]*viewBox="0 0 16 16"' "$svg" 2>/dev/null; then
  pass "scalable icon draws the 16x16 sprite"
else
  fail "scalable icon $svg is missing or not a 16x16 drawing"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
if [ ${#missing_tools[@]} -ne 0 ]; then
  echo "SKIPPED: not installed: ${missing_tools[*]} (the Debian packages desktop-file-utils, appstream, man-db)"
  exit 77
fi
echo "every check passed"

#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR, validates the desktop entry and the metadata, runs
# the installed game from another folder under Xvfb, uninstalls, and checks nothing is left.
# Usage: install_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1 build=$2
work=$(mktemp -d)
manifest=$build/install_manifest.txt
# A player's own `make install` record must survive the test.
[ -f "$manifest" ] && cp "$manifest" "$work/manifest.saved"
restore() {
  if [ -f "$work/manifest.saved" ]; then cp "$work/manifest.saved" "$manifest"; else rm -f "$manifest"; fi
  rm -rf "$work"
}
trap restore EXIT

dest=$work/dest
DESTDIR=$dest cmake --install "$build" --prefix /usr/local >"$work/install.log"
prefix=$dest/usr/local
desktop-file-validate "$prefix"/share/applications/*.desktop
appstreamcli validate --no-net "$prefix"/share/metainfo/*.metainfo.xml >"$work/appstream.log" ||
  { cat "$work/appstream.log"; exit 1; }
for size in 16 32 48 64 128 256 512; do
  test -s "$prefix/share/icons/hicolor/${size}x${size}/apps/lanefall.png"
done
test -s "$prefix/share/man/man6/lanefall.6"
test -s "$prefix/share/doc/lanefall/LICENSE"
grep -q "@OPTIONS@" "$prefix/share/man/man6/lanefall.6" && { echo "man page options not filled in"; exit 1; }
# The manifest's count is what was installed: its last line has no newline, so count lines, not
# newlines.
installed=$(find "$dest" -type f -o -type l | wc -l)
listed=$(grep -c '' "$manifest")
[ "$installed" -eq "$listed" ] || { echo "installed $installed files, the manifest lists $listed"; exit 1; }
test -s "$prefix/share/lanefall/catalogue.json"

# From an unrelated folder, with no --assets: the installed copy of the content is found.
mkdir -p "$work/elsewhere"
(cd "$work/elsewhere" && SDL_AUDIODRIVER=dummy "$src/tests/e2e/xvfb.sh" "$prefix/bin/lanefall" --verbose \
  --frames 20 --step-dt 0.0166667 --data-dir "$work/data" --screenshot "$work/shot.png") \
  >"$work/run.log" 2>&1 || { cat "$work/run.log"; exit 1; }
grep -q "assets root $prefix/share/lanefall" "$work/run.log" || { cat "$work/run.log"; exit 1; }
test -s "$work/shot.png"

DESTDIR=$dest "$src/scripts/uninstall" "$manifest" >/dev/null
left=$(find "$dest" -type f -o -type l)
[ -z "$left" ] || { echo "left behind after uninstall:"; echo "$left"; exit 1; }
[ ! -e "$prefix/share/lanefall" ] || { echo "share/lanefall left behind"; exit 1; }
echo "install, run and uninstall: ok"

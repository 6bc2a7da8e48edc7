#!/usr/bin/env bash
# Installs, builds and starts the program on a demo embedded database. Without a display the
# program runs under Xvfb and a screenshot is left behind; its path is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
bin="$BUILD_DIR/bin"
demo_dir="$BUILD_DIR/demo"
mkdir -p "$demo_dir"
db="$(realpath "$demo_dir")/vardel-demo.db"
if [ ! -f "$db" ]; then
  "$bin/vardel-admin" init "$db" --demo
fi
# The configuration file beside the program (Windows-1250: the section name holds a 0x9A š).
if [ ! -f "$bin/VARDEL_BPD.ini" ]; then
  printf '[GnuPG]\r\nPath=\r\nUser=\r\nPassPhrase=\r\n[Splo\x9ano]\r\nATVP_Uporabnik=\r\nSIGPath=podpisane\r\nXMLPath=arhiv\r\n' \
    > "$bin/VARDEL_BPD.ini"
fi

if [ -n "${DISPLAY:-}" ]; then
  exec "$bin/vardel" "$db" demo demo
fi

shot="$(realpath "$demo_dir")/screenshot.png"
rm -f "$shot"
xvfb-run -a -s "-screen 0 1024x700x24" bash -c '
  "$1" "$2" demo demo & pid=$!
  sleep "${VARDEL_DEMO_SECONDS:-4}"
  /usr/bin/import -window root "$3"; rc=$?
  kill $pid 2>/dev/null; wait $pid 2>/dev/null
  exit $rc' _ "$bin/vardel" "$db" "$shot"
echo "Screenshot: $shot"

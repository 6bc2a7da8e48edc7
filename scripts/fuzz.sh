#!/usr/bin/env bash
# Fuzzes the value format check (ProveraFormata) with libFuzzer for a bounded time.
#
#   scripts/fuzz.sh [SECONDS]        default 60
#
# Builds tests/fuzz/fuzz_format_check.cpp with clang and -fsanitize=fuzzer,address,undefined
# straight from the sources it needs (the normal CMake build uses g++ and does not know this
# target), writes a small seed corpus and a dictionary, runs the fuzzer and prints the number
# of executions and any finding. Work folder: build-fuzz/ (FUZZ_DIR to change it); the corpus
# the fuzzer grows there is reused by later runs. Exit status 1 when something was found.
set -euo pipefail
cd "$(dirname "$0")/.."

DURATION=${1:-60}
if ! [[ "$DURATION" =~ ^[0-9]+$ ]] || [ "$DURATION" -lt 1 ]; then
  echo "usage: $0 [seconds]  (a whole number of seconds, at least 1)" >&2
  exit 2
fi
FUZZ_DIR=${FUZZ_DIR:-build-fuzz}

# clang with the fuzzer and sanitizer run-times.
if ! command -v clang++ >/dev/null 2>&1 || ! dpkg -s libclang-rt-14-dev >/dev/null 2>&1; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y clang libclang-rt-14-dev
fi
CXX=clang++
if command -v clang++-14 >/dev/null 2>&1; then CXX=clang++-14; fi

mkdir -p "$FUZZ_DIR/seeds" "$FUZZ_DIR/corpus" "$FUZZ_DIR/artifacts"
BIN="$FUZZ_DIR/fuzz_format_check"

echo "== building $BIN"
# Qt is built with reduced relocations, hence -fPIC.
# shellcheck disable=SC2046
"$CXX" -std=c++20 -g -O1 -fPIC -Wall -Wextra \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -DQT_NO_KEYWORDS -DQT_DISABLE_DEPRECATED_BEFORE=0x060000 \
  -Isrc $(pkg-config --cflags Qt6Core) \
  tests/fuzz/fuzz_format_check.cpp \
  src/checks/format_check.cpp src/common/formats.cpp src/common/errors.cpp \
  $(pkg-config --libs Qt6Core) \
  -o "$BIN"

# Seeds: a mode byte (bit 0: decimal point workstation, bit 1: UTF-16 text), then
# "code\nvalue[\nbefore\nafter]".
seed() { printf '%b' "$2" >"$FUZZ_DIR/seeds/$1"; }
seed n_exact '\x007(n)\n1234567'
seed n_cut '\x007(n)\n123456789X'
seed n_wrong '\x007(n)\n12a4567'
seed ref '\x003(a)5(n)\nKAP00012'
seed ref_tail '\x003(a)5(n)\nIZP00001-x'
seed letters '\x001(a)\n\xc4\x8c'
seed x_cut '\x0011(x)\nAB 12!?#xyzQ'
seed signs '\x002(S)\n-+5'
seed no_brackets '\x0014a\nIzpostavljenost'
seed d_round '\x001(d)\n2,1234567'
seed d_half '\x001(d)\n-0,000005'
seed d_exp '\x001(d)\n1,5e3'
seed d_point '\x011(d)\n2.5'
seed d_carry '\x001(d)\n999999,999995'
seed around '\x003(n)\n23\n1\n45'
seed odd '\x005()1(n\n7'
seed utf16 '\x022\x00(\x00x\x00)\x00\n\x00\x3d\xd8\x00\xde\x3d\xd8\x00\xde\x00\xd8'
seed many '\x001(x)1(x)1(x)1(x)1(x)1(x)1(x)1(x)1(x)1(x)\n0123456789'

cat >"$FUZZ_DIR/format.dict" <<'EOF'
"("
")"
"(a)"
"(n)"
"(x)"
"(S)"
"(d)"
"1(d)"
"2147483647"
"2147483648"
"-"
","
"."
"e-"
"\xc4\x8c"
"\xc5\xbe"
"\xf0\x9f\x98\x80"
EOF

LOG="$FUZZ_DIR/fuzz.log"
echo "== fuzzing for $DURATION s (log: $LOG)"
set +e
"$BIN" -max_total_time="$DURATION" -timeout=10 -print_final_stats=1 \
  -dict="$FUZZ_DIR/format.dict" -artifact_prefix="$FUZZ_DIR/artifacts/" \
  "$FUZZ_DIR/corpus" "$FUZZ_DIR/seeds" >"$LOG" 2>&1
STATUS=$?
set -e

EXECUTIONS=$(sed -n 's/^stat::number_of_executed_units: *//p' "$LOG" | tail -n 1)
if [ -z "$EXECUTIONS" ]; then
  EXECUTIONS=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$LOG" | tail -n 1)
fi
echo "Executions: ${EXECUTIONS:-unknown}"
echo "Corpus: $(find "$FUZZ_DIR/corpus" -type f | wc -l) inputs"

mapfile -t FINDINGS < <(find "$FUZZ_DIR/artifacts" -type f -newer "$BIN" | sort)
if [ "$STATUS" -eq 0 ] && [ "${#FINDINGS[@]}" -eq 0 ]; then
  echo "Findings: none"
  exit 0
fi
echo "Findings: fuzzer exit status $STATUS, ${#FINDINGS[@]} artifact(s)"
grep -E -A 12 '^(==[0-9]+==ERROR|broken promise|.*runtime error|.*uncaught exception)' "$LOG" |
  head -n 60 || true
for f in "${FINDINGS[@]}"; do
  echo "-- $f (replay: $BIN $f)"
  od -A d -c "$f" | head -n 10
done
exit 1

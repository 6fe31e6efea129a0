#!/usr/bin/env bash
# DOCKWARD's benchmark, one command: bash bench/run.sh
#
# Builds the release preset, writes a sample data file into a scratch directory and prints
# three figures, each as a ratio of two things measured in this same run:
#   (a) system calls of a scripted session, counted with strace, against the least the work
#       needs: one positioned read per field the record load reads, one positioned write and
#       one flush to the medium per field an edit writes, one write of the screen and prompt
#       per pass, one read per byte of the typed answers;
#   (b) the time from start to the first prompt against a minimal C++ program that opens the
#       same file and prints one line (bench/baseline.cpp); at most 1.5;
#   (c) the time per pass on a 64 GiB sparse data file against the 195,552-byte sample; the
#       same within noise, since no cost may grow with the file.
# Nothing outside the scratch directory is read or written, apart from the build.
set -euo pipefail
cd "$(dirname "$0")/.."

readonly port=5
readonly display_passes=40
readonly edit_passes=20
readonly session_passes=2000
readonly timing_runs=200
readonly sparse_size=64G

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target dockward make_sample_data bench_baseline \
  >/dev/null
bin=$PWD/build/release

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/sample" "$work/sparse"
"$bin/tools/make_sample_data" "$work/sample/cxdata.dat"

# Median seconds of row n of a hyperfine CSV export.
median() {
  awk -F, -v row="$2" 'NR == row + 1 { print $4 }' "$1"
}

# ---- (a) System calls -------------------------------------------------------------------------

# The fields the record load reads: the port name's length and text, the stored class, three
# price changes, the last ship's length and text, the robber, the robber's name length and
# text (only for robbers 1 to 150, whose name the screen shows), three on hand, three
# productions.
robber=$(od -An -t d2 -j $(((port - 1) * 126 + 145152 + 117)) -N 2 "$work/sample/cxdata.dat" |
  tr -d ' ')
if [ "$robber" -ge 1 ] && [ "$robber" -le 150 ]; then load_reads=17; else load_reads=15; fi

# Counts the calls of a traced run: pread64, pwrite64 and fdatasync on the data file, read on
# standard input and write on standard output.
count_calls() {
  awk '
    /openat\(.*"cxdata\.dat"/ { sub(/.*= /, ""); fd = $0 }
    fd != "" && index($0, "pread64(" fd ",")  { pread++ }
    fd != "" && index($0, "pwrite64(" fd ",") { pwrite++ }
    fd != "" && index($0, "fdatasync(" fd ")") { flush++ }
    index($0, " read(0,")  { reads++ }
    index($0, " write(1,") { writes++ }
    END { printf "%d %d %d %d %d\n", pread, pwrite, flush, reads, writes }' "$1"
}

trace_session() { # script-file
  (cd "$work/sample" &&
    strace -f -qq -e trace=openat,pread64,pwrite64,fdatasync,read,write -o "$work/trace.txt" \
      "$bin/dockward" "$port" <"$1" >/dev/null)
  count_calls "$work/trace.txt"
}

row() { # label measured floor
  awk -v label="$1" -v measured="$2" -v floor="$3" 'BEGIN {
    verdict = measured <= floor ? "at the floor" : "ABOVE the floor"
    ratio = floor > 0 ? sprintf("%7.2f", measured / floor) : "      -"
    printf "    %-40s %8d %6d %s   %s\n", label, measured, floor, ratio, verdict }'
}

# Passes that only show the record: K runs nothing. The last pass answers Q.
for ((i = 1; i < display_passes; i++)); do printf 'k\n'; done >"$work/display.txt"
printf 'q\n' >>"$work/display.txt"
read -r pread pwrite flush reads writes < <(trace_session "$work/display.txt")
display_bytes=$(wc -c <"$work/display.txt")

# Passes with an edit: E and an amount on hand that is accepted and written.
for ((i = 1; i < edit_passes; i++)); do printf 'e\n%d\n' $((500 + i)); done >"$work/edit.txt"
printf 'q\n' >>"$work/edit.txt"
read -r edit_pread edit_pwrite edit_flush edit_reads edit_writes < <(trace_session "$work/edit.txt")
edit_bytes=$(wc -c <"$work/edit.txt")

echo "(a) System calls of a scripted session on port $port, standard input and output"
echo "    redirected (robber $robber, so $load_reads reads per record load)"
printf '    %-40s %8s %6s %7s\n' "" measured floor ratio
echo "  $display_passes passes that show the record (K), the last one Q:"
row "pread64 on the data file" "$pread" $((display_passes * load_reads))
row "pwrite64 on the data file" "$pwrite" 0
row "fdatasync on the data file" "$flush" 0
row "read of typed input, one per byte" "$reads" "$display_bytes"
row "write: screen and prompt, +1 at the end" "$writes" $((display_passes + 1))
echo "  $edit_passes passes, $((edit_passes - 1)) of them an accepted E edit, the last one Q:"
row "pread64 on the data file" "$edit_pread" $((edit_passes * load_reads))
row "pwrite64 on the data file" "$edit_pwrite" $((edit_passes - 1))
# Each accepted value is on the medium before the next screen shows it.
row "fdatasync on the data file, one a write" "$edit_flush" $((edit_passes - 1))
row "read of typed input, one per byte" "$edit_reads" "$edit_bytes"
# An edit pass writes twice: the screen with the prompt, then the question.
row "write: screen and prompt; question; +1" "$edit_writes" $((2 * (edit_passes - 1) + 1 + 1))
echo

# ---- (b) Start-up ---------------------------------------------------------------------------

# With standard input empty, DOCKWARD shows the record and the prompt, finds no answer and ends
# with error 62 at once: the run is its start-up and first prompt. Check that it gets there.
status=0
(cd "$work/sample" && "$bin/dockward" "$port" </dev/null >"$work/first.txt") || status=$?
if [ "$status" -ne 62 ] || ! grep -q "Q to Quit" "$work/first.txt"; then
  echo "dockward $port did not reach its first prompt (exit status $status)" >&2
  exit 1
fi

(cd "$work/sample" && hyperfine -N -i --style none --warmup 20 --runs "$timing_runs" \
  --export-csv "$work/start.csv" "$bin/dockward $port" "$bin/bench/bench_baseline" >/dev/null 2>&1)
awk -v d="$(median "$work/start.csv" 1)" -v b="$(median "$work/start.csv" 2)" \
  -v runs="$timing_runs" -v port="$port" 'BEGIN {
  ratio = d / b
  printf "(b) Start to first prompt, median of %d runs each (hyperfine)\n", runs
  printf "    dockward %d     %8.3f ms\n", port, d * 1000
  printf "    baseline       %8.3f ms   (bench/baseline.cpp: open, one read, one line)\n", b * 1000
  printf "    ratio          %8.2f      %s\n\n", ratio, ratio <= 1.5 ? "within 1.5" : "ABOVE 1.5" }'

# ---- (c) Time per pass with a 64 GiB sparse file --------------------------------------------

# A sparse file takes no room for its hole, but check anyway that the copy of the sample fits
# and that the file system really keeps the hole off the disk.
free_kib=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
if [ "$free_kib" -lt 1024 ]; then
  echo "(c) skipped: less than 1 MiB free in $work"
  exit 0
fi
cp "$work/sample/cxdata.dat" "$work/sparse/cxdata.dat"
if ! truncate -s "$sparse_size" "$work/sparse/cxdata.dat" 2>/dev/null ||
  [ "$(du -k "$work/sparse/cxdata.dat" | cut -f1)" -gt 1024 ]; then
  rm -f "$work/sparse/cxdata.dat"
  echo "(c) skipped: the file system in $work can't hold a sparse file of $sparse_size"
  exit 0
fi
sparse_bytes=$(stat -c %s "$work/sparse/cxdata.dat")
sparse_kib=$(du -k "$work/sparse/cxdata.dat" | cut -f1)

# Empty answers run nothing, so each line is one pass; one pass alone gives the fixed costs.
for ((i = 1; i < session_passes; i++)); do printf '\n'; done >"$work/session.txt"
printf 'q\n' >>"$work/session.txt"
printf 'q\n' >"$work/one.txt"

session() { # directory script
  echo "cd $work/$1 && exec $bin/dockward $port < $work/$2 > /dev/null"
}
hyperfine --style none --warmup 3 --runs 20 --export-csv "$work/pass.csv" \
  "$(session sample session.txt)" "$(session sparse session.txt)" \
  "$(session sample one.txt)" "$(session sparse one.txt)" >/dev/null 2>&1
awk -v passes="$session_passes" -v bytes="$sparse_bytes" -v kib="$sparse_kib" \
  -v small="$(median "$work/pass.csv" 1)" -v large="$(median "$work/pass.csv" 2)" \
  -v small_one="$(median "$work/pass.csv" 3)" -v large_one="$(median "$work/pass.csv" 4)" 'BEGIN {
  small_pass = (small - small_one) / (passes - 1)
  large_pass = (large - large_one) / (passes - 1)
  ratio = large_pass / small_pass
  printf "(c) Time per pass: sessions of %d passes less one pass, median of 20 runs each\n", passes
  printf "    195,552-byte sample   %8.2f us per pass\n", small_pass * 1e6
  printf "    64 GiB sparse file    %8.2f us per pass   (%s bytes, %d KiB on disk)\n",
    large_pass * 1e6, bytes, kib
  printf "    ratio                 %8.2f      %s\n", ratio,
    (ratio > 0.8 && ratio < 1.25) ? "the same within noise" : "DIFFERENT" }'

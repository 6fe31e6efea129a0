#!/usr/bin/env bash
# DOCKWARD's benchmark, one command: bash bench/run.sh
#
# Builds the release preset, writes a sample data file into a scratch directory and prints
# seven figures, each as a ratio of things measured in this same run:
#   (a) system calls of a scripted session, counted with strace, against the least the work
#       needs: one positioned read per field the record load reads, one positioned write and
#       one flush to the medium per field an edit writes, one write of the screen and prompt
#       per pass, one read per byte of the typed answers, whatever ends their lines;
#   (b) the time from start to the first prompt and out again against a minimal C program
#       that opens the same file, reads a record and prints one line (bench/startup_floor.c);
#       goal: at most 1.2. A minimal C++ program (bench/baseline.cpp) is shown beside it;
#   (c) the time per pass against a C program that makes exactly the same system calls and
#       nothing else (bench/pass_floor.c); goal: at most 1.1;
#   (d) the time per pass on a 64 GiB sparse data file against the 195,552-byte sample; the
#       same within noise, since no cost may grow with the file;
#   (e) dockward-ports apply of 400 lines, one edit in each port, against a C program that
#       makes the same calls on the data file (bench/apply_floor.c), goal: at most 2; and
#       against a shell loop of 400 runs of dockward making the same edits, goal: at least 20
#       times faster;
#   (f) dockward-ports show all --json against a C program that reads the 400 records and
#       prints the same lines with printf (bench/show_floor.c); goal: at most 2;
#   (g) the largest resident size of an apply of 100,000 lines against that of show 5; goal:
#       at most 4.
# The times are medians of runs that take turns, so that a change in the machine's load falls
# on every program alike. Nothing outside the scratch directory is read or written, apart from
# the build.
set -euo pipefail
cd "$(dirname "$0")/.."

readonly port=5
readonly display_passes=40
readonly edit_passes=20
readonly session_passes=4000
readonly startup_runs=501
readonly session_runs=31
readonly sparse_size=64G
readonly ports=400
readonly loop_runs=11
readonly long_apply_lines=100000

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target dockward dockward-ports make_sample_data \
  bench_baseline bench_startup_floor bench_pass_floor bench_apply_floor bench_show_floor \
  bench_time_runs bench_peak_memory >/dev/null
bin=$PWD/build/release
dockward=$bin/dockward
ports_program=$bin/dockward-ports

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/sample" "$work/sparse"
"$bin/tools/make_sample_data" "$work/sample/cxdata.dat"

# The median wall time in seconds of each command, one line each: commands of a directory, an
# input file and a program with its arguments, separated by ";", run in turns (time_runs.c).
median_times() { # runs command [";" command...]
  "$bin/bench/bench_time_runs" "$@"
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
# standard input and write on standard output, and any other call on standard input (a move of
# its position, a positioned read).
count_calls() {
  awk '
    /openat\(.*"cxdata\.dat"/ { sub(/.*= /, ""); fd = $0 }
    fd != "" && index($0, "pread64(" fd ",")  { pread++ }
    fd != "" && index($0, "pwrite64(" fd ",") { pwrite++ }
    fd != "" && index($0, "fdatasync(" fd ")") { flush++ }
    index($0, " read(0,")  { reads++ }
    index($0, " write(1,") { writes++ }
    index($0, " lseek(0,") || index($0, " pread64(0,") { other++ }
    END { printf "%d %d %d %d %d %d\n", pread, pwrite, flush, reads, writes, other }' "$1"
}

trace_session() { # script-file
  (cd "$work/sample" &&
    strace -f -qq -e trace=openat,pread64,pwrite64,fdatasync,read,write,lseek \
      -o "$work/trace.txt" "$dockward" "$port" <"$1" >/dev/null)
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
read -r pread pwrite flush reads writes other < <(trace_session "$work/display.txt")
display_bytes=$(wc -c <"$work/display.txt")

# The same passes from a script written on DOS or Windows: each line ends in CR LF.
sed 's/$/\r/' "$work/display.txt" >"$work/display-crlf.txt"
read -r crlf_pread _ _ crlf_reads crlf_writes crlf_other < <(trace_session "$work/display-crlf.txt")
crlf_bytes=$(wc -c <"$work/display-crlf.txt")

# Passes with an edit: E and an amount on hand that is accepted and written.
for ((i = 1; i < edit_passes; i++)); do printf 'e\n%d\n' $((500 + i)); done >"$work/edit.txt"
printf 'q\n' >>"$work/edit.txt"
read -r edit_pread edit_pwrite edit_flush edit_reads edit_writes _ < <(trace_session "$work/edit.txt")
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
row "other calls on standard input" "$other" 0
echo "  the same $display_passes passes with CR LF line ends:"
row "pread64 on the data file" "$crlf_pread" $((display_passes * load_reads))
row "read of typed input, one per byte" "$crlf_reads" "$crlf_bytes"
row "write: screen and prompt, +1 at the end" "$crlf_writes" $((display_passes + 1))
# The line feed after a carriage return is read as any byte is, without a look ahead.
row "other calls on standard input" "$crlf_other" 0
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

# Answered with Q, DOCKWARD shows the record and the prompt and ends: the run is its start-up,
# its first screen and its way out. Check that it gets there.
printf 'q\n' >"$work/quit.txt"
status=0
(cd "$work/sample" && "$dockward" "$port" <"$work/quit.txt" >"$work/first.txt") || status=$?
if [ "$status" -ne 0 ] || ! grep -q "Q to Quit" "$work/first.txt"; then
  echo "dockward $port did not show its first prompt and quit (exit status $status)" >&2
  exit 1
fi

mapfile -t start < <(median_times "$startup_runs" \
  "$work/sample" "$work/quit.txt" "$dockward" "$port" ";" \
  "$work/sample" "$work/quit.txt" "$bin/bench/bench_startup_floor" ";" \
  "$work/sample" "$work/quit.txt" "$bin/bench/bench_baseline")
awk -v d="${start[0]}" -v c="${start[1]}" -v b="${start[2]}" -v runs="$startup_runs" \
  -v port="$port" 'BEGIN {
  ratio = d / c
  printf "(b) Start to the first prompt and out, from fork to exit, median of %d runs each\n", runs
  printf "    dockward %d      %8.1f us   (answered with Q)\n", port, d * 1e6
  printf "    C program       %8.1f us   (bench/startup_floor.c: open, read 126 bytes, one line)\n",
    c * 1e6
  printf "    ratio           %8.2f      %s\n", ratio, ratio <= 1.2 ? "within 1.2" : "ABOVE 1.2"
  printf "    C++ program     %8.1f us   (bench/baseline.cpp, the same with iostreams): ratio %.2f\n\n",
    b * 1e6, d / b }'

# ---- (c) Time per pass against the floor ----------------------------------------------------

# The floor program is given what a pass of DOCKWARD reads and writes, taken from a trace of a
# session of three passes: the fields of the first record load, and the screen of the second
# pass, which is every later pass's screen.
printf '\n\nq\n' >"$work/three.txt"
(cd "$work/sample" &&
  strace -qq -s 0 -o "$work/three.trace" "$dockward" "$port" <"$work/three.txt" >"$work/three.out")
fields=$(awk '
  /^openat\(.*"cxdata\.dat"/ { fd = $NF; next }
  fd != "" && index($0, "pread64(" fd ",") {
    sub(/^[^,]*, ""\.\.\., /, ""); sub(/\).*/, ""); split($0, part, ", ")
    printf "%s@%s ", part[1], part[2]
  }
  fd != "" && /^write\(1,/ { exit }' "$work/three.trace")
read -r first_write second_write < <(awk '/^write\(1,/ && ++writes <= 2 {
  sub(/.*, /, ""); sub(/\).*/, ""); printf "%s ", $0 } END { print "" }' "$work/three.trace")
dd if="$work/three.out" of="$work/screen.bin" bs=1 skip="$first_write" count="$second_write" \
  status=none
read -ra field_args <<<"$fields"
floor=("$bin/bench/bench_pass_floor" "$work/screen.bin" "${field_args[@]}")

# Both make the same calls: everything after the first pass, with the data file's descriptor
# named alike.
calls_after_first_pass() { # trace
  awk '
    /^openat\(.*"cxdata\.dat"/ { fd = $NF; next }
    fd == "" { next }
    !started { started = /^read\(0,/; next }
    { gsub("\\(" fd ",", "(F,"); gsub(/ +=/, " ="); print }' "$1"
}
same_calls_as_floor() { # script-file
  (cd "$work/sample" && strace -qq -s 0 -o "$work/session.trace" "$dockward" "$port" <"$1" \
    >/dev/null)
  (cd "$work/sample" && strace -qq -s 0 -o "$work/floor.trace" "${floor[@]}" <"$1" >/dev/null)
  if ! cmp -s <(calls_after_first_pass "$work/session.trace") \
    <(calls_after_first_pass "$work/floor.trace"); then
    echo "the floor program does not make the system calls of a pass of dockward ($1):" >&2
    diff <(calls_after_first_pass "$work/session.trace") \
      <(calls_after_first_pass "$work/floor.trace") >&2 || true
    exit 1
  fi
}
same_calls_as_floor "$work/three.txt"
# A line that ends in CR LF costs dockward what it costs the floor program: a read per byte.
printf '\r\n\r\nq\r\n' >"$work/three-crlf.txt"
same_calls_as_floor "$work/three-crlf.txt"

# Empty answers run nothing, so each line is one pass; one pass alone gives the fixed costs.
for ((i = 1; i < session_passes; i++)); do printf '\n'; done >"$work/session.txt"
printf 'q\n' >>"$work/session.txt"

mapfile -t pass < <(median_times "$session_runs" \
  "$work/sample" "$work/session.txt" "$dockward" "$port" ";" \
  "$work/sample" "$work/quit.txt" "$dockward" "$port" ";" \
  "$work/sample" "$work/session.txt" "${floor[@]}" ";" \
  "$work/sample" "$work/quit.txt" "${floor[@]}")
awk -v passes="$session_passes" -v d="${pass[0]}" -v d1="${pass[1]}" -v f="${pass[2]}" \
  -v f1="${pass[3]}" -v calls="${#field_args[@]}" -v runs="$session_runs" '
  BEGIN {
  dockward = (d - d1) / (passes - 1)
  floor = (f - f1) / (passes - 1)
  ratio = dockward / floor
  printf "(c) Time per pass: sessions of %d passes less one pass, median of %d runs each\n",
    passes, runs
  printf "    dockward %8.2f us per pass\n", dockward * 1e6
  printf "    floor    %8.2f us per pass   (bench/pass_floor.c: the same %d pread64, one write,\n",
    floor * 1e6, calls
  printf "                                  one read per byte; strace shows the same calls)\n"
  printf "    ratio    %8.2f      %s\n\n", ratio, ratio <= 1.1 ? "within 1.1" : "ABOVE 1.1" }'

# ---- (d) Time per pass with a 64 GiB sparse file --------------------------------------------

measure_sparse_file() {
  # A sparse file takes no room for its hole, but check anyway that the copy of the sample fits
  # and that the file system really keeps the hole off the disk.
  free_kib=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
  if [ "$free_kib" -lt 1024 ]; then
    echo "(d) skipped: less than 1 MiB free in $work"
    return
  fi
  cp "$work/sample/cxdata.dat" "$work/sparse/cxdata.dat"
  if ! truncate -s "$sparse_size" "$work/sparse/cxdata.dat" 2>/dev/null ||
    [ "$(du -k "$work/sparse/cxdata.dat" | cut -f1)" -gt 1024 ]; then
    rm -f "$work/sparse/cxdata.dat"
    echo "(d) skipped: the file system in $work can't hold a sparse file of $sparse_size"
    return
  fi
  sparse_bytes=$(stat -c %s "$work/sparse/cxdata.dat")
  sparse_kib=$(du -k "$work/sparse/cxdata.dat" | cut -f1)

  mapfile -t sparse < <(median_times "$session_runs" \
    "$work/sample" "$work/session.txt" "$dockward" "$port" ";" \
    "$work/sparse" "$work/session.txt" "$dockward" "$port" ";" \
    "$work/sample" "$work/quit.txt" "$dockward" "$port" ";" \
    "$work/sparse" "$work/quit.txt" "$dockward" "$port")
  awk -v passes="$session_passes" -v bytes="$sparse_bytes" -v kib="$sparse_kib" \
    -v small="${sparse[0]}" -v large="${sparse[1]}" -v small_one="${sparse[2]}" \
    -v large_one="${sparse[3]}" -v runs="$session_runs" 'BEGIN {
    small_pass = (small - small_one) / (passes - 1)
    large_pass = (large - large_one) / (passes - 1)
    ratio = large_pass / small_pass
    printf "(d) Time per pass on a sparse file, median of %d runs each\n", runs
    printf "    195,552-byte sample   %8.2f us per pass\n", small_pass * 1e6
    printf "    64 GiB sparse file    %8.2f us per pass   (%s bytes, %d KiB on disk)\n",
      large_pass * 1e6, bytes, kib
    printf "    ratio                 %8.2f      %s\n", ratio,
      (ratio > 0.8 && ratio < 1.25) ? "the same within noise" : "DIFFERENT" }'
  echo
}
measure_sparse_file

# ---- (e) apply of one edit in each of the 400 ports -----------------------------------------

# One edit per port, the last robber, to one of two users in turn: every run then has 400
# fields to write, since each undoes the run before it. The same edits as 400 runs of dockward
# go through a shell loop.
for robber in 42 43; do
  for ((p = 1; p <= ports; p++)); do
    printf '{"port":%d,"last_robber":%d}\n' "$p" "$robber"
  done >"$work/robber$robber.jsonl"
  printf 'd\n%d\nq\n' "$robber" >"$work/robber$robber.txt"
done
cat >"$work/loop.sh" <<LOOP
# The edit of one line of an apply input, in each port, as a run of dockward each.
for ((port = 1; port <= $ports; port++)); do "\$1" "\$port" <"\$2" >/dev/null; done
LOOP
apply_to_sample() { # input
  (cd "$work/sample" && "$ports_program" apply "$1")
}
apply_to_sample "$work/robber43.jsonl"

# The floor is given the calls of a traced apply on the data file and its journal, with the
# bytes it wrote, and makes them again; strace then shows the same calls for both.
trace_data_file_calls() { # trace-output program [argument...]
  local output=$1
  shift
  (cd "$work/sample" &&
    strace -qq -xx -s 65536 -e trace=openat,pread64,pwrite64,fdatasync,fsync,fcntl,unlink \
      -o "$output" "$@" <"$work/robber42.jsonl" >/dev/null)
}
# The calls as the floor's input: "r SIZE OFFSET", "w OFFSET HEX", "f" on the data file, "l"
# and "u" its lock, "j HEX" the journal written and flushed, "d" the directory flushed, "x" the
# journal removed. With every byte in hex, the files' names are too.
data_file_calls() { # trace
  awk '
    BEGIN {
      name = "\"\\x63\\x78\\x64\\x61\\x74\\x61\\x2e\\x64\\x61\\x74\""
      journal = "\"\\x63\\x78\\x64\\x61\\x74\\x61\\x2e\\x64\\x61\\x74\\x2d\\x6a\\x6f\\x75\\x72\\x6e\\x61\\x6c\""
      directory = "\"\\x2e\""
    }
    /^openat\(/ && index($0, name ",") { fd = $NF; next }
    /^openat\(/ && index($0, journal ",") { journal_fd = $NF; next }
    /^openat\(/ && index($0, directory ",") { directory_fd = $NF; next }
    /^unlink\(/ && index($0, journal ")") { print "x"; next }
    fd == "" { next }
    index($0, "pread64(" fd ", ") == 1 {
      n = split($0, part, ", "); sub(/\).*/, "", part[n]); print "r", part[n - 1], part[n]
    }
    index($0, "pwrite64(" fd ", ") == 1 {
      n = split($0, part, ", "); sub(/\).*/, "", part[n]); hex = part[2]
      gsub(/^"|"$|\\x/, "", hex); print "w", part[n], hex
    }
    index($0, "fdatasync(" fd ")") == 1 { print "f" }
    index($0, "fcntl(" fd ", F_OFD_SETLK, {l_type=F_WRLCK") == 1 { print "l" }
    index($0, "fcntl(" fd ", F_OFD_SETLK, {l_type=F_UNLCK") == 1 { print "u" }
    journal_fd != "" && index($0, "pwrite64(" journal_fd ", ") == 1 {
      split($0, part, ", "); hex = part[2]; gsub(/^"|"$|\\x/, "", hex); print "j", hex
      journal_fd = ""
    }
    directory_fd != "" && index($0, "fsync(" directory_fd ")") == 1 { print "d"; directory_fd = "" }' "$1"
}
trace_data_file_calls "$work/apply.trace" "$ports_program" apply
data_file_calls "$work/apply.trace" >"$work/apply.calls"
apply_to_sample "$work/robber43.jsonl"
apply_floor=("$bin/bench/bench_apply_floor" "$work/apply.calls")
trace_data_file_calls "$work/floor.trace" "${apply_floor[@]}"
if ! cmp -s "$work/apply.calls" <(data_file_calls "$work/floor.trace"); then
  echo "the floor program does not make the data file calls of dockward-ports apply:" >&2
  diff "$work/apply.calls" <(data_file_calls "$work/floor.trace") >&2 || true
  exit 1
fi
read -r apply_reads apply_writes apply_flushes < <(awk '
  { count[$1]++ } END { printf "%d %d %d\n", count["r"], count["w"], count["f"] }' \
  "$work/apply.calls")
if [ "$(grep -c '^[jdx]$\|^j ' "$work/apply.calls")" -ne 4 ]; then
  echo "dockward-ports apply did not write, flush and remove its journal once each:" >&2
  grep '^[ludx]$\|^j ' "$work/apply.calls" | cut -c1-40 >&2
  exit 1
fi

# The loop makes the edits it stands for.
(cd "$work/sample" && /bin/bash "$work/loop.sh" "$dockward" "$work/robber42.txt")
if [ "$(cd "$work/sample" && "$ports_program" show all --json | grep -c '"last_robber":42,')" \
  -ne "$ports" ]; then
  echo "the shell loop of dockward did not set the robber of every port" >&2
  exit 1
fi
apply_to_sample "$work/robber43.jsonl"

# In turns: apply writes robber 42 and the floor the same bytes, apply robber 43, the shell
# loop 42 and then 43, so that every apply finds all 400 fields to change.
mapfile -t apply_times < <(median_times "$loop_runs" \
  "$work/sample" "$work/robber42.jsonl" "$ports_program" apply ";" \
  "$work/sample" "$work/robber42.jsonl" "${apply_floor[@]}" ";" \
  "$work/sample" "$work/robber43.jsonl" "$ports_program" apply ";" \
  "$work/sample" /dev/null /bin/bash "$work/loop.sh" "$dockward" "$work/robber42.txt" ";" \
  "$work/sample" /dev/null /bin/bash "$work/loop.sh" "$dockward" "$work/robber43.txt")
awk -v apply="${apply_times[0]}" -v floor="${apply_times[1]}" -v again="${apply_times[2]}" \
  -v loop="${apply_times[3]}" -v loop_again="${apply_times[4]}" -v runs="$loop_runs" \
  -v reads="$apply_reads" -v writes="$apply_writes" -v flushes="$apply_flushes" 'BEGIN {
  apply = (apply + again) / 2
  loop = (loop + loop_again) / 2
  printf "(e) apply of 400 lines, one last robber each, median of %d runs each\n", runs
  printf "    dockward-ports apply %8.2f ms   (%d pread64, %d pwrite64, %d fdatasync; the lock,\n",
    apply * 1e3, reads, writes, flushes
  printf "                                     the journal written, flushed and removed)\n"
  printf "    C program            %8.2f ms   (bench/apply_floor.c: the same calls on the file)\n",
    floor * 1e3
  printf "    ratio                %8.2f      %s\n", apply / floor,
    (apply / floor <= 2 ? "within 2" : "ABOVE 2")
  printf "    400 runs of dockward %8.2f ms   (a shell loop, one edit a run)\n", loop * 1e3
  printf "    apply is faster by   %8.1f      %s\n\n", loop / apply,
    (loop / apply >= 20 ? "at least 20" : "LESS than 20") }'

# ---- (f) show all --json ------------------------------------------------------------------

(cd "$work/sample" && "$ports_program" show all --json >"$work/show.jsonl")
(cd "$work/sample" && "$bin/bench/bench_show_floor" >"$work/show_floor.jsonl")
if ! cmp -s "$work/show.jsonl" "$work/show_floor.jsonl"; then
  echo "the floor program does not print the lines of dockward-ports show all --json:" >&2
  diff "$work/show.jsonl" "$work/show_floor.jsonl" | head -n 6 >&2 || true
  exit 1
fi
mapfile -t show_times < <(median_times "$session_runs" \
  "$work/sample" /dev/null "$ports_program" show all --json ";" \
  "$work/sample" /dev/null "$bin/bench/bench_show_floor")
awk -v show="${show_times[0]}" -v floor="${show_times[1]}" -v runs="$session_runs" 'BEGIN {
  printf "(f) show all --json, 400 lines, median of %d runs each\n", runs
  printf "    dockward-ports       %8.2f ms\n", show * 1e3
  printf "    C program            %8.2f ms   (bench/show_floor.c: one read a record, printf)\n",
    floor * 1e3
  printf "    ratio                %8.2f      %s\n\n", show / floor,
    (show / floor <= 2 ? "within 2" : "ABOVE 2") }'

# ---- (g) Memory of a long apply -----------------------------------------------------------

# 100,000 lines, 250 for each port, each line's robber another one of users 2 to 150.
awk -v lines="$long_apply_lines" -v ports="$ports" 'BEGIN {
  for (i = 0; i < lines; i++)
    printf "{\"port\":%d,\"last_robber\":%d}\n", i % ports + 1, 2 + int(i / ports) % 149 }' \
  >"$work/long.jsonl"
long_kib=$("$bin/bench/bench_peak_memory" "$work/sample" "$work/long.jsonl" "$ports_program" \
  apply)
show_kib=$("$bin/bench/bench_peak_memory" "$work/sample" /dev/null "$ports_program" show "$port")
awk -v long="$long_kib" -v show="$show_kib" -v lines="$long_apply_lines" -v port="$port" 'BEGIN {
  printf "(g) Largest resident size\n"
  printf "    apply of %d lines %8d KiB\n", lines, long
  printf "    show %d               %8d KiB\n", port, show
  printf "    ratio                %8.2f      %s\n", long / show,
    (long / show <= 4 ? "within 4" : "ABOVE 4") }'

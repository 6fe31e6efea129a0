#!/usr/bin/env bash
# Sources the bash completions of both programs with Debian's bash-completion and completes a
# table of command lines, as bash does at a Tab: COMP_WORDS, COMP_CWORD, COMP_LINE and
# COMP_POINT set, the function that `complete -p` names called with the command, the word and
# the word before it.
#
#   bash_completion_test.sh COMPLETION-DIRECTORY DOCKWARD-PORTS
#
# The field names that set completes are those that the built dockward-ports writes: the keys
# of its JSON but the two it can't change. Exits 77 (skipped) where bash-completion is not
# installed.
set -uo pipefail

completions=$1
ports_program=$2
bash_completion=/usr/share/bash-completion/bash_completion
if [[ ! -r $bash_completion ]]; then
  echo "no $bash_completion: skipped"
  exit 77
fi
# shellcheck source=/dev/null
source "$bash_completion"
# shellcheck source=/dev/null
source "$completions/dockward"
# shellcheck source=/dev/null
source "$completions/dockward-ports"

# Outside a Tab, bash refuses compopt; what matters is whether nospace was asked for.
nospace=0
compopt() {
  [[ $* == *"-o nospace"* ]] && nospace=1
  return 0
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/files"
cd "$work/files" || exit 1
touch edits.jsonl edits.txt report.csv
mkdir scripts

failures=0

# Completes LINE, the cursor at its end, and compares the sorted replies with EXPECTED (words
# separated by blanks); a trailing "+nospace" in EXPECTED asks that no blank is added.
expect() { # line expected
  local line=$1 expected=$2 want_nospace=0
  if [[ $expected == *+nospace ]]; then
    want_nospace=1
    expected=${expected%+nospace}
    expected=${expected% }
  fi
  COMP_LINE=$line
  COMP_POINT=${#line}
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  nospace=0
  local spec
  spec=$(complete -p "${COMP_WORDS[0]}") || {
    echo "FAIL: no completion for ${COMP_WORDS[0]}"
    failures=$((failures + 1))
    return
  }
  spec=${spec#*-F }
  spec=${spec%% *}
  "$spec" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | LC_ALL=C sort | tr '\n' ' ')
  got=${got% }
  if [[ $got != "$expected" || $nospace != "$want_nospace" ]]; then
    echo "FAIL: '$line'"
    echo "  expected [$expected] nospace=$want_nospace"
    echo "  got      [$got] nospace=$nospace"
    failures=$((failures + 1))
  fi
}

# dockward takes one port number: nothing to complete, and never a file name.
expect "dockward " ""
expect "dockward e" ""

mkdir "$work/data"
: >"$work/data/cxdata.dat"
# The subcommands are those that the built dockward-ports lists in its help.
subcommands=$("$ports_program" --help | sed -n '/^Subcommands:/,/^$/s/^  \([a-z]*\) .*/\1/p' |
  LC_ALL=C sort | tr '\n' ' ')
expect "dockward-ports " "${subcommands% }"
expect "dockward-ports s" "set show"
expect "dockward-ports -" "--help --version -C"
# A directory after -C, and the subcommand after it.
expect "dockward-ports -C " "scripts"
expect "dockward-ports -C scripts " "${subcommands% }"
expect "dockward-ports -C scripts show --" "-- --help --json"
expect "dockward-ports -C scripts apply ed" "edits.jsonl edits.txt"
expect "dockward-ports show " "all"
expect "dockward-ports show --" "-- --help --json"
expect "dockward-ports show 1-3 " ""
expect "dockward-ports show --json a" "all"
expect "dockward-ports check " "all"
expect "dockward-ports check -" "-- --help --json"
expect "dockward-ports set -" "-- --dry-run --help --undo --verbose -v"
# The port has nothing to complete; after it, every writable field.
expect "dockward-ports set " ""
fields=$(cd "$work/data" && "$ports_program" show 1 --json | grep -o '"[a-z_]*":' | tr -d '":' |
  grep -vx -e port -e last_robber_name | sed 's/$/=/' | LC_ALL=C sort | tr '\n' ' ')
expect "dockward-ports set 5 " "$fields+nospace"
expect "dockward-ports set 5 fuel_ore_p" "fuel_ore_price_change= fuel_ore_production= +nospace"
expect "dockward-ports set --dry-run 17 name=Ireth organics_o" "organics_on_hand= +nospace"
expect "dockward-ports set 17 -v last_r" "last_robber= +nospace"
expect "dockward-ports set 17 class=" ""
expect "dockward-ports set 17 class=4 -- last_s" "last_ship= +nospace"
expect "dockward-ports apply " "- edits.jsonl edits.txt report.csv scripts"
expect "dockward-ports apply ed" "edits.jsonl edits.txt"
expect "dockward-ports apply -" "- -- --dry-run --help --undo --verbose -v"
# The undo file is a file name, and no operand.
expect "dockward-ports apply --undo " "edits.jsonl edits.txt report.csv scripts"
expect "dockward-ports apply --undo u.jsonl " "- edits.jsonl edits.txt report.csv scripts"
expect "dockward-ports set 5 --undo u.jsonl fuel_ore_p" "fuel_ore_price_change= fuel_ore_production= +nospace"
expect "dockward-ports diff " "edits.jsonl edits.txt report.csv scripts"
expect "dockward-ports diff backup.dat " "all"
expect "dockward-ports diff backup.dat all " ""
expect "dockward-ports diff -" "-- --help --reverse"
expect "dockward-ports apply -- -" "-"
expect "dockward-ports apply -v edits.jsonl " ""

if ((failures)); then
  echo "$failures completion(s) wrong"
  exit 1
fi
echo "all completions as expected"

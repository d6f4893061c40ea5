#!/usr/bin/env bash
# The shell completions where the package puts them, run by bash (with
# bash-completion), zsh and fish on a table of command lines: each line's
# candidates, the same in every shell. Takes the folder the build wrote them
# to and the program.
set -euo pipefail
completions=$(realpath "$1")
app=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
share=$work/share
install -D -m 644 "$completions/quorvella" "$share/bash-completion/completions/quorvella"
install -D -m 644 "$completions/_quorvella" "$share/zsh/vendor-completions/_quorvella"
install -D -m 644 "$completions/quorvella.fish" "$share/fish/vendor_completions.d/quorvella.fish"
mkdir "$work/bin" "$work/home" "$work/files" "$work/files/wdir"
ln -s "$app" "$work/bin/quorvella"
touch "$work/files/words.txt" "$work/files/wordy.txt" "$work/files/other.txt"
cd "$work/files"
# Each shell finds the program on PATH and its completion by the XDG data
# folders, as it finds the installed ones under /usr/share; no user files.
export PATH=$work/bin:$PATH HOME=$work/home XDG_CONFIG_HOME=$work/home XDG_DATA_HOME=$work/home \
  XDG_DATA_DIRS=$share LC_ALL=C.UTF-8

# bash: the function bash-completion loads for the program, on the words
# readline makes of the line ("--common=w" is --common, =, w).
bash_candidates() {
  bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion
    read -r -a COMP_WORDS <<<"$1"
    [[ $1 == *" " ]] && COMP_WORDS+=("")
    last=${COMP_WORDS[-1]}
    if [[ $last == -*=* ]]; then
      unset "COMP_WORDS[-1]"
      COMP_WORDS+=("${last%%=*}" "=" "${last#*=}")
    fi
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$1 COMP_POINT=${#1}
    __load_completion quorvella || { echo "no completion found for quorvella"; exit 1; }
    function=$(complete -p quorvella | sed -E "s/.*-F ([^ ]+).*/\1/")
    "$function" quorvella "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf "%s\n" "${COMPREPLY[@]}"' bash "$1"
}

# zsh: its line editor in a terminal of its own, each line typed and Tab
# pressed; every match the completion adds is noted, a file for each line.
# One session for all lines: zsh takes seconds to start on a busy machine.
zsh_complete_all() {
  timeout 120 zsh -f -c '
    zmodload zsh/zpty
    zpty shell zsh -f -i
    zpty -w shell "PS1=\"> \"; fpath=($1 \$fpath); autoload -U compinit; compinit -u -D"
    zpty -w shell "compadd () {
      local -a matches
      builtin compadd -A matches \"\$@\"; print -rl -- \$matches >> \$noted
      builtin compadd \"\$@\"
    }"
    zpty -w shell "noted_done () { print -rn -- COMP\"\"LETED > /dev/tty }"
    zpty -w shell "print RE\"\"ADY"
    zpty -r shell reply "*READY*"
    shift
    # Nothing more is typed until the completion has ended: with keys
    # waiting, zsh may cut a completion short.
    for ((i = 1; i <= $#; i++)); do
      zpty -w shell "noted=$work/zsh-noted.$i; : > \$noted; comppostfuncs=(noted_done)"
      zpty -w -n shell "${@[i]}"$'\''\t'\''
      zpty -r shell reply "*COMPLETED*"
      zpty -w shell $'\''\C-u'\''"print DO\"\"NE$i"
      zpty -r shell reply "*DONE$i*"
    done
    zpty -d shell' zsh "$share/zsh/vendor-completions" "$@" >/dev/null
}
zsh_candidates() { cat "$work/zsh-noted.$(( $2 + 1 ))"; }

# fish: its own completion of the line, the candidates before their descriptions.
fish_candidates() {
  fish -c 'complete -C $argv[1]' "$1" | cut -f 1
}

# The candidates as a sorted line: a folder's slash and a "--common=" before
# the value left out, as shells differ in those.
normalized() {
  sed -E '/^$/d; s|/$||; s|^--[a-z-]+=||' | sort -u | tr '\n' ' ' | sed 's/ $//'
}

all_options='--best --common --find --groups --help --limit --max-words --min-length --null --phrases --version --with --within --without -0 -h -v'
files='other.txt wdir words.txt wordy.txt'
# (line, candidates)
cases=(
  "quorvella --wi" "--with --within --without"
  "quorvella --m" "--max-words --min-length"
  "quorvella -" "$all_options"
  "quorvella -0" "-0"
  "quorvella --common " "$files"
  "quorvella --common w" "wdir words.txt wordy.txt"
  "quorvella --phrases ab --best --common=w" "wdir words.txt wordy.txt"
  "quorvella --find x w" "wdir words.txt wordy.txt"
  "quorvella --groups -0 w" "wdir words.txt wordy.txt"
  "quorvella --within ab --best w" "wdir words.txt wordy.txt"
  "quorvella w" "wdir words.txt wordy.txt"
  "quorvella -- -" ""
  "quorvella -platform " ""
  "quorvella -style " ""
)
# After an option that takes a value other than a file, nothing.
for option in --find --within --phrases --min-length --max-words --with --without --limit; do
  cases+=("quorvella $option " "" "quorvella --groups $option w" "")
done

lines=()
for ((i = 0; i < ${#cases[@]}; i += 2)); do lines+=("${cases[i]}"); done
work=$work zsh_complete_all "${lines[@]}"

fail=0
for shell in bash zsh fish; do
  for ((i = 0; i < ${#cases[@]}; i += 2)); do
    line=${cases[i]} want=${cases[i + 1]}
    got=$("${shell}_candidates" "$line" $((i / 2)) | normalized)
    if [[ $got == "$want" ]]; then
      echo "ok: $shell: '$line' -> $got"
    else
      echo "FAILED: $shell: '$line' gives '$got', not '$want'"
      fail=1
    fi
  done
done
exit $fail

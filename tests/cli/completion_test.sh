#!/bin/bash
# The bash completion of rowsmith-cli offers the options, their values and
# file names: completion_test.sh COMPLETION_SCRIPT
set -u
# shellcheck source=/dev/null
source "$1" || exit 1
export LC_ALL=C
failed=0

# The words offered for the command line "rowsmith-cli WORD...", the last one
# being completed, sorted and joined by spaces.
offered() {
    COMP_WORDS=(rowsmith-cli "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    _rowsmith_cli
    if [ ${#COMPREPLY[@]} -gt 0 ]; then
        printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
    fi
}

check() {
    local expected=$1
    shift
    local got
    got=$(offered "$@")
    if [ "$got" != "$expected" ]; then
        echo "FAIL: rowsmith-cli $* -> '$got', expected '$expected'"
        failed=1
    fi
}

folder=$(mktemp -d) || exit 1
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
touch -- job.txt input.txt -dash.txt

check "--format" --fo
check "--count" --cou
check "-v" -v
check "upper-alpha upper-hex upper-roman" --format u
check "upper-alpha upper-hex upper-roman" --serial --format = u
check "euc-jp" --encoding e
check "auto" --encoding a
check "crlf keep lf" --eol ""
check "katakana" --kana k
check "none" --pad n
check "alpha,digit" --half alpha,d
check "all alpha" --full a
# The values of the user's own: nothing is offered.
check "" --head ""
check "" --width ""
check "" --numbered-before ""
check "" --replace abc ""
# Files, and job files after "@".
check "input.txt" inp
check "input.txt" -o inp
check "@job.txt" @j
check "-dash.txt" -- -d
check "job.txt" --replace a b j

exit $failed

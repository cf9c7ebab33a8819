#!/bin/bash
# scripts/rowsmith-split converts a file cut into at least 8 pieces, over 2 job
# slots of the local machine (--sshlogin :), into the bytes of one run, for a
# table of option sets: split_test.sh ROWSMITH_CLI SPLIT_SCRIPT.
# Skipped (77) without GNU parallel.
set -u
cli=$1
split=$2
command -v parallel >/dev/null 2>&1 || { echo "SKIPPED: GNU parallel is not installed"; exit 77; }
command -v iconv >/dev/null 2>&1 || { echo "SKIPPED: iconv is not installed"; exit 77; }
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
failed=0

# 3000 lines of Japanese text, some numbered already, some empty.
awk 'BEGIN { for (i = 0; i < 3000; i++) {
    k = i % 6
    if (k == 0) print "第" i "条 本文ａｂｃ"
    else if (k == 1) print i ". list item"
    else if (k == 2) print ""
    else if (k == 3) print "ソ表示 Mixed Case"
    else if (k == 4) print "TODO ｶﾀｶﾅ half"
    else print "ひらがな「かぎ」"
} }' > "$work/utf8-lf.txt"
sed 's/$/\r/' "$work/utf8-lf.txt" > "$work/utf8-crlf.txt"
iconv -f UTF-8 -t EUC-JP "$work/utf8-crlf.txt" > "$work/eucjp-crlf.txt"
iconv -f UTF-8 -t EUC-JP "$work/utf8-lf.txt" > "$work/eucjp-lf.txt"
iconv -f UTF-8 -t CP932 "$work/utf8-lf.txt" > "$work/cp932-lf.txt"
{ printf '\xEF\xBB\xBF'; cat "$work/utf8-crlf.txt"; printf 'no break at the end'; } > "$work/utf8-bom.txt"
{ printf '\xFF\xFE'; iconv -f UTF-8 -t UTF-16LE "$work/utf8-crlf.txt"; } > "$work/utf16.txt"
printf '%s\n' '# a job file' --serial --start 1 --after '. ' > "$work/numbered.job"

block=4k
check() {
    local file=$1
    shift
    local pieces
    pieces=$(parallel --will-cite --pipepart -a "$work/$file" --block "$block" wc -l | wc -l)
    if [ "$file" != utf16.txt ] && [ "$pieces" -lt 8 ]; then
        echo "FAIL: $file is cut into $pieces pieces only"
        failed=1
    fi
    "$cli" "$@" "$work/$file" > "$work/one" 2> /dev/null
    local one=$?
    "$split" --cli "$cli" --jobs 2 --sshlogin : --block "$block" "$work/$file" "$@" \
        > "$work/split" 2> "$work/split.err"
    local status=$?
    if [ $status -ne $one ] || ! cmp -s "$work/one" "$work/split"; then
        echo "FAIL: $file $* (status $status, one run $one)"
        head -c 300 "$work/split.err"
        failed=1
    fi
}

check utf8-lf.txt --serial
check utf8-lf.txt --serial --format kanji --down --start 100000 --repeat 3 --step 2
check utf8-crlf.txt --serial --start 1 --after '. ' --renumber --eol keep
check utf8-lf.txt --match '条|TODO' --serial --format upper-roman --start 1 --head '【' --tail ' 】'
check utf8-lf.txt -v --match '^$' --serial --pad zero --width 5 --format fullwidth
check eucjp-crlf.txt --serial --format circled --start 1 --repeat 200 --full alpha,digit --eol keep
check eucjp-lf.txt --serial --format lower-hex --eol lf --kana katakana --half kana
check cp932-lf.txt --case upper --half all
check cp932-lf.txt @"$work/numbered.job" --renumber --eol lf
check utf8-bom.txt --serial --head '#' --eol keep
# Texts that a job file escapes, or keeps as they stand.
check utf8-lf.txt --serial --head '\\x' --after ' "q" ' --tail '\n'
check utf16.txt --serial --tail '!'
# A number that cannot be written: status 1 and nothing written, as one run.
check utf8-lf.txt --serial --format upper-alpha --start 2000 --down
# --lines counts the lines of each piece: refused.
"$split" --cli "$cli" "$work/utf8-lf.txt" --lines 1-5 --serial > "$work/split" 2> /dev/null
if [ $? -ne 2 ] || [ -s "$work/split" ]; then
    echo "FAIL: --lines was not refused"
    failed=1
fi

# Many files over the machines' slots (here two of this machine, --sshlogin
# 2/:; on others --transferfile {} --return {} --cleanup sends each file and
# fetches it back): the files as --in-place converts them in one run.
mkdir "$work/one-run" "$work/parallel"
for f in utf8-lf.txt eucjp-crlf.txt cp932-lf.txt utf8-bom.txt utf16.txt; do
    cp "$work/$f" "$work/one-run/$f"
    cp "$work/$f" "$work/parallel/$f"
done
"$cli" --in-place --serial --start 1 --case upper "$work"/one-run/*.txt
parallel --will-cite --sshlogin 2/: "$cli" --in-place --serial --start 1 --case upper {} \
    ::: "$work"/parallel/*.txt
for f in "$work"/one-run/*.txt; do
    if ! cmp -s "$f" "$work/parallel/$(basename "$f")"; then
        echo "FAIL: many files: $(basename "$f") differs from --in-place"
        failed=1
    fi
done
exit $failed

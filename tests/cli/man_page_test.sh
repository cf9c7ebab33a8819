#!/bin/sh
# The manual page renders without a warning and names every option of the
# help: man_page_test.sh PAGE [PROGRAM] (without PROGRAM, the warnings only).
# Skipped (77) without a renderer.
page=$1
program=$2
if command -v groff >/dev/null 2>&1; then
    warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1 >/dev/null)
    # Plain text: no bold or underline by overstriking, hyphens and minus
    # signs as typed.
    text=$(groff -man -Tutf8 -P-cbou "$page" 2>/dev/null |
        sed 's/\xe2\x88\x92/-/g; s/\xe2\x80\x90/-/g')
elif command -v man >/dev/null 2>&1; then
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    text=$(MANWIDTH=80 MAN_KEEP_FORMATTING="" man -l "$page" 2>/dev/null | col -b)
else
    echo "SKIPPED: neither groff nor man is installed to render the page"
    exit 77
fi
if [ -n "$warnings" ]; then
    echo "FAIL: warnings rendering $page:"
    echo "$warnings"
    exit 1
fi
failed=0
[ -n "$program" ] || exit 0
for section in NAME SYNOPSIS OPTIONS "JOB FILES" "EXIT STATUS"; do
    printf '%s\n' "$text" | grep -q "^$section" || { echo "FAIL: no section $section"; failed=1; }
done
# Every long option of the help is on the page, as it is typed.
for option in $("$program" --help | grep -oE '^ +(-[A-Za-z], )?--[a-z-]+' | grep -oE -- '--[a-z-]+'); do
    printf '%s\n' "$text" | grep -qe "$option" || { echo "FAIL: $option is not on the page"; failed=1; }
done
exit $failed

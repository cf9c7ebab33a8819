#!/usr/bin/env python3
"""The batch command's character kinds against a reference built on Python's
unicodedata, over the real Japanese files: the every-day clean-up (letters,
digits, symbols and spaces half-width, kana full-width) is what NFKC does to
the full-width forms of ASCII, the ideographic space and the half-width
katakana, but for a lone voiced or semi-voiced mark, which becomes the
spacing ゛ or ゜ rather than the combining one; the other way (everything
full-width, then hiragana) comes from the same table read backwards. A
line the Python codec cannot decode strictly is left out (the program keeps
its bytes; that is tested elsewhere).

Usage: char_kinds_reference.py ROWSMITH_CLI FIXTURE_DIR"""
import subprocess
import sys
import unicodedata
from pathlib import Path

# The encodings the fixtures are in, as Python names them; EUC-JP's row 1
# wave dash and minus sign are its full-width ～ and －.
CODECS = {"cp932": "cp932", "cp932-copy": "cp932", "euc-jp": "euc_jp", "utf-8": "utf-8"}
EUC_READS = {"\u301c": "\uff5e", "\u2212": "\uff0d"}
KIND_CHARS = set(chr(c) for c in range(0xFF01, 0xFF5F)) | {"\u3000"} | set(
    chr(c) for c in range(0xFF61, 0xFFA0))


def half_forms(text):
    """NFKC over the characters of the five kinds only, marks kept spacing."""
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c in KIND_CHARS:
            # A half-width kana takes its mark along, as NFKC composes them.
            j = i + 1
            if j < len(text) and text[j] in "\uff9e\uff9f" and "\uff66" <= c <= "\uff9d":
                composed = unicodedata.normalize("NFKC", c + text[j])
                if len(composed) == 1:
                    out.append(composed)
                    i += 2
                    continue
            n = unicodedata.normalize("NFKC", c)
            out.append({"\u3099": "\u309b", "\u309a": "\u309c"}.get(n, n))
        else:
            out.append(c)
        i += 1
    return "".join(out)


# Full-width forms by the same table backwards (ASCII and the space only).
FULL = {unicodedata.normalize("NFKC", chr(c)): chr(c) for c in range(0xFF01, 0xFF5F)}
FULL[" "] = "\u3000"


def full_then_hiragana(text):
    text = half_forms(text)  # half-width kana made full-width first
    out = []
    for c in text:
        c = FULL.get(c, c)
        if "\u30a1" <= c <= "\u30f6" or c in "\u30fd\u30fe":
            c = chr(ord(c) - 0x60)
        out.append(c)
    return "".join(out)


def encode(text, codec):
    """The text in the file's encoding; a character it cannot hold stays as it was."""
    if codec == "euc_jp":
        text = text.replace("\uff5e", "\u301c").replace("\uff0d", "\u2212")
    data = text.encode(codec)
    if codec == "cp932":
        # Python writes ＂ and ＇ as their NEC-selected codes; Windows (and
        # glibc) as the IBM ones, which the program writes.
        data = data.replace(b"\xee\xfc", b"\xfa\x57").replace(b"\xee\xfb", b"\xfa\x56")
    return data


def split_lines(data):
    """The lines of a text as the program reads them: CR LF, LF and a lone CR
    each end one; a break at the very end adds no empty line behind it."""
    lines = data.replace(b"\r\n", b"\n").replace(b"\r", b"\n").split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    return lines


def main():
    cli, fixtures = sys.argv[1], Path(sys.argv[2])
    runs = [
        (["--half", "alpha,digit,symbol,space", "--full", "kana"], half_forms),
        (["--full", "all", "--kana", "hiragana"], full_then_hiragana),
    ]
    failures = 0
    compared = 0
    for path in sorted(fixtures.iterdir()):
        suffix = path.name.rsplit(".", 1)[-1]
        codec = CODECS.get(suffix)
        if codec is None:
            continue
        data = path.read_bytes()
        for args, reference in runs:
            out = subprocess.run([cli, *args, "--eol", "lf", "--encoding",
                                  {"cp932": "cp932", "euc_jp": "euc-jp", "utf-8": "utf-8"}[codec],
                                  str(path)], capture_output=True, check=True).stdout
            lines = split_lines(data)
            # Every line comes out, each followed by LF: the whole output is
            # compared, so that a line missing or added is a difference too.
            if out and not out.endswith(b"\n"):
                failures += 1
                print(f"{path.name} {' '.join(args)}: the output does not end in LF")
            got = split_lines(out)
            if len(got) != len(lines):
                failures += 1
                print(f"{path.name} {' '.join(args)}: {len(lines)} lines in, {len(got)} out")
            for number, (line, result) in enumerate(zip(lines, got)):
                try:
                    text = line.decode(codec)
                except UnicodeDecodeError:
                    continue
                if codec == "euc_jp":
                    text = "".join(EUC_READS.get(c, c) for c in text)
                try:
                    expected = encode(reference(text), codec)
                except UnicodeEncodeError:
                    continue  # a counterpart the encoding cannot hold: tested elsewhere
                compared += 1
                if expected != result:
                    failures += 1
                    if failures <= 10:
                        print(f"{path.name}:{number + 1} {' '.join(args)}\n"
                              f"  expected {expected!r}\n  got      {result!r}")
    print(f"{compared} lines compared, {failures} differ")
    return 1 if failures or compared == 0 else 0


if __name__ == "__main__":
    sys.exit(main())

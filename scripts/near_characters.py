#!/usr/bin/env python3
"""Writes src/pc/near_characters_table.inc: for every character the code page
lacks, the code page 437 text that comes nearest to it, and for the accented
letters the code page has, the capitals they sort and are found by.

Made from the Unicode Character Database (Debian's unicode-data), so that the
program needs none of it at run time:

  python3 scripts/near_characters.py [UnicodeData.txt] > src/pc/near_characters_table.inc

With --listing it writes instead every text the table gives, one a line
("near 00BE 332f34", "fold 91 4145": the character or byte and the text's
bytes in hex), for the test that compares them with the program's lookups.

The rules, in the order they are tried for a character:
  - a blank of any kind (no-break, thin, ideographic ...) is a blank;
  - quotes and primes are ' or ", every dash and the minus sign is -;
  - a combining mark left over is dropped (its letter stays);
  - a letter with an accent the page lacks is the letter with the accent
    taken off one by one until the page has it (a double acute is first
    tried as a diaeresis: o with double acute is the o with diaeresis);
  - a letter whose name says it is a Latin letter with something (a stroke,
    a hook, a bar) is that Latin letter; ae, oe, sharp s, thorn as their
    letters;
  - any other character with a compatibility form (the ellipsis, ligatures,
    wide and small forms, superscripts) is that form, where every part of it
    comes near.
What comes of none of them has no near form.
"""

import re
import sys

SOURCE = "/usr/share/unicode/UnicodeData.txt"
CP437_SOURCE = "src/pc/cp437.cpp"

# Hand-made forms, where the database says nothing useful.
SINGLE_QUOTES = [0x2018, 0x2019, 0x201A, 0x201B, 0x2032, 0x2035, 0x2039, 0x203A, 0x02B9, 0x02BC, 0x00B4, 0x0060]
DOUBLE_QUOTES = [0x201C, 0x201D, 0x201E, 0x201F, 0x2033, 0x2036, 0x02BA, 0x3003]
SPECIAL = {0x2044: "/", 0x2215: "/", 0x2212: "-", 0x2039: "<", 0x203A: ">"}
LETTER_WORDS = {"AE": "ae", "OE": "oe", "IJ": "ij", "SHARP S": "ss", "THORN": "th", "ETH": "d",
                "DOTLESS I": "i", "DOTLESS J": "j"}
DOUBLE_ACUTE, DIAERESIS = 0x030B, 0x0308


def read_cp437(top):
    """The code page's glyph table, as the program holds it."""
    with open(f"{top}/{CP437_SOURCE}", encoding="utf-8") as f:
        text = f.read()
    block = text[text.index("kGlyphs = {"):text.index("};", text.index("kGlyphs = {"))]
    glyphs = [int(h, 16) for h in re.findall(r"0x([0-9A-Fa-f]{4})", block)]
    assert len(glyphs) == 256, len(glyphs)
    # Bytes below 0x80 are ASCII as text; the control pictures are no text.
    page = {c: c for c in range(0x20, 0x7F)}
    for byte in range(0x80, 0x100):
        page.setdefault(glyphs[byte], byte)
    return page


def main():
    args = sys.argv[1:]
    listing = "--listing" in args
    args = [a for a in args if a != "--listing"]
    source = args[0] if args else SOURCE
    top = sys.path[0] + "/.."
    page = read_cp437(top)
    names, categories, decompositions, compat = {}, {}, {}, {}
    with open(source, encoding="utf-8") as f:
        for row in f:
            fields = row.rstrip("\n").split(";")
            code = int(fields[0], 16)
            names[code], categories[code] = fields[1], fields[2]
            if fields[5]:
                parts = fields[5].split()
                if parts[0].startswith("<"):
                    compat[code] = [int(p, 16) for p in parts[1:]]
                else:
                    decompositions[code] = [int(p, 16) for p in parts]
    compose = {tuple(d): c for c, d in decompositions.items() if len(d) == 2}

    def is_mark(c):
        return categories.get(c, "").startswith("M")

    memo = {}

    def near(c, depth=0):
        """The code points that come nearest to c, from the page, or None."""
        if c in page:
            return [c]
        if c in memo:
            return memo[c]
        memo[c] = None  # no loops
        result = near_of(c, depth)
        memo[c] = result
        return result

    def near_of(c, depth):
        category = categories.get(c, "")
        if category in ("Zs", "Zl", "Zp"):
            return [0x20]
        if c in SINGLE_QUOTES:
            return [0x27]
        if c in DOUBLE_QUOTES:
            return [0x22]
        if c in SPECIAL:
            return [ord(x) for x in SPECIAL[c]]
        if category == "Pd":
            return [0x2D]
        if is_mark(c):
            return []
        if c in decompositions:
            base, *marks = decompositions[c]
            if marks and marks[-1] == DOUBLE_ACUTE and (base, DIAERESIS) in compose:
                umlaut = compose[(base, DIAERESIS)]
                if umlaut in page:
                    return [umlaut]
            if not marks:  # a character that is another one
                return near(base, depth + 1)
            if category.startswith("L"):
                return near(base, depth + 1)
        match = re.fullmatch(r"LATIN (CAPITAL|SMALL) (?:LETTER|LIGATURE) (.+?)(?: WITH .*)?", names.get(c, ""))
        if match and category.startswith("L"):
            word = match.group(2)
            letters = word if len(word) == 1 else LETTER_WORDS.get(word)
            if letters:
                letters = letters.upper() if match.group(1) == "CAPITAL" else letters.lower()
                if word == "SHARP S" and match.group(1) == "CAPITAL":
                    letters = "SS"
                return [ord(x) for x in letters]
        if c in compat:
            out = []
            for part in compat[c]:
                got = near(part, depth + 1)
                if got is None:
                    return None
                out += got
            return out if out or is_mark(c) else None
        return None

    forms = {}
    for c in sorted(names):
        if c < 0x80 or c in page and c != 0xA0:
            continue
        got = near(c) if c != 0xA0 else [0x20]
        if got is None:
            continue
        text = bytes(page[x] for x in got)
        if len(text) > 4:
            continue
        forms[c] = text

    # The key letters of the page's own letters: their base capitals.
    folds = {}
    for c, byte in page.items():
        if byte < 0x80 or not categories.get(c, "").startswith("L"):
            continue
        if c in decompositions:
            got = decompositions[c]
            while got and got[0] in decompositions:
                got = decompositions[got[0]] + got[1:]
            got = [x for x in got if not is_mark(x)]
        else:
            got = None
            match = re.fullmatch(r"LATIN (CAPITAL|SMALL) (?:LETTER|LIGATURE) (.+?)(?: WITH .*)?", names[c])
            if match:
                word = match.group(2)
                letters = word if len(word) == 1 else LETTER_WORDS.get(word)
                got = [ord(x) for x in letters] if letters else None
        if not got or any(x >= 0x80 for x in got):
            continue
        folds[byte] = "".join(chr(x) for x in got).upper()

    def c_string(text):
        # Octal escapes: always three digits, so the next character is never
        # taken into one.
        return '"' + "".join(chr(b) if 0x20 <= b < 0x7F and chr(b) not in '"\\?' else f"\\{b:03o}"
                             for b in text) + '"'

    if listing:
        # Every text the lookups give, one a line, for the test that asks the
        # program's lookups for every character and byte.
        for c, text in forms.items():
            print(f"near {c:04X} {text.hex()}")
        for byte, letters in sorted(folds.items()):
            print(f"fold {byte:02X} {letters.encode().hex()}")
        return

    # Every text once, in one string the entries index: a table of offsets
    # holds no pointers, so that the loader has nothing of it to relocate.
    pool = bytearray()

    def place(text):
        at = pool.find(text)
        if at < 0:
            at = len(pool)
            pool.extend(text)
        assert at < 0x10000 and len(text) < 0x100, (at, text)
        return at

    near_at = {c: place(text) for c, text in forms.items()}
    fold_at = {byte: place(letters.encode()) for byte, letters in sorted(folds.items())}

    out = sys.stdout
    out.write("// Generated by scripts/near_characters.py from the Unicode Character\n")
    out.write("// Database; do not edit. The texts the tables below give, each once;\n")
    out.write("// an entry holds where its text begins here and how long it is.\n")
    out.write("constexpr char kNearTexts[] =\n")
    for at in range(0, len(pool), 64):
        out.write(f"    {c_string(pool[at:at + 64])}\n")
    out.write(";\n\n")
    out.write("// The near code page 437 text of every character the page lacks that\n")
    out.write("// comes near one, in order of code point.\n")
    out.write("constexpr NearEntry kNearForms[] = {\n")
    for c, text in forms.items():
        out.write(f"    {{0x{c:04X}, {near_at[c]}, {len(text)}}},  // {c_string(text)}\n")
    out.write("};\n\n")
    out.write("// A letter and a combining mark that make a character that comes near one.\n")
    out.write("constexpr CompositionEntry kCompositions[] = {\n")
    for (base, mark), c in sorted(compose.items()):
        if base < 0x80 and is_mark(mark) and (c in page or c in forms):
            out.write(f"    {{0x{base:04X}, 0x{mark:04X}, 0x{c:04X}}},\n")
    out.write("};\n\n")
    out.write("// The capitals a key holds for the page's accented letters, by byte.\n")
    out.write("constexpr FoldEntry kKeyFolds[] = {\n")
    for byte, letters in sorted(folds.items()):
        out.write(f"    {{0x{byte:02X}, {fold_at[byte]}, {len(letters)}}},  // \"{letters}\"\n")
    out.write("};\n")

if __name__ == "__main__":
    main()

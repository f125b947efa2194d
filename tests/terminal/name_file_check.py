#!/usr/bin/env python3
"""Checks a name file from its bytes alone, by the layout rules, with none of
the program's code: a file the program left at any moment must be one that
loads with every name it was told to keep.

usage: name_file_check.py FILE [NAME...]

The file must hold record 1 with the file marker; a torn last record (a part
of 256 bytes) is no record. Record 1 is exactly the bad-index mark, or the
stored index is valid: every block from record 1 on whole and marked up to
the first filler line, filler to the end of that block, the live lines in
AlphaKey order and the deleted ones after them, and the pointers each name
record of the file once, with the keys its record holds. Every NAME given
must be a live name of the file. Prints one line and exits 0 when all
holds, else says what does not and exits 1.
"""
import sys

RECORD = 256
MARK = b"*BAD*" + b" " * 242 + b"NAME1.1"
FILLER = b"00" + b"|" * 11


def fail(problem):
    print("FAIL: " + problem)
    sys.exit(1)


def record_of(pointer):
    return pointer + (pointer - 1) // 19 + 1


def is_deleted(record):
    return record[:5] == b"|DEL|" and record[226:231] == b"|DEL|"


def keys_match(line, record):
    alpha, zip_key = line[2:7], line[7:13]
    own_alpha, own_zip = record[226:231], record[231:237]
    # A live name whose AlphaKey reads as the deleted key or the filler is
    # indexed with its last byte a blank.
    alpha_ok = alpha == own_alpha or (not is_deleted(record) and own_alpha in (b"|DEL|", b"|||||")
                                      and alpha == own_alpha[:4] + b" ")
    zip_ok = zip_key == own_zip or (is_deleted(record) and zip_key == b"|DEL||")
    return alpha_ok and zip_ok


def main():
    if len(sys.argv) < 2:
        fail(__doc__.strip().splitlines()[2])
    path, required = sys.argv[1], sys.argv[2:]
    try:
        with open(path, "rb") as file:
            data = file.read()
    except OSError as error:
        fail("cannot read %s: %s" % (path, error))
    whole = len(data) // RECORD
    if whole < 1:
        fail("%d bytes: shorter than record 1" % len(data))
    record_1 = data[:RECORD]
    if record_1[247:254] != b"NAME1.1":
        fail("record 1 has no file marker")

    names = []
    pointer = 1
    while record_of(pointer) <= whole:
        at = (record_of(pointer) - 1) * RECORD
        names.append(data[at:at + RECORD])
        pointer += 1

    if record_1[:5] == b"*BAD*":
        if record_1[:254] != MARK:
            fail("record 1 begins with the bad-index mark but is not the mark")
        state = "index marked bad"
    else:
        lines = []
        block = 1
        ended = False
        while not ended:
            if block > whole:
                fail("index block %d is missing" % block)
            record = data[(block - 1) * RECORD:block * RECORD]
            if record[247:254] != b"NAME1.1":
                fail("index block %d has no marker" % block)
            for i in range(19):
                line = record[i * 13:(i + 1) * 13]
                if line[2:7] == b"|||||":
                    ended = True
                if ended:
                    if line != FILLER:
                        fail("index block %d does not end in filler" % block)
                else:
                    lines.append(line)
            block += 20
        if len(lines) != len(names):
            fail("the stored index has %d lines for %d name records" % (len(lines), len(names)))
        seen = set()
        for n, line in enumerate(lines, 1):
            pointer = int.from_bytes(line[:2], "little", signed=True)
            if pointer < 1 or pointer > len(names) or pointer in seen:
                fail("stored line %d has pointer %d" % (n, pointer))
            seen.add(pointer)
            if not keys_match(line, names[pointer - 1]):
                fail("stored line %d has other keys than its record" % n)
            if n > 1:
                before = lines[n - 2]
                gone, gone_before = line[2:7] == b"|DEL|", before[2:7] == b"|DEL|"
                if (gone_before and not gone) or (gone == gone_before and line[2:7] < before[2:7]):
                    fail("stored line %d is out of order" % n)
        state = "index stored"

    live = {record[:30].rstrip(b" ").decode("cp437") for record in names if not is_deleted(record)}
    lost = [name for name in required if name not in live]
    if lost:
        fail("names lost: " + ", ".join(lost))
    print("ok: %d names, %s%s" % (len(live), state, ", a torn last record" if len(data) % RECORD else ""))


main()

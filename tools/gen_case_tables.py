#!/usr/bin/env python3
"""Generates text/unicode/UnicodeCaseData.cpp, the packed simple case mappings of Unicode 4.0.

The input is a current Unicode Character Database (Debian's `unicode-data` package puts
it in /usr/share/unicode). DerivedAge.txt tells which code points Unicode 4.0 had; a
mapping is kept only when both the character and its image were in 4.0, which removes
every mapping added since (U+0180 -> U+0243, U+10A0 -> U+2D00, U+1E9E -> U+00DF, ...).

Layout of the output (read by CUnicodeTables::unpack):
  - deltas: blocks of 512 signed 15-bit deltas (image minus code point), block 0 all zero;
    a page of 512 code points of either mapping points at one block, and pages with
    equal deltas share their block;
  - lowerIndex, upperIndex: one 8-bit block number per page;
  each array run-length packed (see pack()).

Usage: tools/gen_case_tables.py [--ucd DIR] [--out FILE]
"""

import argparse
import os
import re
import sys

CHAR_COUNT = 0x2FA1E  # the mappings cover U+0000..U+2FA1D
PAGE_SIZE = 512
AGE = (4, 0)


def read_ages(path):
    ages = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            cps, version = (part.strip() for part in line.split(";"))
            version = tuple(int(x) for x in version.split("."))
            first, _, last = cps.partition("..")
            for cp in range(int(first, 16), int(last or first, 16) + 1):
                ages[cp] = version
    return ages


def read_deltas(path, ages):
    """Returns (lower deltas, upper deltas), one entry per code point below CHAR_COUNT."""
    def in_age(cp):
        return cp in ages and ages[cp] <= AGE

    lower = [0] * CHAR_COUNT
    upper = [0] * CHAR_COUNT
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split(";")
            cp = int(fields[0], 16)
            if cp >= CHAR_COUNT or not in_age(cp):
                continue
            for field, table in ((fields[13], lower), (fields[12], upper)):
                if field:
                    image = int(field, 16)
                    if in_age(image):
                        table[cp] = image - cp
    return lower, upper


def make_blocks(lower, upper):
    pages = (CHAR_COUNT + PAGE_SIZE - 1) // PAGE_SIZE
    blocks = {(0,) * PAGE_SIZE: 0}
    indexes = []
    for table in (lower, upper):
        index = []
        for p in range(pages):
            page = table[p * PAGE_SIZE:(p + 1) * PAGE_SIZE]
            page = tuple(page + [0] * (PAGE_SIZE - len(page)))
            index.append(blocks.setdefault(page, len(blocks)))
        indexes.append(index)
    ordered = sorted(blocks, key=blocks.get)
    if len(ordered) > 256:
        sys.exit("more than 256 blocks: an 8-bit page index cannot hold them")
    return ordered, indexes[0], indexes[1]


def pack(values, width):
    """Run-length packs values of `width` bytes, most significant byte first.

    A run is a header and one value. A first byte below 0x80 is no header (a run of one);
    0xC0 | (n - 1) is a run of n = 1..64; the two bytes 0x80 | ((n - 65) >> 8), (n - 65)
    & 0xFF a run of n = 65..16448. 16-bit values are stored as 15-bit two's complement
    with bit 15 clear, so a single one never needs a header.
    """
    out = bytearray()
    i = 0
    while i < len(values):
        value = values[i]
        run = 1
        while i + run < len(values) and values[i + run] == value and run < 16448:
            run += 1
        if width == 2:
            if not -16384 <= value <= 16383:
                sys.exit("delta %d does not fit in 15 bits" % value)
            encoded = (value & 0x7FFF).to_bytes(2, "big")
        else:
            encoded = value.to_bytes(1, "big")
        if run >= 65:
            out += bytes((0x80 | ((run - 65) >> 8), (run - 65) & 0xFF))
        elif run > 1 or encoded[0] >= 0x80:
            out.append(0xC0 | (run - 1))
        out += encoded
        i += run
    return bytes(out)


def unpack(data, width, expected):
    """The reader's algorithm, used to check the packed arrays before writing them."""
    out = []
    pos = 0
    while pos < len(data):
        first = data[pos]
        if first < 0x80:
            run = 1
        elif first >= 0xC0:
            run, pos = (first & 0x3F) + 1, pos + 1
        else:
            run, pos = (((first & 0x3F) << 8) | data[pos + 1]) + 65, pos + 2
        value = int.from_bytes(data[pos:pos + width], "big")
        pos += width
        if width == 2:
            value = ((value << 1) & 0xFFFF) - (0x10000 if value & 0x4000 else 0)
            value >>= 1
        out += [value] * run
    if len(out) != expected:
        sys.exit("packed array unpacks to %d values, expected %d" % (len(out), expected))
    return out


def c_array(name, data):
    lines = ["const unsigned char %s[] = {" % name]
    for i in range(0, len(data), 16):
        lines.append("    " + ", ".join("0x%02X" % b for b in data[i:i + 16]) + ",")
    lines.append("};")
    lines.append("const int %sLength = sizeof(%s);" % (name, name))
    return "\n".join(lines)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ucd", default="/usr/share/unicode")
    parser.add_argument("--out", default=os.path.join(root, "text", "unicode", "UnicodeCaseData.cpp"))
    args = parser.parse_args()

    ages = read_ages(os.path.join(args.ucd, "DerivedAge.txt"))
    lower, upper = read_deltas(os.path.join(args.ucd, "UnicodeData.txt"), ages)
    blocks, lower_index, upper_index = make_blocks(lower, upper)

    flat = [d for block in blocks for d in block]
    deltas = pack(flat, 2)
    packed_lower = pack(lower_index, 1)
    packed_upper = pack(upper_index, 1)
    assert unpack(deltas, 2, len(flat)) == flat
    assert unpack(packed_lower, 1, len(lower_index)) == lower_index
    assert unpack(packed_upper, 1, len(upper_index)) == upper_index

    with open(os.path.join(args.ucd, "ReadMe.txt"), encoding="utf-8", errors="replace") as f:
        found = re.search(r"Version (\d+(?:\.\d+)*)", f.read())
    source = "version " + found.group(1) if found else "in " + args.ucd
    text = "\n".join([
        "// Generated by tools/gen_case_tables.py; do not edit.",
        "// Simple lower- and upper-case mappings of Unicode %d.%d, filtered by age from" % AGE,
        "// the Unicode Character Database, %s." % source,
        "// %d blocks of %d deltas, %d pages per mapping." % (
            len(blocks), PAGE_SIZE, len(lower_index)),
        "// The generator lays the tables out, not the formatter.",
        "// clang-format off",
        "",
        '#include "text/unicode/UnicodeCaseData.h"',
        "",
        "namespace ovra {",
        "",
        "const int unicodeCaseCharCount = 0x%X;" % CHAR_COUNT,
        "const int unicodeCaseBlockCount = %d;" % len(blocks),
        "",
        c_array("unicodeCaseDeltas", deltas),
        "",
        c_array("unicodeLowerCasePages", packed_lower),
        "",
        c_array("unicodeUpperCasePages", packed_upper),
        "",
        "}  // namespace ovra",
        "",
    ])
    with open(args.out, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    print("%s: %d blocks, %d + %d + %d packed bytes" % (
        args.out, len(blocks), len(deltas), len(packed_lower), len(packed_upper)))


if __name__ == "__main__":
    main()

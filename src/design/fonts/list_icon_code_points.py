#!/usr/bin/env python3
"""Lists the icon faces' code points that the program's sources name.

Usage: list_icon_code_points.py OUTPUT SOURCE_LIST FACE_MAP.json...

The sources name an icon by its code point, as a hex literal (`glyph: 0xF369`, a C++ constant).
Every hex literal of the sources (the files listed one a line in SOURCE_LIST) that is a code
point of one of the faces' maps (glyph name to code point) is listed in OUTPUT as `U+F369`, one a
line, in order. OUTPUT is rewritten only when the list changes, so an edit that names no new icon
leaves it, and the faces made from it, as they are.
"""

import json
import re
import sys
from pathlib import Path

HEX_LITERAL = re.compile(rb"\b0[xX]([0-9A-Fa-f]+)\b")


def face_code_points(map_paths):
    points = set()
    for path in map_paths:
        points.update(json.loads(Path(path).read_text(encoding="utf-8")).values())
    return points


def named_code_points(source_paths, known):
    named = set()
    for path in source_paths:
        for match in HEX_LITERAL.finditer(Path(path).read_bytes()):
            value = int(match.group(1), 16)
            if value in known:
                named.add(value)
    return named


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    output, source_list, map_paths = Path(argv[1]), Path(argv[2]), argv[3:]
    sources = [line for line in source_list.read_text(encoding="utf-8").splitlines() if line]
    named = named_code_points(sources, face_code_points(map_paths))
    text = "".join(f"U+{point:04X}\n" for point in sorted(named))
    if not output.exists() or output.read_text(encoding="utf-8") != text:
        output.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main(sys.argv)

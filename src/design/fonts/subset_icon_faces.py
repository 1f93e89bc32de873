#!/usr/bin/env python3
"""Writes copies of the icon faces that hold only the listed code points.

Usage: subset_icon_faces.py CODE_POINTS OUTPUT_DIR FACE.ttf...

CODE_POINTS is list_icon_code_points.py's list. Each face keeps every listed code point it has
(any icon may be shown regular or filled) and loses every other glyph and character map entry;
its names, metrics, hinting and tables stay as they are. OUTPUT_DIR/<face file name> is written.
"""

import logging
import sys
from pathlib import Path

from fontTools import subset


def subset_options():
    options = subset.Options()
    # Only glyphs go: every name record (the family Qt registers), every table, layout feature,
    # glyph name and character map subtable kind, the OS/2 range bits and the hinting stay.
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.name_legacy = True
    options.layout_features = ["*"]
    options.glyph_names = True
    options.legacy_cmap = True
    options.symbol_cmap = True
    options.notdef_outline = True
    options.prune_unicode_ranges = False
    options.drop_tables = []
    options.hinting = True
    return options


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    code_points_file, output_dir, faces = Path(argv[1]), Path(argv[2]), argv[3:]
    # The faces' post tables carry a few stray bytes, about which fontTools warns at each build.
    logging.getLogger("fontTools").setLevel(logging.ERROR)
    code_points = subset.parse_unicodes(code_points_file.read_text(encoding="utf-8"))
    options = subset_options()
    output_dir.mkdir(parents=True, exist_ok=True)
    for face in faces:
        font = subset.load_font(face, options)
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=code_points)
        subsetter.subset(font)
        subset.save_font(font, str(output_dir / Path(face).name), options)


if __name__ == "__main__":
    main(sys.argv)

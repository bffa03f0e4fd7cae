#!/usr/bin/env python3
"""Builds the app's interface font: Noto Sans CJK SC (regular and bold) cut down to the characters
that the app's own texts use, renamed "Miravo Sans".

The full CJK font is 20 MB per weight and its glyphs lie far apart; every glyph the interface
draws maps in the pages around it, so a few screens of text keep several megabytes of it
resident. The cut-down font holds the interface's characters close together. Text from outside
(names, addresses, server messages) with a character it lacks falls back to the full font, which
the app names right after it.

    make_ui_font.py --out DIR SOURCE_DIR...

Reads the characters of every text file under the source folders, adds printable ASCII and the
usual full-width punctuation, and writes DIR/MiravoSans-Regular.otf, DIR/MiravoSans-Bold.otf,
DIR/MiravoSans-LICENSE.txt (the fonts' licence, SIL OFL 1.1) and DIR/MiravoSans.characters (a
digest of the character set, rewritten on every run as the build's stamp). The fonts are only
rewritten when the character set changed. Needs fontTools (Debian: python3-fonttools) and the Debian package
fonts-noto-cjk.
"""
import argparse
import hashlib
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

FONT_DIR = '/usr/share/fonts/opentype/noto'
WEIGHTS = {'Regular': 'NotoSansCJK-Regular.ttc', 'Bold': 'NotoSansCJK-Bold.ttc'}
SC_FACE = 'Noto Sans CJK SC'
FAMILY = 'Miravo Sans'
LICENSE_SOURCES = ['/usr/share/doc/fonts-noto-cjk/copyright']
TEXT_SUFFIXES = ('.cpp', '.h', '.json', '.plist', '.html', '.txt', '.qss')
EXTRA = (''.join(chr(c) for c in range(0x20, 0x7F))
         + '，。、；：？！…—·“”‘’（）《》〈〉【】「」『』〔〕［］｛｝＜＞％＋－＝／＼｜～＠＃＆＊'
         + '０１２３４５６７８９￥¥×÷°■□●○◆◇★☆→←↑↓√')


def interface_characters(folders):
    chars = set(EXTRA)
    for folder in folders:
        for root, _, files in os.walk(folder):
            for name in files:
                if not name.endswith(TEXT_SUFFIXES):
                    continue
                try:
                    with open(os.path.join(root, name), encoding='utf-8') as f:
                        text = f.read()
                except (UnicodeDecodeError, OSError):
                    continue
                chars.update(c for c in text if ord(c) > 0x7F and c.isprintable())
    return ''.join(sorted(chars))


def sc_face_index(path):
    """The index of the Simplified Chinese face inside the font collection."""
    from fontTools.ttLib import TTCollection
    collection = TTCollection(path, lazy=True)
    for i, font in enumerate(collection.fonts):
        if font['name'].getDebugName(1) == SC_FACE:
            return i
    raise SystemExit(f'{path}: no face named {SC_FACE}')


def rename(font, weight):
    names = font['name']
    full = f'{FAMILY} {weight}' if weight != 'Regular' else FAMILY
    postscript = f'MiravoSans-{weight}'
    for record in list(names.names):
        value = {1: FAMILY, 3: postscript, 4: full, 6: postscript, 16: FAMILY, 17: weight}.get(record.nameID)
        if value is None and record.nameID == 2:
            value = weight
        if value is not None:
            names.setName(value, record.nameID, record.platformID, record.platEncID, record.langID)
    if 'CFF ' in font:
        cff = font['CFF '].cff
        cff.fontNames = [postscript]
        top = cff.topDictIndex[0]
        for key in ('FullName', 'FamilyName'):
            if hasattr(top, key):
                setattr(top, key, full if key == 'FullName' else FAMILY)


def build(out_dir, text):
    options = subset.Options()
    options.layout_features = ['*']
    options.name_IDs = ['*']
    options.name_languages = ['*']
    options.notdef_outline = True
    for weight, file_name in WEIGHTS.items():
        path = os.path.join(FONT_DIR, file_name)
        options.font_number = sc_face_index(path)
        font = subset.load_font(path, options)
        subsetter = subset.Subsetter(options)
        subsetter.populate(text=text)
        subsetter.subset(font)
        rename(font, weight)
        target = os.path.join(out_dir, f'MiravoSans-{weight}.otf')
        subset.save_font(font, target + '.part', options)
        os.replace(target + '.part', target)
        print(f'{target}: {len(text)} characters, {os.path.getsize(target)} bytes')


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--out', required=True)
    parser.add_argument('sources', nargs='+')
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    text = interface_characters(args.sources)
    stamp_path = os.path.join(args.out, 'MiravoSans.characters')
    digest = hashlib.sha256(text.encode('utf-8')).hexdigest()
    fonts = [os.path.join(args.out, f'MiravoSans-{w}.otf') for w in WEIGHTS]
    try:
        with open(stamp_path, encoding='utf-8') as f:
            unchanged = f.read().strip() == digest and all(os.path.exists(p) for p in fonts)
    except OSError:
        unchanged = False
    if not unchanged:
        build(args.out, text)
    with open(stamp_path, 'w', encoding='utf-8') as f:
        f.write(digest + '\n')
    license_target = os.path.join(args.out, 'MiravoSans-LICENSE.txt')
    for source in LICENSE_SOURCES:
        if os.path.exists(source):
            with open(source, encoding='utf-8') as f, open(license_target, 'w', encoding='utf-8') as out:
                out.write('Miravo Sans is Noto Sans CJK SC cut down to the characters of the app\'s '
                          'texts and renamed; it is distributed under the licence below.\n\n')
                out.write(f.read())
            break
    return 0


if __name__ == '__main__':
    sys.exit(main())

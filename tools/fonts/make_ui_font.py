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
usual full-width punctuation, and writes into DIR:
  fonts/MiravoSans-Regular.ttf, fonts/MiravoSans-Bold.ttf (TrueType outlines), and
      fonts/MiravoSans-LICENSE.txt (the fonts' licence, SIL OFL 1.1); rewritten only when the
      character set changed;
  fonts.conf, the app's font configuration (a copy of fonts.conf beside this script);
  fontconfig-cache/, fontconfig's cache of fonts/, made with fc-cache so that the app does not
      scan the fonts at start;
  MiravoSans.characters, a digest of the character set, rewritten on every run as the build's
      stamp.
Needs fontTools (Debian: python3-fonttools), fc-cache (fontconfig) and the Debian package
fonts-noto-cjk.
"""
import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

from fontTools import subset
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable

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
    """Renames the font in its name table (the outlines' own names go with the CFF table)."""
    full = f'{FAMILY} {weight}' if weight != 'Regular' else FAMILY
    postscript = f'MiravoSans-{weight}'
    values = {1: FAMILY, 2: weight, 3: postscript, 4: full, 6: postscript, 16: FAMILY, 17: weight}
    names = font['name']
    for record in list(names.names):
        if record.nameID in values:
            names.setName(values[record.nameID], record.nameID, record.platformID, record.platEncID, record.langID)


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
        to_truetype_outlines(font)
        target = os.path.join(out_dir, f'MiravoSans-{weight}.ttf')
        font.save(target + '.part')
        os.replace(target + '.part', target)
        print(f'{target}: {len(text)} characters, {os.path.getsize(target)} bytes')


def to_truetype_outlines(font):
    """Replaces the CFF outlines by TrueType (quadratic) ones, within one font unit. FreeType
    reads a CJK glyph's TrueType outline several times faster than its CFF charstrings, and the app
    draws its text unhinted, as the phone does, so the outlines need no hinting instructions."""
    order = font.getGlyphOrder()
    glyph_set = font.getGlyphSet()
    glyf = newTable('glyf')
    glyf.glyphOrder = order
    glyf.glyphs = {}
    for name in order:
        pen = TTGlyphPen(glyph_set)
        glyph_set[name].draw(Cu2QuPen(pen, 1.0, reverse_direction=True))
        glyf.glyphs[name] = pen.glyph()
    font['loca'] = newTable('loca')
    font['glyf'] = glyf
    maxp = newTable('maxp')
    maxp.tableVersion = 0x00010000
    maxp.maxZones = 1
    for field in ('maxTwilightPoints', 'maxStorage', 'maxFunctionDefs', 'maxInstructionDefs',
                  'maxStackElements', 'maxSizeOfInstructions', 'maxComponentElements'):
        setattr(maxp, field, 0)
    font['maxp'] = maxp
    post = font['post']
    post.formatType = 3.0
    font['head'].glyphDataFormat = 0
    del font['CFF ']
    if 'VORG' in font:
        del font['VORG']
    font.sfntVersion = '\x00\x01\x00\x00'
    font.recalcBBoxes = True   # the new outlines' bounds and maxp's counts are computed on saving


def write_license(font_dir):
    for source in LICENSE_SOURCES:
        if os.path.exists(source):
            with open(source, encoding='utf-8') as f, \
                    open(os.path.join(font_dir, 'MiravoSans-LICENSE.txt'), 'w', encoding='utf-8') as out:
                out.write('Miravo Sans is Noto Sans CJK SC cut down to the characters of the app\'s '
                          'texts and renamed; it is distributed under the licence below.\n\n')
                out.write(f.read())
            return


def make_cache(out_dir):
    """Caches fonts/ with a configuration that names only that folder and the bundle's cache
    folder, so that fc-cache neither reads nor cleans the system's caches."""
    font_dir = os.path.realpath(os.path.join(out_dir, 'fonts'))
    cache_dir = os.path.realpath(os.path.join(out_dir, 'fontconfig-cache'))
    with tempfile.NamedTemporaryFile('w', suffix='.conf', delete=False, encoding='utf-8') as conf:
        conf.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n'
                   f'<fontconfig><dir>{font_dir}</dir><cachedir>{cache_dir}</cachedir></fontconfig>\n')
    try:
        env = dict(os.environ, FONTCONFIG_FILE=conf.name)
        subprocess.run(['fc-cache', font_dir], env=env, check=True, stdout=subprocess.DEVNULL)
    finally:
        os.unlink(conf.name)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--out', required=True)
    parser.add_argument('sources', nargs='+')
    args = parser.parse_args()
    font_dir = os.path.join(args.out, 'fonts')
    os.makedirs(font_dir, exist_ok=True)
    text = interface_characters(args.sources)
    stamp_path = os.path.join(args.out, 'MiravoSans.characters')
    digest = hashlib.sha256(text.encode('utf-8')).hexdigest()
    fonts = [os.path.join(font_dir, f'MiravoSans-{w}.ttf') for w in WEIGHTS]
    try:
        with open(stamp_path, encoding='utf-8') as f:
            unchanged = f.read().strip() == digest and all(os.path.exists(p) for p in fonts)
    except OSError:
        unchanged = False
    if not unchanged:
        build(font_dir, text)
        write_license(font_dir)
    # The folder is the app's font folder: anything else in it (an earlier build's files) would
    # be found by fontconfig too.
    kept = {os.path.basename(p) for p in fonts} | {'MiravoSans-LICENSE.txt'}
    for name in os.listdir(font_dir):
        if name not in kept:
            os.remove(os.path.join(font_dir, name))
    shutil.copyfile(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'fonts.conf'),
                    os.path.join(args.out, 'fonts.conf'))
    make_cache(args.out)
    with open(stamp_path, 'w', encoding='utf-8') as f:
        f.write(digest + '\n')
    return 0


if __name__ == '__main__':
    sys.exit(main())

// Reading Unicode's Unihan database (the Debian package unicode-data installs it, bzip2-compressed,
// under /usr/share/unicode/). Shared by the pinyin table generator.
'use strict';

const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');

const UNIHAN_DIR = process.env.UNIHAN_DIR || '/usr/share/unicode';

// The text of one Unihan file, plain or .bz2.
function readUnihanFile(name) {
  const plain = path.join(UNIHAN_DIR, name);
  if (fs.existsSync(plain))
    return fs.readFileSync(plain, 'utf8');
  const packed = plain + '.bz2';
  if (!fs.existsSync(packed))
    throw new Error(`${name} not found in ${UNIHAN_DIR} (install the Debian package unicode-data)`);
  return execFileSync('bzcat', [packed], { maxBuffer: 1 << 30 }).toString('utf8');
}

// Map of field name -> Map(code point -> value) for the wanted fields of one file.
function readFields(file, fields) {
  const wanted = new Set(fields);
  const out = new Map(fields.map((f) => [f, new Map()]));
  for (const line of readUnihanFile(file).split('\n')) {
    if (!line.startsWith('U+'))
      continue;
    const [cp, field, value] = line.split('\t');
    if (wanted.has(field))
      out.get(field).set(parseInt(cp.slice(2), 16), value);
  }
  return out;
}

// The Unicode version named in a file's header, for the generated file's note.
function unihanVersion() {
  const m = /Unicode version: ([0-9.]+)/.exec(readUnihanFile('Unihan_Readings.txt').slice(0, 2000));
  return m ? m[1] : 'unknown';
}

// A toneless upper-case syllable: tone marks dropped, u-umlaut written V (LV, NVE).
function plainSyllable(reading) {
  return reading.normalize('NFD')
    .replace(/u\u0308/g, 'v')
    .replace(/[\u0300-\u036f]/g, '')
    .toUpperCase();
}

// Every reading of a character from the reading fields, preferred first: kMandarin, then the
// dictionary fields. Used when kMandarin is missing or disagrees with an ordered table.
function readingsFrom(fields, cp) {
  const list = [];
  const add = (r) => {
    const s = plainSyllable(r);
    if (/^[A-Z]+$/.test(s) && !list.includes(s))
      list.push(s);
  };
  const mandarin = fields.get('kMandarin').get(cp);
  if (mandarin)
    mandarin.split(' ').forEach(add);
  for (const f of ['kHanyuPinlu', 'kXHC1983', 'kTGHZ2013', 'kHanyuPinyin']) {
    const v = fields.get(f).get(cp);
    if (!v)
      continue;
    // Entries look like "0002.010:ā 0448.050:hē", "10598.100:hē,hā" or "a(1102) ā(404)".
    for (const token of v.split(' ')) {
      const body = token.includes(':') ? token.slice(token.indexOf(':') + 1) : token.replace(/\(.*\)$/, '');
      body.split(',').forEach(add);
    }
  }
  return list;
}

module.exports = { readFields, readingsFrom, plainSyllable, unihanVersion };

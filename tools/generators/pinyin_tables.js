#!/usr/bin/env node
// Generates src/core/refdata/ChineseToPinyinTables.cpp: the GB2312 syllable table and the
// first-letter table of ChineseToPinyin, from Unicode's Unihan database.
//
//   node tools/generators/pinyin_tables.js [--check] [--list] [--verbose]
//
// Sources (Unihan, Unicode License v3; Debian package unicode-data):
//   Unihan_OtherMappings kGB0  -> each GB2312 character's row and position ("RRPP")
//   Unihan_Readings kMandarin  -> its standard Mandarin reading (the first one listed)
//   kHanyuPinlu, kXHC1983, kTGHZ2013, kHanyuPinyin -> further readings, used where kMandarin is
//   missing or disagrees with the pinyin order of GB2312 level 1.
//   kCantonese -> the first letter of the few characters that have no Mandarin field at all.
//
// Level 1 (rows 16-55) is ordered by pinyin, so it becomes a list of code ranges: the readings are
// fitted to a non-decreasing syllable order (u-umlaut sorting after u), a character whose readings
// do not fit its place joins the range before it, and a range that runs over a row's end stays one
// range except BING, QIA and SAN, which are kept as two. The characters in HOLES get no syllable
// (the app's table has always left them out, and the region index relies on that).
// Level 2 (rows 56-87) is ordered by radical: every character gets its own kMandarin syllable.
// The first-letter table holds the lower-case first letter of each character U+4E00..U+9FA5.
//
// It prints its figures; --check compares the generated text with the committed file instead of
// writing it, --list prints the level-1 ranges, --verbose the characters that take a reading
// other than kMandarin's first.
'use strict';

const fs = require('fs');
const path = require('path');
const { readFields, readingsFrom, plainSyllable, unihanVersion } = require('./unihan');

const OUT = path.resolve(__dirname, '../../src/core/refdata/ChineseToPinyinTables.cpp');

// Level-1 codes without a syllable: 逼 凑 怠 而 儿 耳 尔 饵 洱 二 贰 噶 嘎 楔.
const HOLES = [1738, 2053, 2101, 2288, 2289, 2290, 2291, 2292, 2293, 2294, 2301, 2433, 2434, 4808];
// Syllables whose range is kept in two parts at the end of a row.
const SPLIT_AT_ROW_END = new Set(['BING', 'QIA', 'SAN']);

const mappings = readFields('Unihan_OtherMappings.txt', ['kGB0']);
const readingFields = readFields('Unihan_Readings.txt',
  ['kMandarin', 'kHanyuPinlu', 'kXHC1983', 'kTGHZ2013', 'kHanyuPinyin', 'kCantonese']);

// GB2312 code -> code point.
const byCode = new Map();
for (const [cp, v] of mappings.get('kGB0'))
  byCode.set(parseInt(v, 10), cp);

function die(msg) {
  console.error('pinyin_tables: ' + msg);
  process.exit(1);
}

// Collation of syllables in GB2312's order: as if u-umlaut were u, then u before u-umlaut
// (LU < LV < LUAN < LVE < LUN).
function compareSyllables(a, b) {
  const pa = a.replace(/V/g, 'U'), pb = b.replace(/V/g, 'U');
  if (pa !== pb)
    return pa < pb ? -1 : 1;
  return a < b ? -1 : a > b ? 1 : 0;
}

// ---- Level 1 -------------------------------------------------------------------------------
const level1 = [];
for (let row = 16; row <= 55; ++row) {
  for (let pos = 1; pos <= (row === 55 ? 89 : 94); ++pos) {
    const code = row * 100 + pos;
    const cp = byCode.get(code);
    if (cp === undefined)
      die(`GB2312 code ${code} has no character in kGB0`);
    level1.push({ code, cp, readings: readingsFrom(readingFields, cp) });
  }
}

// Fit the readings to a non-decreasing order with the least cost: kMandarin's first reading is
// free, another listed reading costs 1, a syllable the character does not have costs 100.
const allSyllables = [...new Set(level1.flatMap((c) => c.readings))].sort(compareSyllables);
const S = allSyllables.length;
const cost = (c, s) => {
  const i = c.readings.indexOf(allSyllables[s]);
  return i === 0 ? 0 : i > 0 ? 1 : 100;
};
const dp = [];
const from = [];
let prev = new Array(S).fill(0);
for (let i = 0; i < level1.length; ++i) {
  const cur = new Array(S);
  const arg = new Array(S);
  let best = Infinity, bestAt = 0;
  for (let s = 0; s < S; ++s) {
    if (prev[s] < best) {
      best = prev[s];
      bestAt = s;
    }
    cur[s] = best + cost(level1[i], s);
    arg[s] = bestAt;
  }
  dp.push(cur);
  from.push(arg);
  prev = cur;
}
let s = prev.indexOf(Math.min(...prev));
for (let i = level1.length - 1; i >= 0; --i) {
  level1[i].syllable = allSyllables[s];
  s = from[i][s];
}
// A character whose readings do not fit joins the range before it.
const misfits = [];
for (let i = 0; i < level1.length; ++i) {
  const c = level1[i];
  if (!c.readings.includes(c.syllable)) {
    if (i > 0)
      c.syllable = level1[i - 1].syllable;
    misfits.push(c);
  } else if (c.readings[0] !== c.syllable) {
    c.alternate = true;
    if (process.argv.includes("--verbose")) console.log(`alt ${c.code} ${String.fromCodePoint(c.cp)} ${c.readings.join("/")} -> ${c.syllable}`);
  }
}

const holes = new Set(HOLES);
const ranges = [];
for (const c of level1) {
  if (holes.has(c.code))
    continue;
  const last = ranges[ranges.length - 1];
  const sameRow = last && Math.floor(last.last / 100) === Math.floor(c.code / 100);
  const adjacent = last && (c.code === last.last + 1 || (c.code % 100 === 1 && last.last % 100 === 94));
  if (last && last.syllable === c.syllable && adjacent && (sameRow || !SPLIT_AT_ROW_END.has(c.syllable)))
    last.last = c.code;
  else
    ranges.push({ first: c.code, last: c.code, syllable: c.syllable });
}
for (const name of SPLIT_AT_ROW_END) {
  if (ranges.filter((r) => r.syllable === name).length !== 2)
    die(`${name} does not cross a row's end in this data`);
}

// ---- Level 2 -------------------------------------------------------------------------------
const level2 = [];
for (let row = 56; row <= 87; ++row) {
  for (let pos = 1; pos <= 94; ++pos) {
    const code = row * 100 + pos;
    const cp = byCode.get(code);
    if (cp === undefined)
      die(`GB2312 code ${code} has no character in kGB0`);
    const mandarin = readingFields.get('kMandarin').get(cp);
    const syllable = mandarin ? plainSyllable(mandarin.split(' ')[0]) : (readingsFrom(readingFields, cp)[0] || '');
    level2.push({ code, cp, syllable, fromMandarin: !!mandarin });
  }
}

// ---- First letters -------------------------------------------------------------------------
let letters = '';
const noMandarin = [];
const noMandarinAtAll = [];
for (let cp = 0x4e00; cp <= 0x9fa5; ++cp) {
  const readings = readingsFrom(readingFields, cp);
  if (!readingFields.get('kMandarin').has(cp))
    noMandarin.push(cp);
  let first = readings.length ? readings[0][0] : '';
  if (!first) {
    // No Mandarin field at all (a few metric-unit and rare characters): the Cantonese reading.
    const cantonese = readingFields.get('kCantonese').get(cp);
    if (!cantonese)
      die(`U+${cp.toString(16)} has no reading at all`);
    first = cantonese[0];
    noMandarinAtAll.push(cp);
  }
  letters += first.toLowerCase();
}

// ---- Output --------------------------------------------------------------------------------
const syllablePool = [''];
const poolIndex = new Map([['', 0]]);
const intern = (syl) => {
  if (!poolIndex.has(syl)) {
    poolIndex.set(syl, syllablePool.length);
    syllablePool.push(syl);
  }
  return poolIndex.get(syl);
};
for (const syl of [...new Set([...ranges.map((r) => r.syllable), ...level2.map((c) => c.syllable)])].sort())
  intern(syl);

const lines = [];
lines.push('// Generated by tools/generators/pinyin_tables.js from Unicode\'s Unihan database');
lines.push(`// (Unicode ${unihanVersion()}; kGB0, kMandarin and the dictionary reading fields). Do not edit by hand:`);
lines.push('// change the generator and run it again.');
lines.push('#include "core/refdata/ChineseToPinyinTables.h"');
lines.push('');
lines.push('namespace refdata::pinyin {');
lines.push('');
lines.push(`const char *const kSyllables[${syllablePool.length}] = {`);
for (let i = 0; i < syllablePool.length; i += 10)
  lines.push('    ' + syllablePool.slice(i, i + 10).map((x) => `"${x}"`).join(', ') + ',');
lines.push('};');
lines.push(`const int kSyllableCount = ${syllablePool.length};`);
lines.push('');
lines.push('// GB2312 level 1, in code order: first code, last code, syllable.');
lines.push(`const Level1Range kLevel1Ranges[${ranges.length}] = {`);
for (const r of ranges)
  lines.push(`    {${r.first}, ${r.last}, ${poolIndex.get(r.syllable)}}, // ${r.syllable}`);
lines.push('};');
lines.push(`const int kLevel1RangeCount = ${ranges.length};`);
lines.push('');
lines.push('// GB2312 level 2, one syllable per code from 5601 (row by row, 94 positions each).');
lines.push(`const unsigned short kLevel2Syllables[${level2.length}] = {`);
for (let i = 0; i < level2.length; i += 94) {
  const row = level2.slice(i, i + 94).map((c) => poolIndex.get(c.syllable));
  for (let j = 0; j < row.length; j += 24)
    lines.push('    ' + row.slice(j, j + 24).join(', ') + ',' + (j === 0 ? ` // row ${56 + i / 94}` : ''));
}
lines.push('};');
lines.push('');
lines.push('// The lower-case first letter of the reading of each character U+4E00..U+9FA5.');
lines.push(`const char kFirstLetters[${letters.length + 1}] =`);
for (let i = 0; i < letters.length; i += 100)
  lines.push(`    "${letters.slice(i, i + 100)}"` + (i + 100 >= letters.length ? ';' : ''));
lines.push('');
lines.push('} // namespace refdata::pinyin');
const text = lines.join('\n') + '\n';

// ---- Figures -------------------------------------------------------------------------------
const hex = (cp) => 'U+' + cp.toString(16).toUpperCase();
const chr = (cp) => String.fromCodePoint(cp);
const syllables1 = new Set(ranges.map((r) => r.syllable));
const covered = ranges.reduce((n, r) => n + level1.filter((c) => c.code >= r.first && c.code <= r.last).length, 0);
const letterSet = [...new Set(letters)].sort().join('');
console.log(`level 1: ${ranges.length} ranges, ${syllables1.size} syllables, ${covered} of ${level1.length} characters covered`);
console.log(`level 1: ${level1.filter((c) => c.alternate).length} characters take a reading other than kMandarin's first, ` +
  `${misfits.length} fit none of their readings:`);
for (const c of misfits)
  console.log(`  ${c.code} ${chr(c.cp)} ${hex(c.cp)} readings ${c.readings.join('/')} -> ${c.syllable}`);
const l2covered = level2.filter((c) => c.syllable).length;
console.log(`level 2: ${l2covered} of ${level2.length} characters, ${new Set(level2.map((c) => c.syllable)).size} syllables, ` +
  `${level2.filter((c) => !c.fromMandarin).length} without kMandarin`);
console.log(`first letters: ${letters.length} entries, ${letterSet.length} letters (${letterSet}), ` +
  `${noMandarin.length} without kMandarin (${noMandarinAtAll.length} of them with no Mandarin field, ` +
  `lettered by kCantonese: ${noMandarinAtAll.map((cp) => chr(cp)).join('')})`);
console.log(`syllables in all: ${syllablePool.length - 1}`);

if (process.argv.includes('--list')) {
  for (const r of ranges)
    console.log(`${r.first}-${r.last} ${r.syllable}`);
}
if (process.argv.includes('--check')) {
  const committed = fs.existsSync(OUT) ? fs.readFileSync(OUT, 'utf8') : '';
  if (committed !== text)
    die(`${path.relative(process.cwd(), OUT)} differs from the generator's output`);
  console.log('committed table is up to date');
} else {
  fs.writeFileSync(OUT, text);
  console.log('wrote ' + OUT);
}

#!/usr/bin/env node
// Generates resources/data/card_bin.json, the input of the card-BIN table builder, from the bank
// list of the npm package bankcardinfo (github.com/navyxie/bankcardinfo; its package.json says
// ISC). Each bank of that list carries card patterns of the form /^(BIN|BIN|...)\d{n}$/; the BINs
// of all its patterns, in order and without repeats, become the bank's "binNum".
//
//   (cd tools/generators && npm install) && node tools/generators/card_bins.js [--check]
//
// Output: a JSON array of {bankName, bankCode, binNum} in the package's order (the order decides
// which bank wins when BINs of two banks prefix the same number), binNum being the BINs joined
// by ";".
'use strict';

const fs = require('fs');
const path = require('path');
const { writeOrCheck } = require('./output');
const vm = require('vm');

const OUT = path.resolve(__dirname, '../../resources/data/card_bin.json');
const pkgDir = path.dirname(require.resolve('bankcardinfo/package.json'));
const version = require('bankcardinfo/package.json').version;

// The list is a local of the package's module; take its literal and evaluate it on its own.
const source = fs.readFileSync(path.join(pkgDir, 'index.js'), 'utf8');
const start = source.indexOf('var bankcardList = [');
const end = source.indexOf('\n  }]\n', start);
if (start < 0 || end < 0)
  throw new Error('bankcardinfo: bank list not found in index.js');
const literal = source.slice(source.indexOf('[', start), end + '\n  }]'.length);
const banks = vm.runInNewContext('(' + literal + ')', Object.create(null), { timeout: 1000 });

const out = [];
const owners = new Map();
for (const bank of banks) {
  const bins = [];
  for (const p of bank.patterns) {
    const m = /^\^\(([0-9|]+)\)\\d\{[0-9]+\}\$$/.exec(p.reg.source);
    if (!m)
      throw new Error(`bankcardinfo: unexpected pattern ${p.reg.source} of ${bank.bankName}`);
    for (const bin of m[1].split('|')) {
      if (!bins.includes(bin))
        bins.push(bin);
    }
  }
  for (const bin of bins) {
    if (!owners.has(bin))
      owners.set(bin, []);
    owners.get(bin).push(bank.bankCode);
  }
  out.push({ bankName: bank.bankName, bankCode: bank.bankCode, binNum: bins.join(';') });
}

const text = '[\n' + out.map((b) => JSON.stringify(b)).join(',\n') + '\n]\n';
const shared = [...owners].filter(([, o]) => new Set(o).size > 1);
console.log(`bankcardinfo ${version}: ${out.length} entries, ${new Set(out.map((b) => b.bankCode)).size} bank codes, ` +
  `${owners.size} distinct BINs, ${shared.length} BINs listed under more than one bank`);

writeOrCheck(OUT, text);

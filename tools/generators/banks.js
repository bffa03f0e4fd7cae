#!/usr/bin/env node
// Generates tools/devserver/data/banks.json, the banks to which the local business server lets a
// merchant settle, from the banks of the card-BIN table (resources/data/card_bin.json, made by
// card_bins.js from the npm package bankcardinfo) and the regions of the region store
// (resources/data/cityCode.json, made by regions.js).
//
//   node tools/generators/banks.js [--check]
//
// What is ours, not the source's:
//   - which banks are offered: the mainland's domestic banks; banks of Hong Kong, Macao and abroad
//     and card or finance companies are left out, and a bank code the source gives to two banks
//     (NCB) too. One code per bank name: where the source lists a name under two codes, the first
//     code is kept.
//   - the rank of each bank in the bank picker (`marketActivitySort`): 101-200 the cooperating
//     banks, 201-300 the popular ones, above 300 the others in the source's order.
//   - the three-digit bank category that starts the bank's 12-digit union numbers: the national
//     banks' own categories, 313 city commercial banks, 314 rural commercial banks, 320 village
//     banks, 402 rural credit cooperatives.
//   - where a regional bank has branches: the province or city its name starts with, else a
//     short table; the national banks have branches everywhere.
//
// Output: a JSON array of {bankCode, bankName, marketActivitySort, category, area}, area being
// the division-code prefixes (two digits a province, four a city) of a regional bank's branches
// and empty for a national bank.
'use strict';

const fs = require('fs');
const path = require('path');
const { writeOrCheck } = require('./output');

const ROOT = path.resolve(__dirname, '../..');
const OUT = path.join(ROOT, 'tools/devserver/data/banks.json');
const cardBins = JSON.parse(fs.readFileSync(path.join(ROOT, 'resources/data/card_bin.json'), 'utf8'));
const provinces = JSON.parse(fs.readFileSync(path.join(ROOT, 'resources/data/cityCode.json'), 'utf8'));

const LEFT_OUT = new Set([
  'HSBC', 'SCB', 'CITI', 'HKBEA', 'DSB', 'WHB', 'DBS', 'FGXYBANK', 'DYBANK', 'DIYEBANK', 'HQBANK',
  'HSB', 'CYB', 'TFB', // banks of Hong Kong, Macao and abroad
  'BCCC', 'AEON', 'MABDA', // card and finance companies
  'NCB', // one code for 南洋商业银行 and 南昌银行
]);

// The national banks (and two regional ones) with a category of their own.
const OWN_CATEGORY = {
  ICBC: '102', ABC: '103', BOC: '104', CCB: '105', COMM: '301', CITIC: '302', CEB: '303',
  HXBANK: '304', CMBC: '305', GDB: '306', SPABANK: '307', CMB: '308', CIB: '309', SPDB: '310',
  EGBANK: '315', CZBANK: '316', BOHAIB: '318', PSBC: '403', HSBANK: '319', SHRCB: '322',
};
const REGIONAL_WITH_OWN_CATEGORY = new Set(['HSBANK', 'SHRCB']);

const COOPERATING = ['CMBC', 'SPABANK'];
const POPULAR = ['ICBC', 'CCB', 'ABC', 'BOC', 'COMM', 'CMB', 'PSBC'];

// Regional banks whose name names no province or city.
const AREA_BY_HAND = {
  HSBANK: ['34'], // 徽商银行: Anhui
  HKB: ['4201'], // 汉口银行: Wuhan
  SJBANK: ['21'], // 盛京银行: Liaoning
  BSB: ['1502'], // 包商银行: Baotou
  DAQINGB: ['23'], // 龙江银行: Heilongjiang
  HRXJB: ['43'], // 华融湘江银行: Hunan
  QSBANK: ['3703'], // 齐商银行: Zibo
  QLB: ['3701'], // 齐鲁银行: Jinan
};

// Short names of the provinces and of the prefecture-level cities, with their code prefixes.
const places = [];
for (const p of provinces) {
  const provinceCode = p.region[0].region[0].code.slice(0, 2);
  const provinceShort = p.name.replace(/(省|市|壮族自治区|回族自治区|维吾尔自治区|自治区)$/, '');
  places.push({ name: provinceShort, code: provinceCode, province: true });
  for (const c of p.region) {
    if (!/市$/.test(c.name) || c.region.length === 0)
      continue;
    places.push({ name: c.name.replace(/市$/, ''), code: c.region[0].code.slice(0, 4), province: false });
  }
}

function areaOf(bank) {
  if (AREA_BY_HAND[bank.bankCode])
    return AREA_BY_HAND[bank.bankCode];
  // The longest place name the bank's name starts with; a province wins over a city of the same
  // name (吉林银行 is the province's bank).
  let best = null;
  for (const place of places) {
    if (!bank.bankName.startsWith(place.name))
      continue;
    if (!best || place.name.length > best.name.length || (place.name.length === best.name.length && place.province))
      best = place;
  }
  if (!best)
    throw new Error(`no area for the regional bank ${bank.bankCode} ${bank.bankName}`);
  return [best.code];
}

function categoryOf(bank) {
  if (OWN_CATEGORY[bank.bankCode])
    return OWN_CATEGORY[bank.bankCode];
  if (/农村商业银行|农商银行/.test(bank.bankName))
    return '314';
  if (/村镇银行/.test(bank.bankName))
    return '320';
  if (/农村信用|信用合作|信用社/.test(bank.bankName))
    return '402';
  return '313';
}

const names = new Set();
const codes = new Set();
const banks = [];
for (const entry of cardBins) {
  if (LEFT_OUT.has(entry.bankCode) || names.has(entry.bankName) || codes.has(entry.bankCode))
    continue;
  names.add(entry.bankName);
  codes.add(entry.bankCode);
  banks.push({ bankCode: entry.bankCode, bankName: entry.bankName });
}
for (const code of [...COOPERATING, ...POPULAR, ...Object.keys(OWN_CATEGORY), ...Object.keys(AREA_BY_HAND)]) {
  if (!codes.has(code))
    throw new Error(`bank ${code} of the tables is not in card_bin.json`);
}

let other = 300;
const out = banks.map((bank) => {
  const category = categoryOf(bank);
  const national = OWN_CATEGORY[bank.bankCode] && !REGIONAL_WITH_OWN_CATEGORY.has(bank.bankCode);
  let rank;
  if (COOPERATING.includes(bank.bankCode))
    rank = 101 + COOPERATING.indexOf(bank.bankCode);
  else if (POPULAR.includes(bank.bankCode))
    rank = 201 + POPULAR.indexOf(bank.bankCode);
  else
    rank = ++other;
  return {
    bankCode: bank.bankCode,
    bankName: bank.bankName,
    marketActivitySort: String(rank),
    category,
    area: national ? [] : areaOf(bank),
  };
});

const text = '[\n' + out.map((b) => JSON.stringify(b)).join(',\n') + '\n]\n';
const regional = out.filter((b) => b.area.length > 0).length;
console.log(`${out.length} banks (${out.length - regional} national, ${regional} regional) ` +
  `of ${new Set(cardBins.map((b) => b.bankCode)).size} bank codes in card_bin.json`);

writeOrCheck(OUT, text);

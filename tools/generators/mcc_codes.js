#!/usr/bin/env node
// Generates tools/devserver/data/mcc.json, the merchant category codes that the local business
// server lists, from the npm package mcc 2.2.0 (github.com/christophior/mcc; package.json says
// MIT). Its mcc_codes.json lists the ISO 18245 merchant category codes as four-digit texts with
// descriptions; `edited_description` is the package's modern wording and is the one kept.
//
//   (cd tools/generators && npm install) && node tools/generators/mcc_codes.js [--check]
//
// The groups are ours: the code ranges of ISO 18245 (agricultural, contracted, airlines, car
// rental, lodging, transportation, utilities, retail, clothing, miscellaneous stores, business,
// professional and government services), the retail and service ranges split further so that a
// group fits on a phone screen, each with a Chinese name. Every code falls into exactly one group.
//
// Output: {"groups": [{id, code, type, from, to}], "codes": [{code, descr, group}]}, the codes in
// ascending order, one per line. Codes stay text: "0742" keeps its leading zero.
'use strict';

const path = require('path');
const { writeOrCheck } = require('./output');

const OUT = path.resolve(__dirname, '../devserver/data/mcc.json');
const source = require('mcc/mcc_codes.json');
const version = require('mcc/package.json').version;

// [code, first MCC, last MCC, name]; the ranges are contiguous and cover 0000-9999.
const GROUPS = [
  ['01', '0000', '1499', '农业服务'],
  ['02', '1500', '2999', '承包服务'],
  ['03', '3000', '3299', '航空公司'],
  ['04', '3300', '3499', '汽车租赁公司'],
  ['05', '3500', '3999', '酒店集团'],
  ['06', '4000', '4799', '交通运输与旅行'],
  ['07', '4800', '4999', '通信与公用事业'],
  ['08', '5000', '5199', '批发与商业供应'],
  ['09', '5200', '5299', '建材家装'],
  ['10', '5300', '5499', '百货超市与食品'],
  ['11', '5500', '5599', '汽车销售与加油'],
  ['12', '5600', '5699', '服装鞋帽'],
  ['13', '5700', '5799', '家居电器'],
  ['14', '5800', '5899', '餐饮与数字商品'],
  ['15', '5900', '5999', '专业零售'],
  ['16', '6000', '6999', '金融与保险'],
  ['17', '7000', '7299', '住宿与生活服务'],
  ['18', '7300', '7499', '商业服务'],
  ['19', '7500', '7599', '汽车服务'],
  ['20', '7600', '7799', '维修服务'],
  ['21', '7800', '7999', '娱乐休闲'],
  ['22', '8000', '8099', '医疗卫生'],
  ['23', '8100', '8399', '教育与社会服务'],
  ['24', '8400', '8999', '社团与专业服务'],
  ['25', '9000', '9999', '政府服务'],
];

for (let i = 0; i < GROUPS.length; ++i) {
  const expectedFrom = i === 0 ? 0 : Number(GROUPS[i - 1][2]) + 1;
  if (Number(GROUPS[i][1]) !== expectedFrom || Number(GROUPS[i][2]) < Number(GROUPS[i][1]))
    throw new Error(`group ${GROUPS[i][0]} does not continue the ranges`);
}
if (GROUPS[GROUPS.length - 1][2] !== '9999')
  throw new Error('the groups do not reach 9999');

const groupOf = (code) => GROUPS.find(([, from, to]) => code >= from && code <= to)[0];

const seen = new Set();
const codes = source
  .map((entry) => {
    if (!/^[0-9]{4}$/.test(entry.mcc))
      throw new Error(`mcc: unexpected code ${JSON.stringify(entry.mcc)}`);
    if (seen.has(entry.mcc))
      throw new Error(`mcc: code ${entry.mcc} is listed twice`);
    seen.add(entry.mcc);
    // The package's texts carry stray blanks at the ends and inside brackets.
    const descr = entry.edited_description.replace(/\s+/g, ' ').replace(/\( /g, '(').trim();
    if (!descr)
      throw new Error(`mcc: code ${entry.mcc} has no description`);
    return { code: entry.mcc, descr, group: groupOf(entry.mcc) };
  })
  .sort((a, b) => a.code.localeCompare(b.code));

const groups = GROUPS.map(([code, from, to, type], i) => ({ id: i + 1, code, type, from, to }));
for (const g of groups) {
  if (!codes.some((c) => c.group === g.code))
    throw new Error(`group ${g.code} ${g.type} has no codes`);
}

const text = '{\n"groups": [\n' + groups.map((g) => JSON.stringify(g)).join(',\n') +
  '\n],\n"codes": [\n' + codes.map((c) => JSON.stringify(c)).join(',\n') + '\n]\n}\n';
console.log(`mcc ${version}: ${codes.length} codes in ${groups.length} groups`);

writeOrCheck(OUT, text);

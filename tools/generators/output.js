// The last step of the generators: write the generated text to its committed file, or, with
// --check on the command line, fail when the committed file differs from it.
'use strict';

const fs = require('fs');
const path = require('path');

function writeOrCheck(file, text) {
  if (process.argv.includes('--check')) {
    if (!fs.existsSync(file) || fs.readFileSync(file, 'utf8') !== text) {
      console.error(`${file} differs from the generator's output`);
      process.exit(1);
    }
    console.log('committed file is up to date');
  } else {
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, text);
    console.log('wrote ' + file);
  }
}

module.exports = { writeOrCheck };

// The messages between the page and the module come from one table
// (src/host/web/page/messages.json): the module's header is made from it by the
// build, and the page's scripts name only what it holds. The player's keys in it
// are host/core/player.h's PlayerKey, in order.
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');

const [pageDir, playerHeader, hostSource] = process.argv.slice(2);
const table = JSON.parse(fs.readFileSync(path.join(pageDir, 'messages.json'), 'utf8'));

// PlayerKey's enumerators in order: kPause, kStep, ...
const header = fs.readFileSync(playerHeader, 'utf8');
const body = header.match(/enum class PlayerKey \{([^}]*)\}/)[1];
const enumerators = [...body.matchAll(/^\s*k(\w+)\s*,/gm)].map((m) => m[1]);
const fromTable = Object.entries(table.playerKey).sort((a, b) => a[1] - b[1]);
assert.deepStrictEqual(fromTable.map(([name]) => name[0].toUpperCase() + name.slice(1)), enumerators,
  'the table\'s player keys are PlayerKey\'s, in order');
fromTable.forEach(([name, value], i) => assert.strictEqual(value, i, `playerKey.${name} is PlayerKey's ${i}`));

// Every group's numbers are distinct.
for (const [group, names] of Object.entries(table)) {
  const values = Object.values(names);
  assert.strictEqual(new Set(values).size, values.length, `${group}: each number once`);
}

// The page's scripts take the names from the table, and name only what it has.
const used = {input: 'INPUT', playerKey: 'PLAYER', state: 'STATE'};
for (const file of fs.readdirSync(pageDir).filter((f) => f.endsWith('.js'))) {
  const text = fs.readFileSync(path.join(pageDir, file), 'utf8');
  assert(!/\b(INPUT|PLAYER|STATE)\s*=\s*\{/.test(text), `${file} keeps no table of its own`);
  for (const [group, alias] of Object.entries(used)) {
    for (const m of text.matchAll(new RegExp(`\\b${alias}\\.(\\w+)`, 'g'))) {
      assert(m[1] in table[group], `${file}: ${alias}.${m[1]} is not in messages.json's ${group}`);
    }
  }
}

// The module: no numbers of its own for them.
const host = fs.readFileSync(hostSource, 'utf8');
assert(/#include "page_messages.h"/.test(host), 'web_host.cpp takes the table\'s header');
assert(!/enum (class )?(Input|State)\b/.test(host), 'web_host.cpp keeps no enum of its own');
console.log('the page and the module name their messages from one table');

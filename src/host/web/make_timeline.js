// The page's timeline from a headless run's trace: each scene with the machine time
// it begins and ends (seconds), as JSON.
//   node make_timeline.js TRACE OUT.json
'use strict';
const fs = require('fs');
const [traceFile, outFile] = process.argv.slice(2);
const scenes = [];
for (const line of fs.readFileSync(traceFile, 'utf8').split('\n')) {
  if (!line) continue;
  const e = JSON.parse(line);
  if (e.event !== 'scene' || !e.name.startsWith('Run')) continue;
  if (e.phase === 'begin') scenes.push({name: e.name, begin: e.t, end: e.t});
  else if (scenes.length) scenes[scenes.length - 1].end = e.t;
}
if (scenes.length === 0) {
  console.error(`make_timeline.js: no scenes in ${traceFile}`);
  process.exit(1);
}
fs.writeFileSync(outFile, JSON.stringify(scenes) + '\n');

// The processor time of a process and all its descendants, from /proc, in clock ticks.
'use strict';
const fs = require('fs');

const TICKS = 100;  // USER_HZ: /proc's clock ticks a second on Linux

// The processes under pid, and their processor time in clock ticks.
function treeTicks(root) {
  const children = new Map();
  const ticks = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
    } catch {
      continue;
    }
    const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    const ppid = Number(f[1]);
    if (!children.has(ppid)) children.set(ppid, []);
    children.get(ppid).push(Number(name));
    ticks.set(Number(name), Number(f[11]) + Number(f[12]));
  }
  let total = 0;
  const stack = [root];
  while (stack.length) {
    const p = stack.pop();
    total += ticks.get(p) || 0;
    stack.push(...(children.get(p) || []));
  }
  return total;
}

module.exports = {treeTicks, TICKS};

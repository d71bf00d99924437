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

// The share of one core (in per cent) each process tree under pids takes over the
// same stretch of wall time. Measured side by side, the trees meet the same machine:
// on a shared one its speed moves from minute to minute, by a third at times, so two
// figures measured one after the other differ by more than what they measure.
async function sharesSideBySide(pids, seconds) {
  const before = pids.map(treeTicks), t0 = Date.now();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const after = pids.map(treeTicks), wall = (Date.now() - t0) / 1000;
  return after.map((t, i) => 100 * (t - before[i]) / TICKS / wall);
}

module.exports = {treeTicks, TICKS, sharesSideBySide};

// The page's sound path without a browser: the module's samples in each output mode of
// the set-up screens made into the 16-bit stereo the worklet takes, and the worklet
// playing what it gets in order, across pieces, with silence when it runs dry.
//   node sound_test.js PAGE_DIR
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');

const pageDir = process.argv[2];
const {toStereo16} = require(path.resolve(pageDir, 'stereo16.js'));
let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) ++failures;
}
const same = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);

// Three sample frames in each mode, from first = 1 with one frame of silence before.
const heap = new Uint8Array(64);
const at = 8;  // where the module's samples lie
function put(values, bits) {
  heap.fill(0xAA);
  if (bits === 16) new Int16Array(heap.buffer, at, values.length).set(values);
  else heap.set(values, at);
}
const modes = [
  {what: '16-bit stereo', bits: 16, channels: 2, input: [1, -1, 32767, -32768, 5, 6], want: [0, 0, 32767, -32768, 5, 6]},
  {what: '16-bit mono', bits: 16, channels: 1, input: [7, -300, 32767], want: [0, 0, -300, -300, 32767, 32767]},
  {what: '8-bit stereo', bits: 8, channels: 2, input: [0, 0, 255, 0, 128, 129], want: [0, 0, 32512, -32768, 0, 256]},
  {what: '8-bit mono', bits: 8, channels: 1, input: [9, 0, 255], want: [0, 0, -32768, -32768, 32512, 32512]},
];
for (const m of modes) {
  put(m.input, m.bits);
  const got = Array.from(toStereo16(heap, at, 3, m.channels, m.bits, 1, 1));
  check(same(got, m.want), `${m.what}: ${JSON.stringify(got)}`);
}
put([1, 2, 3, 4], 16);
check(same(Array.from(toStereo16(heap, at, 2, 2, 16, 2, 0)), []), 'every frame dropped: nothing');

// The worklet, in a scope of its own as the browser gives it.
let Processor = null;
const scope = {
  AudioWorkletProcessor: class {
    constructor() {
      this.port = {onmessage: null};
    }
  },
  registerProcessor: (name, cls) => {
    Processor = cls;
  },
};
vm.runInNewContext(fs.readFileSync(path.join(pageDir, 'audio_worklet.js'), 'utf8'), scope);
const out = new Processor();
const send = (data) => out.port.onmessage({data});
function quantum() {
  const left = new Float32Array(128).fill(NaN), right = new Float32Array(128).fill(NaN);
  out.process([], [[left, right]]);
  return [left, right];
}
// 100 frames then 200 frames: ramps, left up and right down.
const piece = (from, n) => {
  const s = new Int16Array(2 * n);
  for (let i = 0; i < n; ++i) {
    s[2 * i] = (from + i) * 64;
    s[2 * i + 1] = -(from + i) * 64;
  }
  return s;
};
send({samples: piece(0, 100)});
send({samples: piece(100, 200)});
const [l1, r1] = quantum(), [l2, r2] = quantum(), [l3, r3] = quantum();
const ramp = (l, r, from, n) => {
  for (let i = 0; i < n; ++i) if (l[i] !== (from + i) * 64 / 32768 || r[i] !== -(from + i) * 64 / 32768) return false;
  return true;
};
check(ramp(l1, r1, 0, 128) && ramp(l2, r2, 128, 128), 'two pieces play in order across a quantum\'s edge, as floats');
check(ramp(l3, r3, 256, 44) && l3.subarray(44).every((v) => v === 0) && r3.subarray(44).every((v) => v === 0), 'run dry: silence after the last sample');
send({samples: piece(0, 500)});
send({reset: true});
check(quantum()[0].every((v) => v === 0), 'a reset drops what was queued');

process.exit(failures ? 1 : 0);

// The page in a headless browser (Debian's Chromium or Firefox ESR), from a local server
// serving the site folder, as a visitor meets it: no console error, no failed request;
// one click plays with sound; the set-up screens done by clicks alone and by keys;
// every control reached with Tab and pressed with Enter; "?" lists the keys; Esc ends
// the show and the end offers to watch again; the canvas at chosen show times, reached
// by a link and by seeking back, equals the native --screenshot of the start of that
// time's display frame, where a seek lands, pixel for pixel (320x200, before scaling),
// however long the set-up screens took; the whole show in the fast mode; what a browser
// lacks (WebAssembly, Web Audio) and a download that fails, each a page that says so.
// In Chromium besides: a server that sends .wasm with another type, taps on a touch
// screen, and a page that is not secure.
//   node page_test.js ENGINE WEB_SITE NATIVE_BUILD
'use strict';
const {execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const {Browser, serve, sleep} = require('./browser.js');

const engine = process.argv[2];
const [webDir, nativeDir] = process.argv.slice(3).map((p) => path.resolve(p));
const RUN = 'seed=1&timeofday=12:00:00';
// The title and the mirror show each pixel row on two scan lines, the flight on three.
const SHOTS = [10.5, 45.25, 110.125];
const LINES_PER_ROW = {10.5: 2, 45.25: 2, 110.125: 3};
// Paused where a link or a seek put it, its frame drawn: none still due.
const LANDED = `moltraPage.state === 'paused' && moltraPage.frames > 0 && moltra.lastFrameDue() === 0`;

// A seek lands on the start of the display frame on the screen at t: retrace n at
// n * 359200 dots of 1/25175000 s, rounded up to the nanosecond (pc/vga_timing.cpp).
function frameStart(t) {
  const ns = BigInt(Math.round(t * 1e9));
  const n = ns * 25175000n / 1000000000n / 359200n;
  const start = (n * 359200n * 1000000000n + 25175000n - 1n) / 25175000n;
  return `${start / 1000000000n}.${String(start % 1000000000n).padStart(9, '0')}`;
}

// An indexed 8-bit PNG as the native program writes it, as RGB rows.
function readIndexedPng(file) {
  const png = fs.readFileSync(file);
  let pos = 8, width = 0, height = 0, palette = null;
  const idat = [];
  while (pos < png.length) {
    const len = png.readUInt32BE(pos), type = png.toString('ascii', pos + 4, pos + 8);
    const data = png.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[9] !== 3 || data[12] !== 0) throw new Error(`${file}: not 8-bit indexed`);
    } else if (type === 'PLTE') palette = data;
    else if (type === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const rgb = Buffer.alloc(width * height * 3);
  const prev = Buffer.alloc(width), line = Buffer.alloc(width);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (width + 1)];
    for (let x = 0; x < width; ++x) {
      const v = raw[y * (width + 1) + 1 + x], a = x ? line[x - 1] : 0, b = prev[x], c = x ? prev[x - 1] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const pred = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      line[x] = (v + pred) & 255;
    }
    for (let x = 0; x < width; ++x) palette.copy(rgb, (y * width + x) * 3, line[x] * 3, line[x] * 3 + 3);
    line.copy(prev);
  }
  return {width, height, rgb};
}

let failures = 0, passes = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (ok) ++passes; else ++failures;
}

// The canvas's scan-out (each pixel row on lines of the 400 scan lines; the canvas holds
// 400 of them, or 200 when they come in equal pairs) against a screenshot, which holds
// the even scan lines: pixel row r is its line ceil(lines * r / 2), the even one of r's
// first two scan lines. A row only on odd lines (the flight's last, on line 399) is
// not in the screenshot.
async function compareCanvas(b, shot, lines, what) {
  const [height, rgba] = await b.eval(`(() => { const c = moltraPage.sourceCanvas;
    return [c.height, Array.from(c.getContext('2d').getImageData(0, 0, 320, c.height).data)]; })()`);
  let differ = 0, compared = 0;
  for (let y = 0; y < 400; ++y) {
    const row = Math.ceil(lines * Math.floor(y / lines) / 2);
    if (row >= 200) continue;
    for (let x = 0; x < 320; ++x) {
      const i = (Math.floor(y * height / 400) * 320 + x) * 4, j = (row * 320 + x) * 3;
      if (rgba[i] !== shot.rgb[j] || rgba[i + 1] !== shot.rgb[j + 1] || rgba[i + 2] !== shot.rgb[j + 2]) ++differ;
      ++compared;
    }
  }
  check(differ === 0, `${what}: the canvas equals the native screenshot (${differ} of ${compared} pixels differ)`);
}

async function canvasPixels(b) {
  return b.eval(`(() => { const c = moltraPage.sourceCanvas;
    return Array.from(c.getContext('2d').getImageData(0, 0, 320, c.height).data); })()`);
}

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'moltra-page-'));
  const shots = {};
  execFileSync(path.join(nativeDir, 'moltra'), ['--headless', '--seed', '1', '--time-of-day', '12:00:00',
    ...SHOTS.flatMap((t) => ['--screenshot', `${frameStart(t)}=${path.join(work, `${t}.png`)}`])],
  {cwd: nativeDir, stdio: ['ignore', 'ignore', 'inherit']});
  for (const t of SHOTS) shots[t] = readIndexedPng(path.join(work, `${t}.png`));

  const server = await serve(webDir);
  const b = await Browser.launch({engine, width: 960, height: 720});
  console.log(`${engine}: ${await b.browser.version()}`);
  const noProblems = (what) => check(b.problems.length === 0, `${what}: no console error${b.problems.length ? ': ' + b.problems.join('; ') : ''}`);
  const text = (id) => b.eval(`document.getElementById(${JSON.stringify(id)}).textContent`);
  const visible = (id) => b.eval(`(() => { const e = document.getElementById(${JSON.stringify(id)});
    return !!e && !e.closest('[hidden]') && e.getClientRects().length > 0; })()`);
  try {
    // The landing: the poster and Play at once; one click of the mouse plays with sound.
    await b.goto(`${server.url}index.html?${RUN}`);
    check(await visible('start') && await visible('sound-setup'), 'the landing offers Play and Sound set-up at once');
    await b.waitFor(`moltraPage.state === 'ready'`, 20000, 'the files loaded');
    await b.click('#start');
    await b.waitFor(`moltraPage.state === 'playing'`, 10000, 'the show after one click on Play');
    await b.waitFor(`moltraPage.soundLevel() > 0.01`, 15000, 'sound at the output');
    check(await b.eval(`moltraPage.audio === 'worklet' && moltraPage.soundState() === 'running'`),
          'one click on Play: the show plays, its sound through the AudioWorklet, seen by an analyser');
    // The sound's queue in step with the pictures: kept, not put right at every piece (a
    // late wake-up on a busy machine may put right a little). Firefox here plays into a
    // stand-in for a sound device whose clock runs some 5% slow, which the page rightly
    // makes up for by dropping as much.
    const fixed = '[moltraPage.soundDropped + moltraPage.soundPadded, moltraPage.showTime]';
    const [fixedBefore, playedFrom] = await b.eval(fixed);
    await b.waitFor(`moltraPage.showTime > ${playedFrom + 3}`, 10000, 'three seconds of the show');
    const [fixedAfter, playedTo] = await b.eval(fixed);
    const fixedShare = (fixedAfter - fixedBefore) / 44100 / (playedTo - playedFrom);
    check(fixedShare < (engine === 'chromium' ? 0.1 : 0.2), `the sound kept in step with the pictures: ` +
          `${(100 * fixedShare).toFixed(1)}% of it dropped or put in over ${(playedTo - playedFrom).toFixed(1)} s`);

    // The keyboard alone: Tab reaches every control, Enter presses the one focused.
    await b.waitFor(`!document.getElementById('play').disabled`, 10000, 'the controls, once the scenes are known');
    const controls = await b.eval(`[...document.querySelectorAll('#controls button, #controls input, #timeline')]
      .filter((e) => !e.closest('[hidden]') && e.getClientRects().length > 0).map((e) => e.id)`);
    const reached = new Set();
    for (let i = 0; i < controls.length + 4; ++i) {
      await b.key('Tab', {holdMs: 10});
      reached.add(await b.eval('document.activeElement && document.activeElement.id'));
    }
    const missed = controls.filter((id) => !reached.has(id));
    check(missed.length === 0, `Tab reaches every control (${controls.join(' ')})${missed.length ? ': not ' + missed.join(' ') : ''}`);
    // Headless Firefox's window never has the system's focus (document.hasFocus() is
    // false), and without it Firefox gives a focused button no press for Enter or Space.
    if (engine === 'chromium') {
      await b.eval(`document.getElementById('play').focus()`);
      await b.key('Enter', {holdMs: 10});
      await b.waitFor(`moltraPage.state === 'paused'`, 5000, 'the pause by Enter on the focused Play button');
      await b.key('Enter', {holdMs: 10});
      await b.waitFor(`moltraPage.state === 'playing'`, 5000, 'playing again by Enter');
      check(true, 'Enter on the focused Play button pauses and plays');
    }
    await b.key('KeyM', {holdMs: 10});
    check(await b.eval(`moltraPage.soundGain() === 0 && document.getElementById('mute').getAttribute('aria-label') === 'Sound on'`),
          'M mutes, and the mute button says so');
    await b.key('KeyM', {holdMs: 10});
    check(await b.eval(`moltraPage.soundGain() > 0`), 'M again: the sound is heard again');
    await b.eval(`document.getElementById('screen').focus()`);
    await b.key('Slash', {holdMs: 10, shift: true});
    await b.waitFor(`document.getElementById('help').open`, 3000, 'the list of keys after "?"');
    check((await text('help')).includes('Space') && await b.eval(`moltraPage.state === 'playing'`), '"?" lists the keys, and reaches no player key');
    await b.key('Escape', {holdMs: 10});
    await b.waitFor(`!document.getElementById('help').open`, 3000, 'the list closed by Esc');
    check(await b.eval(`moltraPage.state === 'playing'`), 'Esc closes the list and leaves the show playing');
    await b.key('Escape');
    await b.waitFor(`moltraPage.state === 'ended'`, 5000, 'the end after Esc');
    const said = await text('end-message');
    check(said === 'The show has ended.' && await visible('again') && await visible('end-link'),
          `Esc ends the show; the page says "${said}" and offers Watch again and Copy link`);
    await b.waitFor(`moltraPage.soundState() === 'suspended'`, 2000, 'the sound output at rest after the end');
    noProblems('one click, the keyboard and the end');

    // The set-up screens by clicks alone: a click on a choice selects and confirms it.
    await b.goto(`${server.url}index.html?${RUN}`);
    await b.waitFor(`moltraPage.state === 'ready'`, 20000);
    await b.click('#sound-setup');
    const clickChoice = async (label) => {
      const [x, y] = await b.eval(`(() => { const r = document.getElementById('text').getBoundingClientRect();
        const c = moltraPage.setupChoices.find((c) => c.label === ${JSON.stringify(label)});
        return [r.left + r.width / 2, r.top + (c.row + 0.5) * r.height / 25]; })()`);
      await b.tab.mouse.click(x, y);
    };
    const screens = [['Select Sound Card', 'Web Audio'], ['Mixing Rate', '22050 Hz'], ['Output Mode', '8-bit mono']];
    for (const [title, choice] of screens) {
      await b.waitFor(`moltraPage.textScreen && moltraPage.textScreen.includes(${JSON.stringify(title)}) &&
        moltraPage.setupChoices.some((c) => c.label === ${JSON.stringify(choice)})`, 10000, title);
      if (title === 'Select Sound Card') {
        const labels = await b.eval('moltraPage.setupChoices.map((c) => c.label)');
        check(labels.includes('Web Audio') && labels.includes('No Sound'), `the set-up screen offers ${labels.join(', ')}`);
        check(await visible('setup-keys'), 'the set-up screens show their Up, Down, Enter and Esc for any pointer');
      }
      if (title === 'Output Mode') {
        const summary = await b.eval('moltraPage.textScreen.slice(160, 240).trim()');
        check(/Web Audio\s+22050 Hz/.test(summary), `a click on a choice selects and confirms it: "${summary}"`);
      }
      await clickChoice(choice);
    }
    await b.waitFor(`moltraPage.state === 'playing'`, 5000, 'the show after the set-up screens by clicks');
    await b.waitFor(`moltraPage.soundLevel() > 0.01`, 15000, 'sound after the set-up by clicks');
    check(true, 'the set-up screens done by clicks alone: a card, a rate and a mode chosen, and the show plays with sound');
    noProblems('the set-up screens by clicks');

    // And by keys, as on the PC.
    await b.goto(`${server.url}index.html?${RUN}`);
    await b.waitFor(`moltraPage.state === 'ready'`, 20000);
    await b.click('#sound-setup');
    await b.waitFor(`moltraPage.textScreen && moltraPage.textScreen.includes('Select Sound Card')`, 10000);
    for (const title of ['Mixing Rate', 'Output Mode']) {
      await b.key('Enter');
      await b.waitFor(`moltraPage.textScreen.includes(${JSON.stringify(title)})`, 5000, title);
    }
    await b.key('Enter');
    await b.waitFor(`moltraPage.state === 'playing'`, 5000, 'the show after the set-up screens');
    check(true, 'the set-up screens come and go with Enter');
    // A link copied after the set-up screens opens, in a fresh page without them, the
    // same picture: the show's clock counts from its start, and the screens' length
    // rides along. The moment is one where display frames and timer ticks fall apart.
    await b.waitFor(`document.querySelectorAll('#timeline .scene').length === 9`, 10000, 'the timeline');
    const marks = await b.eval(`[...document.querySelectorAll('#timeline .scene')].map((d) => d.title).join(', ')`);
    const clock = await b.eval(`document.getElementById('time').textContent`);
    check(marks.startsWith('Title at 0:00.0, Plane at 0:20.4') && clock.endsWith('/ 2:53'),
          `the timeline and the clock count show time: ${marks}; ${clock}`);
    await b.eval(`moltraPage.seekTo(60.3)`);
    await b.eval(`document.getElementById('screen').focus()`);
    await b.key('Space');
    await b.waitFor(`moltraPage.state === 'paused' && Math.abs(moltraPage.showTime - 60.3) < 0.1`, 30000,
                    'paused at 1:00.3');
    await sleep(200);  // the landing's frame drawn
    const copied = await canvasPixels(b);
    const shared = await b.eval('moltraPage.momentLink()');
    const began = await b.eval('moltraPage.showBegan');
    check(began > 0 && /&setup=\d+\.\d{3}&start=60\.\d{3}&pause$/.test(shared),
          `after ${began.toFixed(3)} s in the set-up screens the link is ${shared}`);
    await b.goto(`${shared}&autoplay`);
    await b.waitFor(`moltraPage.state === 'paused' && moltraPage.frames > 0`, 30000, 'the shared moment');
    const opened = await canvasPixels(b);
    check(copied.length === opened.length && copied.every((v, i) => v === opened[i]),
          'the shared link opens the picture it was copied at');
    noProblems('the set-up screens by keys and the link after them');

    // However long the set-up screens took (a link's setup= passes them unseen as long,
    // in machine time: a minute of them is no minute's wait, more than the landing is
    // given): the same timeline and length, the same picture at the same show time,
    // Home on 0:00, and a link copied there that opens that picture again.
    const flight = SHOTS[2];
    let showLength = null;
    for (const wait of [0, 10.0137, 60.0291]) {
      const query = `${RUN}${wait ? `&setup=${wait}` : ''}&start=${flight}&pause&autoplay`;
      await b.goto(`${server.url}index.html?${query}`);
      await b.waitFor(`${LANDED} && document.querySelectorAll('#timeline .scene').length === 9`, 30000,
                      `paused at ${flight} after ${wait} s`);
      const [began, firstMarks, total] = await b.eval(`[moltraPage.showBegan,
        [...document.querySelectorAll('#timeline .scene')].slice(0, 2).map((d) => d.title).join(', '),
        document.getElementById('time').textContent.split(' / ')[1]]`);
      showLength = showLength || total;
      check(began >= wait && began < wait + 0.055 && firstMarks === 'Title at 0:00.0, Plane at 0:20.4' &&
            total === showLength, `after ${wait} s in the set-up screens (the show began at ${began.toFixed(3)}): ` +
            `${firstMarks}, the show ${total} long`);
      await compareCanvas(b, shots[flight], LINES_PER_ROW[flight], `start=${flight} after ${wait} s in the set-up screens`);
      const copied = await canvasPixels(b);
      const shared = await b.eval('moltraPage.momentLink()');
      await b.goto(shared);
      await b.waitFor(`moltraPage.state === 'ready'`, 20000);
      await b.click('#start');
      await b.waitFor(LANDED, 30000, `the link ${shared}`);
      const opened = await canvasPixels(b);
      check(copied.every((v, i) => v === opened[i]), `its copied link opens that picture fresh: ${shared.split('?')[1]}`);
      await b.eval(`document.getElementById('screen').focus()`);
      await b.key('Home');
      await b.waitFor(`moltraPage.state === 'paused' && moltraPage.showTime < 0.015`, 30000, `Home after ${wait} s`);
      check(true, `Home lands on ${await b.eval(`document.getElementById('time').textContent`)}`);
    }
    noProblems('times after the set-up screens');

    // A moment by link, paused; then seeking back to an earlier one.
    for (const t of SHOTS) {
      await b.goto(`${server.url}index.html?${RUN}&start=${t}&pause&autoplay`);
      await b.waitFor(`moltraPage.state === 'paused' && moltraPage.frames > 0`, 30000, `paused at ${t}`);
      await compareCanvas(b, shots[t], LINES_PER_ROW[t], `start=${t}&pause`);
    }
    // The page's link to this moment says where it opens and opens on the same frame.
    const link = await b.eval('moltraPage.momentLink()');
    check(/seed=1&timeofday=12%3A00%3A00&start=110\.1\d\d&pause$/.test(link), `the link to the moment: ${link}`);
    await b.goto(link);
    const moment = await text('moment');
    check(/1:50\.1/.test(moment) && await visible('start'), `a link to a moment says where it opens: "${moment}"`);
    await b.waitFor(`moltraPage.state === 'ready'`, 20000);
    await b.click('#start');
    await b.waitFor(`moltraPage.state === 'paused' && moltraPage.frames > 0`, 30000, 'the linked moment after one click');
    await compareCanvas(b, shots[SHOTS[2]], LINES_PER_ROW[SHOTS[2]], 'the page\'s own link to that moment, one click');
    await b.click('#prev');  // back to the flight's start
    await b.waitFor(`moltraPage.state === 'paused'`, 30000);
    await b.eval(`moltraPage.seekTo(${SHOTS[0]})`);
    await b.waitFor(`moltraPage.state === 'paused' && Math.abs(moltraPage.showTime - ${SHOTS[0]}) < 0.015`, 30000,
                    'the seek back');
    await sleep(200);  // the frame's timer draws it
    await compareCanvas(b, shots[SHOTS[0]], LINES_PER_ROW[SHOTS[0]], `a seek back from ${SHOTS[2]} to ${SHOTS[0]}`);
    check(await b.eval(`moltraPage.soundState() === 'suspended'`), 'paused, the sound output rests');
    await b.eval(`document.getElementById('screen').focus()`);
    await b.key('Space');
    await b.waitFor(`moltraPage.state === 'playing' && moltraPage.soundState() === 'running'`, 5000, 'playing again');
    await b.waitFor(`moltraPage.soundLevel() > 0.01`, 5000, 'sound after the pause');
    check(true, 'Space plays on, with sound');
    // The system's media controls hear of the position when it jumps, not as it runs on.
    if (await b.eval('!!(navigator.mediaSession && navigator.mediaSession.setPositionState)')) {
      await b.eval(`(() => {
        const s = navigator.mediaSession, tell = s.setPositionState.bind(s);
        window.toldPositions = [];
        s.setPositionState = (state) => { window.toldPositions.push(state.position); tell(state); };
      })()`);
      const from = await b.eval('moltraPage.showTime');
      await b.waitFor(`moltraPage.showTime > ${from + 2.5}`, 10000, 'the show playing on');
      const told = await b.eval('window.toldPositions.length');
      await b.eval('moltraPage.seekTo(100)');
      await b.waitFor(`moltraPage.state === 'playing' && window.toldPositions.some((p) => Math.abs(p - 100) < 1)`,
                      30000, 'the position told after a seek');
      const positions = await b.eval('JSON.stringify(window.toldPositions)');
      check(told === 0, `the Media Session's position is told after a seek, not while the show plays on ` +
                        `(told ${positions} from ${from.toFixed(1)} s)`);
    }
    noProblems('the links and seeks');

    // The study view: opened by a link, in step with the frame on the screen (a step
    // back shows the frame before), closed by I and opened again by its button; its
    // palette is the DAC it was sent, its row drawn under the mark and told to
    // readers the row it was sent.
    await b.goto(`${server.url}index.html?${RUN}&start=60&pause&autoplay&inside=1`);
    await b.waitFor(`moltraPage.state === 'paused' && moltraPage.frames > 0 && moltraPage.study.last`, 30000,
                    'the study view by a link');
    const studied = () => b.eval(`(() => {
      const s = moltraPage.study.last, d = s.picture.dac;
      const px = document.querySelector('.study-palette').getContext('2d').getImageData(0, 0, 16, 16).data;
      let palette = true;
      for (let i = 0; i < 768; ++i) palette &&= px[4 * Math.floor(i / 3) + i % 3] === ((d[i] << 2) | (d[i] >> 4));
      // The row drawn under the mark, and the row a reader of the page is told of.
      const drawn = moltraPage.study.drawn;
      const told = /pattern (\\d+)  row (\\d+)/.exec(document.querySelector('.study-said').textContent) || [];
      const marked = drawn && drawn.pattern === s.music.pattern && drawn.pattern === Number(told[1]) &&
                     drawn.row === Number(told[2]) ? drawn.row : -1;
      return {scene: s.picture.scene, frame: s.frame.number, known: s.frame.known, row: s.music.row,
              marked, palette, workings: s.workings.map((w) => w.name),
              open: !document.getElementById('study').hidden && document.body.classList.contains('inside'),
              pressed: document.getElementById('inside').getAttribute('aria-pressed')};
    })()`);
    const inView = await studied();
    check(inView.open && inView.pressed === 'true' && inView.scene === 'zoom' && inView.known && inView.palette &&
          inView.marked === inView.row && inView.workings.length === 1,
          `inside=1 opens the study view on the zoom, its palette the DAC, its row marked: ${JSON.stringify(inView)}`);
    await b.eval(`document.getElementById('screen').focus()`);
    await b.key('Comma');
    await b.waitFor(`moltraPage.state === 'paused' && moltraPage.study.last.frame.number === ${inView.frame - 1}`, 30000,
                    'the view after a step back');
    check((await studied()).palette, ', steps a frame back and the view follows it');
    await b.key('KeyI');
    await b.waitFor(`document.getElementById('study').hidden && !document.body.classList.contains('inside')`, 5000,
                    'I closes the study view');
    await b.eval('moltraPage.study.last = null');
    await b.click('#inside');
    await b.waitFor(`moltraPage.study.last && !document.getElementById('study').hidden`, 10000, 'its button opens it again');
    const reopened = await studied();
    check(reopened.pressed === 'true' && reopened.frame === inView.frame - 1 && reopened.palette,
          `I closes the view and its button opens it again where the show stands: ${JSON.stringify(reopened)}`);
    noProblems('the study view');

    // Scrubbing: a drag along the timeline shows, under the pointer, the time, the scene
    // and the storyboard's picture of each second passed, made from that second's frame;
    // the exact seek on release.
    await b.goto(`${server.url}index.html?${RUN}&start=20&pause&autoplay`);
    await b.waitFor(`moltraPage.state === 'paused' && moltraPage.storyboardBytes >= 170 * 64000`, 30000, 'the storyboard');
    const storyboardMb = await b.eval('moltraPage.storyboardBytes / 1e6');
    const offset = await b.eval('moltraPage.showBegan');  // machine time at show time 0
    const SCRUBBED = [21, 22, 23, 24, 25, 26];
    execFileSync(path.join(nativeDir, 'moltra'), ['--headless', '--seed', '1', '--time-of-day', '12:00:00', '--end', '30',
      ...SCRUBBED.flatMap((s) => ['--screenshot', `${frameStart(s + offset)}=${path.join(work, `s${s}.png`)}`])],
    {cwd: nativeDir, stdio: ['ignore', 'ignore', 'inherit']});
    const [left, top, width, height, length] = await b.eval(`(() => { const r = document.getElementById('timeline').getBoundingClientRect();
      return [r.left, r.top, r.width, r.height, moltraPage.scrubLength()]; })()`);
    const xAt = (t) => left + width * t / length;
    await b.tab.mouse.move(xAt(20.5), top + height / 2);
    await b.tab.mouse.down();
    let latest = 0, differing = 0;
    const seen = [];
    for (const s of SCRUBBED) {
      await b.tab.mouse.move(xAt(s + 0.5), top + height / 2, {steps: 2});
      await b.waitFor(`moltraPage.scrub && moltraPage.scrub.second === ${s}`, 2000, `the picture of second ${s}`);
      const [scrub, shown, board] = await b.eval(`[moltraPage.scrub,
        Array.from(document.getElementById('scrub-picture').getContext('2d').getImageData(0, 0, 160, 100).data),
        moltraPage.storyboardPicture(${s})]`);
      latest = Math.max(latest, scrub.latencyMs);
      seen.push(`${s}: ${scrub.scene}`);
      // The native frame of that second, each picture pixel the mean of its 2x2 block.
      const shot = readIndexedPng(path.join(work, `s${s}.png`));
      let wrong = 0;
      for (let y = 0; y < 100; ++y) {
        for (let x = 0; x < 160; ++x) {
          for (let c = 0; c < 3; ++c) {
            let sum = 0;
            for (const [dx, dy] of [[0, 0], [1, 0], [0, 1], [1, 1]]) sum += shot.rgb[((2 * y + dy) * 320 + 2 * x + dx) * 3 + c];
            const i = (y * 160 + x) * 4 + c;
            if (board[i] !== Math.floor(sum / 4) || shown[i] !== board[i]) ++wrong;
          }
        }
      }
      differing += wrong;
    }
    check(differing === 0, `a drag shows the storyboard picture of each second passed (${seen.join(', ')}), ` +
          `each that second's native frame (${differing} values differ); ${storyboardMb.toFixed(1)} MB for the whole show`);
    check(latest < 50, `the picture is there ${latest.toFixed(1)} ms after the pointer moved at most (within 50 ms)`);
    check(await b.eval(`moltraPage.state === 'paused' && Math.abs(moltraPage.showTime - 20) < 0.02`),
          'while the drag goes on, the show stays where it was');
    await b.tab.mouse.up();
    // Within a pixel of the timeline (a browser may round the pointer to whole pixels).
    await b.waitFor(`moltraPage.state === 'paused' && Math.abs(moltraPage.showTime - 26.5) < ${length / width + 0.02}`, 10000,
                    'the seek on release');
    check(true, 'on release the show seeks to the moment under the pointer');
    noProblems('scrubbing');

    // The whole show, unpaced.
    const started = Date.now();
    await b.goto(`${server.url}index.html?${RUN}&autoplay&fast`);
    await b.waitFor(`moltraPage.state === 'ended'`, 120000, 'the end of the fast show');
    const fast = await b.eval(`[moltraPage.exitCode, moltraPage.scene]`);
    check(fast[0] === 0 && fast[1] === 'Finale',
          `the whole show in the fast mode in ${((Date.now() - started) / 1000).toFixed(1)} s, to the finale, exit 0`);
    await b.click('#again');
    await b.waitFor(`moltraPage.runs === 2 && moltraPage.state === 'ended'`, 120000, 'the show played again');
    check(await b.eval('moltraPage.exitCode === 0 && moltraPage.scene === "Finale"'), 'Watch again: the whole show once more, exit 0');
    noProblems('the fast mode');

    // A link's values are each one argument, checked as the program checks its own: a
    // newline in one adds no option (and is shown escaped), an empty one shifts nothing,
    // hexadecimal is no time.
    for (const [query, said] of [['seed=1%0A--end%0A2', "--seed: '1\\x0A--end\\x0A2' is not"],
                                 ['seed=&timeofday=12:00:00', "--seed: '' is not"],
                                 ['seed=1&timeofday=12:00:00%0A--keys%0Aesc@1', "--time-of-day: '12:00:00\\x0A--keys"],
                                 [`${RUN}&start=0x10`, "--start: '0x10' is not a time"]]) {
      await b.goto(`${server.url}index.html?${query}&autoplay&fast`);
      await b.waitFor(`moltraPage.state === 'ended'`, 60000, `the end of ?${query}`);
      const end = await b.eval(`[moltraPage.exitCode, moltraPage.console.join('\\n')]`);
      check(end[0] === 64 && end[1].includes(said), `?${query}: refused with 64, "${end[1].split('\n')[0]}"`);
    }
    await lacking(b, server, work);
    if (engine === 'chromium') await chromiumOnly(b, server);
  } finally {
    await b.close();
    server.close();
    fs.rmSync(work, {recursive: true, force: true});
  }
  console.log(`${passes} passed, ${failures} failed`);
  process.exit(failures ? 1 : 0);
}

// What a browser may lack, and a download that fails: a page that says what failed and
// what to try, in the visitor's words.
async function lacking(b, server, work) {
  const failure = () => b.eval(`[moltraPage.state, document.getElementById('failure-text').textContent,
    !document.getElementById('retry').hidden]`);
  let id = await b.preload('delete window.WebAssembly');
  try {
    await b.goto(`${server.url}index.html?${RUN}`);
    await b.waitFor(`moltraPage.state === 'failed'`, 10000, 'the page without WebAssembly');
    const [, text, retry] = await failure();
    check(/^This browser cannot run WebAssembly, which the show is made of\./.test(text) && !/defined/.test(text) && !retry,
          `no WebAssembly: "${text}"`);
  } finally {
    await b.unpreload(id);
  }

  id = await b.preload('delete window.AudioContext; delete window.webkitAudioContext');
  try {
    await b.goto(`${server.url}index.html?${RUN}&autoplay&start=20`);
    await b.waitFor(`moltraPage.state === 'playing'`, 30000, 'the show without Web Audio');
    const notes = await b.eval(`document.getElementById('notes').textContent`);
    check(notes.includes('no Web Audio: the show plays without sound') && await b.eval(`moltraPage.audio === 'none'`),
          `no AudioContext: the show plays, and the page says "${notes}"`);
  } finally {
    await b.unpreload(id);
  }

  // A site whose data file is missing: the page names it and offers to try again.
  const site = path.join(work, 'site');
  fs.mkdirSync(site);
  for (const n of fs.readdirSync(webDir)) {
    if (!/^moltra\.[0-9a-f]{10}\.dat/.test(n)) fs.copyFileSync(path.join(webDir, n), path.join(site, n));
  }
  const broken = await serve(site);
  try {
    await b.goto(`${broken.url}index.html?${RUN}`);
    await b.waitFor(`moltraPage.state === 'failed'`, 20000, 'the page whose data file is missing');
    const [, text, retry] = await failure();
    check(/^moltra\.dat could not be downloaded: the server answered 404\b.*try again\.$/.test(text) && retry &&
          await b.eval(`document.activeElement === document.getElementById('retry')`),
          `a failed download: "${text}", with Try again focused`);
  } finally {
    broken.close();
  }
}

// What the DevTools protocol lets a test do besides.
async function chromiumOnly(b, server) {
  const noProblems = (what) => check(b.problems.length === 0, `${what}: no console error${b.problems.length ? ': ' + b.problems.join('; ') : ''}`);
  // A server that sends the module with another type.
  const odd = await serve(webDir, ['--wasm-type', 'application/octet-stream']);
  try {
    await b.goto(`${odd.url}index.html?${RUN}&autoplay&fast&start=170`);
    await b.waitFor(`moltraPage.state === 'ended'`, 60000, 'the end with .wasm as application/octet-stream');
    check(await b.eval('moltraPage.exitCode === 0'), '.wasm sent as application/octet-stream: the page still plays');
    noProblems('.wasm as application/octet-stream');
  } finally {
    odd.close();
  }

  // On a touch screen: taps start it, pass the set-up screens and pause it.
  await b.resize(800, 600, {mobile: true});
  await b.goto(`${server.url}index.html?${RUN}`);
  await b.waitFor(`moltraPage.state === 'ready'`, 20000);
  await b.tap('#sound-setup');
  await b.waitFor(`moltraPage.textScreen && moltraPage.textScreen.includes('Select Sound Card')`, 10000, 'the set-up screens by a tap');
  for (let i = 0; i < 3; ++i) {
    const before = await b.eval('moltraPage.textScreen');
    await b.tap('#setup-keys [data-key=Enter]');
    if (i < 2) await b.waitFor(`moltraPage.textScreen !== ${JSON.stringify(before)}`, 5000, 'the next set-up screen');
  }
  await b.waitFor(`moltraPage.state === 'playing' && !document.getElementById('play').disabled`, 10000,
                  'the show after tapping through the set-up screens');
  await b.tap('#play');
  await b.waitFor(`moltraPage.state === 'paused'`, 5000, 'the pause by a tap');
  check(true, 'taps start the show, pass the set-up screens and pause it');
  await b.resize(960, 720);
  noProblems('the touch screen');

  // A page that is not secure (a name other than localhost, over http): no
  // AudioWorklet, the fallback plays, and the page says so.
  const insecure = await Browser.launch({args: ['--host-resolver-rules=MAP moltra.test 127.0.0.1']});
  try {
    await insecure.goto(`${server.url.replace('127.0.0.1', 'moltra.test')}index.html?${RUN}&autoplay&start=20`);
    await insecure.waitFor(`moltraPage.state === 'playing'`, 30000, 'the show on a page that is not secure');
    await insecure.waitFor(`moltraPage.soundLevel() > 0.01`, 15000, 'sound through the fallback');
    const said = await insecure.eval(`[moltraPage.audio, document.getElementById('notes').textContent]`);
    check(said[0] === 'fallback' && said[1].includes('not secure') && said[1].includes('https'),
          `a page that is not secure plays its sound through the fallback and says what to do: "${said[1]}"`);
    check(insecure.problems.length === 0, `the page that is not secure: no console error${insecure.problems.length ? ': ' + insecure.problems.join('; ') : ''}`);
  } finally {
    await insecure.close();
  }
}

main().catch((e) => {
  console.log(`FAIL ${e.stack || e}`);
  process.exit(1);
});

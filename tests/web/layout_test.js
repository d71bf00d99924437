// The page's layout in a headless browser at the sizes visitors bring: a 1920x1080 and a
// 1280x720 desktop, an 800x600 window, a phone upright and on its side (three device
// pixels to a CSS pixel, touch). At each, on the landing, paused and playing: no element
// outside the viewport, no label cut, the picture 4:3 within 1% and sharp with even
// pixels (the scan-out enlarged by whole multiples, then scaled smoothly to a box of
// whole device pixels), and the controls' boxes the same playing and paused.
// Screenshots of each go to OUT_DIR, to look at.
//   node layout_test.js ENGINE WEB_SITE OUT_DIR
'use strict';
const fs = require('fs');
const path = require('path');
const {Browser, serve, sleep} = require('./browser.js');

const [engine, webDir, outDir] = process.argv.slice(2);
const SIZES = [
  {name: '1920x1080', width: 1920, height: 1080},
  {name: '1280x720', width: 1280, height: 720},
  {name: '800x600', width: 800, height: 600},
  {name: 'phone-upright', width: 390, height: 844, scale: 3, mobile: true},
  {name: 'phone-on-its-side', width: 844, height: 390, scale: 3, mobile: true},
];
const RUN = 'seed=1&timeofday=12:00:00';

let failures = 0, passes = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (ok) ++passes; else ++failures;
}

// What is shown, in the page: each visible element outside the viewport, each with text
// that does not fit, and the picture's geometry.
const MEASURE = `(() => {
  const w = innerWidth, h = innerHeight, outside = [], cut = [];
  const name = (e) => e.id ? '#' + e.id : e.tagName.toLowerCase() + (e.className ? '.' + e.className : '') +
    (e.textContent ? ' "' + e.textContent.trim().slice(0, 20) + '"' : '');
  for (const e of document.querySelectorAll('body *')) {
    if (e.closest('[hidden], dialog:not([open]), script, noscript, svg') && e.tagName !== 'svg') continue;
    const r = e.getBoundingClientRect();
    if (!r.width || !r.height || getComputedStyle(e).visibility === 'hidden') continue;
    if (r.left < -0.5 || r.top < -0.5 || r.right > w + 0.5 || r.bottom > h + 0.5) outside.push(name(e));
    const own = [...e.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim());
    if (own && getComputedStyle(e).display !== 'inline' && e.scrollWidth > e.clientWidth) cut.push(name(e));
  }
  const s = document.getElementById('screen').getBoundingClientRect();
  return {outside, cut, screen: [s.width, s.height], ratio: devicePixelRatio, layout: moltraPage.pixelLayout()};
})()`;
const CONTROL_BOXES = `JSON.stringify([...document.querySelectorAll('#buttons > :not(.gap), #timeline, #screen')]
  .map((e) => { const r = e.getBoundingClientRect(); return [e.id || e.tagName, r.left, r.top, r.width, r.height]; }))`;

function checkMeasure(m, what) {
  check(m.outside.length === 0, `${what}: no element outside the viewport${m.outside.length ? ': ' + m.outside.join(', ') : ''}`);
  check(m.cut.length === 0, `${what}: no label cut${m.cut.length ? ': ' + m.cut.join(', ') : ''}`);
  const [w, h] = m.screen, l = m.layout;
  check(Math.abs(w / h / (4 / 3) - 1) < 0.01, `${what}: the picture ${w.toFixed(1)}x${h.toFixed(1)} is 4:3 within 1%`);
  const wholeBox = Math.abs(w * m.ratio - l.boxWidth) < 0.1 && Math.abs(h * m.ratio - l.boxHeight) < 0.1 &&
    l.canvasWidth === l.boxWidth && l.canvasHeight === l.boxHeight;
  const wholeFactors = l.prescaleWidth % 320 === 0 && l.lines && l.prescaleHeight % l.lines === 0 &&
    l.prescaleWidth <= l.boxWidth && l.prescaleHeight <= l.boxHeight;
  // (Layout keeps lengths in 64ths of a CSS pixel.) Each source pixel spans
  // boxWidth / 320 device pixels across and boxHeight / lines down, whatever its place:
  // the whole-multiple step gives every one the same block before the smooth one.
  check(wholeBox && wholeFactors, `${what}: even pixels: ${320}x${l.lines} enlarged ` +
        `${l.prescaleWidth / 320}x${l.prescaleHeight / l.lines} to ${l.prescaleWidth}x${l.prescaleHeight}, ` +
        `then smoothly to the canvas, ${l.canvasWidth}x${l.canvasHeight}, the box's ${l.boxWidth}x${l.boxHeight} device pixels`);
}

(async () => {
  fs.mkdirSync(outDir, {recursive: true});
  const server = await serve(webDir);
  const b = await Browser.launch({engine});
  try {
    for (const size of SIZES) {
      const what = `${engine} ${size.name}`;
      const shot = (moment) => b.screenshot(path.join(outDir, `${engine}-${size.name}-${moment}.png`));
      await b.resize(size.width, size.height, size);
      await b.goto(`${server.url}index.html?${RUN}`);
      await b.waitFor(`moltraPage.state === 'ready' && moltraPage.pixelLayout().lines`, 20000, 'the landing');
      await shot('landing');
      checkMeasure(await b.eval(MEASURE), `${what}, the landing`);

      await b.goto(`${server.url}index.html?${RUN}&start=45&pause&autoplay`);
      await b.waitFor(`moltraPage.state === 'paused' && moltraPage.frames > 0`, 30000, 'paused in the mirror');
      await sleep(100);
      await shot('paused');
      checkMeasure(await b.eval(MEASURE), `${what}, paused`);
      const paused = await b.eval(CONTROL_BOXES);
      await b.eval(`moltraPage.seekTo(45.5); document.getElementById('play').click()`);
      await b.waitFor(`moltraPage.state === 'playing' && moltraPage.showTime > 46`, 10000, 'playing');
      await shot('playing');
      checkMeasure(await b.eval(MEASURE), `${what}, playing`);
      check(await b.eval(CONTROL_BOXES) === paused, `${what}: the controls' boxes are the same playing and paused`);
      check(b.problems.length === 0, `${what}: no console error${b.problems.length ? ': ' + b.problems.join('; ') : ''}`);
    }
  } finally {
    await b.close();
    server.close();
  }
  console.log(`${passes} passed, ${failures} failed`);
  process.exit(failures ? 1 : 0);
})().catch((e) => {
  console.log(`FAIL ${e.stack || e}`);
  process.exit(1);
});

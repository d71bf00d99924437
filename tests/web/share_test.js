// Sharing from the page, in Debian's headless Chromium: "Save clip" of a span gives the
// same file as the program's --record of that span, GIF and WebP, frame for frame and
// byte for byte (the same clip writer and libraries); a cancel stops it; "Save picture"
// is the canvas enlarged by whole factors, each pixel a block; the panel's span is the
// 5 s around the moment. Prints how long each clip took (docs/clips.md keeps the figures).
//   node share_test.js WEB_BUILD NATIVE_BUILD
'use strict';
const {execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {Browser, serve} = require('./browser.js');

const [webDir, nativeDir] = process.argv.slice(2).map((p) => path.resolve(p));
const RUN = 'seed=1&timeofday=12:00:00';
const FROM = 60, TO = 65;

let failures = 0, passes = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (ok) ++passes; else ++failures;
}

// Frames and durations as Pillow reads them (tests/decode_clip.py).
function decode(file) {
  const info = execFileSync('/usr/bin/python3', [path.join(__dirname, '..', 'decode_clip.py'), file, `${file}.raw`]);
  return {info: info.toString().trim(), raw: fs.readFileSync(`${file}.raw`)};
}

async function main() {
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'moltra-share-'));
  const server = await serve(webDir);
  const b = await Browser.launch({width: 960, height: 720});
  try {
    await b.goto(`${server.url}index.html?${RUN}&start=${FROM}&pause&autoplay`);
    await b.waitFor(`moltraPage.state === 'paused' && moltraPage.frames > 0`, 30000, 'paused at the moment');

    await b.eval(`document.getElementById('save-open').click()`);
    const panel = await b.eval(`document.getElementById('clip-what').textContent`);
    // Paused at the start of the display frame on the screen at 1:00.0, a moment before it.
    check(/^0:57\.[45] to 1:02\.[45]$/.test(panel), `"Save clip" opens with the 5 s around the moment: ${panel}`);

    for (const format of ['gif', 'webp']) {
      const made = await b.eval(`(async () => {
        const t0 = performance.now();
        const file = await moltraPage.makeClip(${FROM}, ${TO}, '${format}', () => {});
        const ms = performance.now() - t0;
        return {ms, name: file.name, bytes: Array.from(new Uint8Array(await file.arrayBuffer()))};
      })()`);
      const pageFile = path.join(out, `page.${format}`), nativeFile = path.join(out, `native.${format}`);
      fs.writeFileSync(pageFile, Buffer.from(made.bytes));
      execFileSync(path.join(nativeDir, 'moltra'), ['--data', nativeDir, '--headless', '--seed', '1', '--time-of-day',
        '12:00:00', '--start', String(FROM), '--end', String(TO), '--record', nativeFile], {stdio: 'ignore'});
      const [p, n] = [decode(pageFile), decode(nativeFile)];
      check(p.info === n.info && p.raw.equals(n.raw) && p.raw.length > 0,
            `the page's ${format} clip is the program's, frame for frame: ${p.info.slice(0, 80)}...`);
      check(Buffer.from(made.bytes).equals(fs.readFileSync(nativeFile)), `and byte for byte (${made.bytes.length} bytes)`);
      check(made.name === `moltra-zoom-1m00.0s.${format}`, `named after the show, the scene and the time: ${made.name}`);
      console.log(`     a ${TO - FROM} s ${format} clip in the page: ${made.ms.toFixed(0)} ms`);
    }

    // Cancelled at once, the run stops and gives no file.
    const cancelled = await b.eval(`(async () => {
      const made = moltraPage.makeClip(0, 170, 'webp', () => {});
      await new Promise((r) => setTimeout(r, 50));
      document.getElementById('clip-cancel').click();
      return (await made) === null;
    })()`);
    check(cancelled, 'a cancelled clip stops and gives no file');

    // The picture: the canvas at 5x, 6x (or 3x for its 400 lines), nearest neighbour.
    const picture = await b.eval(`(async () => {
      const c = moltraPage.sourceCanvas;
      const canvas = Array.from(c.getContext('2d').getImageData(0, 0, 320, c.height).data);
      const blob = await moltraPage.pictureBlob(1600, 1200);
      return {height: c.height, canvas, png: Array.from(new Uint8Array(await blob.arrayBuffer()))};
    })()`);
    const pngFile = path.join(out, 'picture.png');
    fs.writeFileSync(pngFile, Buffer.from(picture.png));
    const big = decode(pngFile);
    let differ = 0;
    for (let y = 0; y < 1200; ++y) {
      for (let x = 0; x < 1600; ++x) {
        const i = (Math.floor(y * picture.height / 1200) * 320 + Math.floor(x / 5)) * 4, j = (y * 1600 + x) * 3;
        for (let k = 0; k < 3; ++k) differ += picture.canvas[i + k] !== big.raw[j + k];
      }
    }
    check(big.info.includes('"width": 1600, "height": 1200') && differ === 0,
          `"Save picture" at 1600x1200 is the frame on screen, each pixel a 5x6 block (${differ} values differ)`);
    check(b.problems.length === 0, `no console error${b.problems.length ? ': ' + b.problems.join('; ') : ''}`);
  } finally {
    await b.close();
    server.close();
    fs.rmSync(out, {recursive: true, force: true});
  }
  console.log(`${passes} passed, ${failures} failed`);
  process.exit(failures ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});

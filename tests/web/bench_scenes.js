// The page's share of a core in Chromium while it plays a scene in real time, for
// scripts/bench-web beside the native window: every Chromium process (from /proc) over
// the seconds given, from a few seconds into the scene, at 960x720; and over the same
// seconds, in a second Chromium beside it, the browser's floor for the same:
// floor/index.html drawing a fixed frame sequence at the rate the page draws that
// scene's frames, with silence on the page's sound worklet. One line a scene: its
// name, the page's share, its frames a second, the floor's share.
//   node bench_scenes.js WEB_SITE SECONDS MODE SCENE...
// MODE: headless (software compositing), headed (a window on $DISPLAY, software
// compositing), headed-webgl (a window, composited by the GPU process's WebGL).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {Browser, serve, sleep, WATCHING} = require('./browser.js');
const {sharesSideBySide} = require('./proc_ticks.js');

const [webDir, secondsArg, mode, ...scenes] = process.argv.slice(2);
const seconds = Number(secondsArg);

// The floor's folder: its page and the site's sound worklet.
function floorFolder() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'moltra-floor-'));
  fs.copyFileSync(path.join(__dirname, 'floor', 'index.html'), path.join(dir, 'index.html'));
  const worklet = fs.readdirSync(webDir).find((n) => /^audio_worklet\.[0-9a-f]+\.js$/.test(n));
  fs.copyFileSync(path.join(webDir, worklet), path.join(dir, 'audio_worklet.js'));
  return dir;
}

(async () => {
  const server = await serve(webDir);
  const floorDir = floorFolder();
  const floor = await serve(floorDir);
  const options = {width: 960, height: 720, headless: mode === 'headless', gpu: mode === 'headed-webgl'};
  const b = await Browser.launch(options), least = await Browser.launch(options);
  try {
    for (const scene of scenes) {
      await b.goto(`${server.url}index.html?seed=1&timeofday=12:00:00&autoplay&start=${scene}`);
      // The scene under way (the window's measure waits 3 s; the controls fade after
      // about 4), its frame rate learnt then for the floor.
      await b.waitFor(WATCHING, 30000);
      let frames0 = await b.eval('moltraPage.frames'), t0 = Date.now();
      await sleep(1500);
      const rate = (await b.eval('moltraPage.frames') - frames0) / ((Date.now() - t0) / 1000);
      await least.goto(`${floor.url}index.html?fps=${rate.toFixed(1)}`);
      await least.waitFor(`window.floor.state === 'playing'`, 10000);
      await sleep(500);
      frames0 = await b.eval('moltraPage.frames');
      t0 = Date.now();
      const [page, floorShare] = await sharesSideBySide([b.pid, least.pid], seconds);
      const fps = (await b.eval('moltraPage.frames') - frames0) / ((Date.now() - t0) / 1000);
      console.log(`${scene} ${page.toFixed(1)} ${fps.toFixed(1)} ${floorShare.toFixed(1)}`);
    }
  } finally {
    await b.close();
    await least.close();
    server.close();
    floor.close();
    fs.rmSync(floorDir, {recursive: true, force: true});
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});

// The page's share of a core in Chromium while it plays a scene in real time, for
// scripts/bench-web beside the native window: every Chromium process (from /proc) over
// the seconds given, from a few seconds into the scene, at 960x720; then the browser's
// floor for the same: floor/index.html drawing a fixed frame sequence at the rate the
// page drew that scene's frames, with silence on the page's sound worklet. One line a
// scene: its name, the page's share, its frames a second, the floor's share.
//   node bench_scenes.js WEB_SITE SECONDS MODE SCENE...
// MODE: headless (software compositing), headed (a window on $DISPLAY, software
// compositing), headed-webgl (a window, composited by the GPU process's WebGL).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {Browser, serve, sleep} = require('./browser.js');
const {treeTicks, TICKS} = require('./proc_ticks.js');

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

async function share(b, seconds) {
  const ticks0 = treeTicks(b.pid), t0 = Date.now();
  await sleep(seconds * 1000);
  return 100 * (treeTicks(b.pid) - ticks0) / TICKS / ((Date.now() - t0) / 1000);
}

(async () => {
  const server = await serve(webDir);
  const floorDir = floorFolder();
  const floor = await serve(floorDir);
  const b = await Browser.launch({width: 960, height: 720, headless: mode === 'headless', gpu: mode === 'headed-webgl'});
  try {
    for (const scene of scenes) {
      await b.goto(`${server.url}index.html?seed=1&timeofday=12:00:00&autoplay&start=${scene}`);
      await b.waitFor(`moltraPage.state === 'playing'`, 30000);
      await sleep(3000);  // as the window's measure waits: the scene under way
      const frames0 = await b.eval('moltraPage.frames'), t0 = Date.now();
      const page = await share(b, seconds);
      const fps = (await b.eval('moltraPage.frames') - frames0) / ((Date.now() - t0) / 1000);
      await b.goto(`${floor.url}index.html?fps=${fps.toFixed(1)}`);
      await b.waitFor(`window.floor.state === 'playing'`, 10000);
      await sleep(3000);
      const least = await share(b, seconds);
      console.log(`${scene} ${page.toFixed(1)} ${fps.toFixed(1)} ${least.toFixed(1)}`);
    }
  } finally {
    await b.close();
    server.close();
    floor.close();
    fs.rmSync(floorDir, {recursive: true, force: true});
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});

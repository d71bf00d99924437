// Benchmarks of the page in headless Chromium (scripts/bench-web): the whole show
// unpaced (the fast mode), and the processor time of all Chromium's processes while
// the page plays in real time at 960x720, and then while it is paused.
//   node bench_page.js WEB_BUILD [SECONDS]
'use strict';
const {Browser, serve} = require('./browser.js');
const {treeTicks, TICKS} = require('./proc_ticks.js');

const [webDir, secondsArg] = process.argv.slice(2);
const seconds = Number(secondsArg || 60);

// Processor time as a share of one core over a stretch of wall time.
const percentOfCore = (ticks, wallSeconds) => (100 * ticks / TICKS / wallSeconds).toFixed(1);

(async () => {
  const server = await serve(webDir);
  const b = await Browser.launch({width: 960, height: 720});
  try {
    const runs = [];
    for (let i = 0; i < 3; ++i) {
      await b.goto(`${server.url}index.html?seed=1&timeofday=12:00:00&autoplay&fast`);
      await b.waitFor(`moltraPage.state === 'playing' || moltraPage.state === 'ended'`, 20000);
      const t0 = Date.now();
      await b.waitFor(`moltraPage.state === 'ended'`, 120000);
      runs.push((Date.now() - t0) / 1000);
    }
    console.log(`fast mode, the whole show unpaced: best ${Math.min(...runs).toFixed(2)} s of ${runs.map((r) => r.toFixed(2)).join(', ')}`);

    await b.goto(`${server.url}index.html?seed=1&timeofday=12:00:00&autoplay&start=20`);
    await b.waitFor(`moltraPage.state === 'playing'`, 20000);
    await new Promise((r) => setTimeout(r, 2000));
    const ticks0 = treeTicks(b.pid), frames0 = await b.eval('moltraPage.frames'), t0 = Date.now();
    await new Promise((r) => setTimeout(r, seconds * 1000));
    const ticks1 = treeTicks(b.pid), frames1 = await b.eval('moltraPage.frames'), t1 = Date.now();
    const wall = (t1 - t0) / 1000;
    console.log(`real time at 960x720 from 20 s for ${wall.toFixed(1)} s: ${percentOfCore(ticks1 - ticks0, wall)}% ` +
                `of one core over all Chromium's processes; ${((frames1 - frames0) / wall).toFixed(1)} frames drawn a second`);

    await b.key('Space');
    await b.waitFor(`moltraPage.state === 'paused' && moltraPage.soundState() === 'suspended'`, 5000);
    const paused0 = treeTicks(b.pid), p0 = Date.now();
    await new Promise((r) => setTimeout(r, 15000));
    const pausedWall = (Date.now() - p0) / 1000;
    console.log(`paused for ${pausedWall.toFixed(1)} s: ${percentOfCore(treeTicks(b.pid) - paused0, pausedWall)}% of one core`);
  } finally {
    await b.close();
    server.close();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});

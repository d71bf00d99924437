// Benchmarks of the page in headless Chromium (scripts/bench-web): the whole show
// unpaced (the fast mode), and the processor time of all Chromium's processes while
// the page plays in real time at 960x720, with, over the same seconds in a second
// Chromium, the page playing with the study view open beside the same 960x720
// picture; then the first while it is paused.
//   node bench_page.js WEB_BUILD [SECONDS]
'use strict';
const {Browser, serve, WATCHING} = require('./browser.js');
const {sharesSideBySide} = require('./proc_ticks.js');

const [webDir, secondsArg] = process.argv.slice(2);
const seconds = Number(secondsArg || 60);

// From 20 s, playing in real time, as one watches it.
async function startPlaying(b, server, query) {
  await b.goto(`${server.url}index.html?seed=1&timeofday=12:00:00&autoplay&start=20${query}`);
  await b.waitFor(WATCHING, 20000);
}
const frameRate = async (b, frames0, t0) => (await b.eval('moltraPage.frames') - frames0) / ((Date.now() - t0) / 1000);

(async () => {
  const server = await serve(webDir);
  const b = await Browser.launch({width: 960, height: 720});
  // The picture's box stays 960x720 (the view takes 680 pixels beside it).
  const inside = await Browser.launch({width: 960 + 680, height: 720});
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

    await Promise.all([startPlaying(b, server, ''), startPlaying(inside, server, '&inside=1')]);
    const frames0 = await Promise.all([b, inside].map((x) => x.eval('moltraPage.frames'))), t0 = Date.now();
    const [closed, open] = await sharesSideBySide([b.pid, inside.pid], seconds);
    const [fps, fpsInside] = await Promise.all([b, inside].map((x, i) => frameRate(x, frames0[i], t0)));
    console.log(`real time at 960x720 from 20 s for ${seconds} s: ${closed.toFixed(1)}% of one core over all ` +
                `Chromium's processes; ${fps.toFixed(1)} frames drawn a second`);
    console.log(`with the study view open, over the same seconds: ${open.toFixed(1)}% (${fpsInside.toFixed(1)} ` +
                `frames a second), ${(open - closed).toFixed(1)} points more`);
    await inside.close();
    await b.key('Space');
    await b.waitFor(`moltraPage.state === 'paused' && moltraPage.soundState() === 'suspended'`, 5000);
    const [paused] = await sharesSideBySide([b.pid], 15);
    console.log(`paused for 15 s: ${paused.toFixed(1)}% of one core`);
  } finally {
    await b.close();
    await inside.close();
    server.close();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});

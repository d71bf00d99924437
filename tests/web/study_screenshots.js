// Pictures of the page's study view in headless Chromium, paused in the title, the
// zoom, the flight and the finale, wide (beside the picture) and narrow (below it).
// For looking at, not a test.
//   node study_screenshots.js WEB_BUILD OUT_DIR
'use strict';
const fs = require('fs');
const path = require('path');
const {Browser, serve} = require('./browser.js');

const [webDir, outDir] = process.argv.slice(2);
const RUN = 'seed=1&timeofday=12:00:00';
const SIZES = [[1600, 1000], [900, 1400]];
const MOMENTS = [['title', 12.5], ['zoom', 60], ['voxel', 112], ['finale', 168]];

(async () => {
  fs.mkdirSync(outDir, {recursive: true});
  const server = await serve(webDir);
  for (const [w, h] of SIZES) {
    const b = await Browser.launch({width: w, height: h});
    try {
      for (const [name, t] of MOMENTS) {
        console.log('moment', name);
        await b.goto(`${server.url}index.html?${RUN}&start=${t}&pause&autoplay&inside=1`);
        await b.waitFor(`moltraPage.state === 'paused' && moltraPage.frames > 0 && moltraPage.study.last`, 30000);
        await new Promise((r) => setTimeout(r, 400));
        await b.screenshot(path.join(outDir, `${w}x${h}-${name}.png`));
      }
      if (b.problems.length) console.error(b.problems.join('\n'));
    } finally {
      await b.close();
    }
  }
  server.close();
})().catch((e) => {
  console.error(e);
  process.exit(1);
});

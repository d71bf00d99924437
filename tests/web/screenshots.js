// Pictures of the page as a viewer sees it, in headless Chromium (or ENGINE), at a small
// and a large window: the landing, the set-up screen, three scenes and the end. For
// looking at, not a test (layout_test.js takes the four sizes in both engines).
//   node screenshots.js WEB_SITE OUT_DIR [ENGINE]
'use strict';
const fs = require('fs');
const path = require('path');
const {Browser, serve} = require('./browser.js');

const [webDir, outDir, engine = 'chromium'] = process.argv.slice(2);
const RUN = 'seed=1&timeofday=12:00:00';
const SIZES = [[480, 400], [1600, 1000]];
const MOMENTS = [['title', 12.5], ['greetings', 80], ['voxel', 112]];

(async () => {
  fs.mkdirSync(outDir, {recursive: true});
  const server = await serve(webDir);
  for (const [w, h] of SIZES) {
    const b = await Browser.launch({engine, width: w, height: h});
    try {
      const shot = (name) => b.screenshot(path.join(outDir, `${w}x${h}-${name}.png`));
      await b.goto(`${server.url}index.html?${RUN}`);
      await b.waitFor(`moltraPage.state === 'ready'`, 20000);
      await shot('0-start');
      await b.click('#sound-setup');
      await b.waitFor(`moltraPage.textScreen && moltraPage.textScreen.includes('Select Sound Card')`, 10000);
      await new Promise((r) => setTimeout(r, 300));
      await shot('1-setup');
      for (const [name, t] of MOMENTS) {
        await b.goto(`${server.url}index.html?${RUN}&start=${t}&pause&autoplay`);
        await b.waitFor(`moltraPage.state === 'paused' && moltraPage.frames > 0`, 30000);
        await new Promise((r) => setTimeout(r, 300));
        await shot(`2-${name}`);
      }
      await b.goto(`${server.url}index.html?${RUN}&start=172&autoplay`);
      await b.waitFor(`moltraPage.state === 'ended'`, 30000);
      await new Promise((r) => setTimeout(r, 300));
      await shot('3-end');
    } finally {
      await b.close();
    }
  }
  server.close();
})().catch((e) => {
  console.error(e);
  process.exit(1);
});

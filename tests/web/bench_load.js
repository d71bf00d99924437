// The landing's loading in headless Chromium over a slow network, for scripts/bench-web:
// the connection throttled by the DevTools protocol (as DevTools' Fast 3G: 1.6 Mb/s down,
// 750 kb/s up, 150 ms latency), the cache off, the page from the site's server. For each
// of a few visits: when the page was first painted, when the poster was, and, with Play
// clicked as soon as it shows, when the show's first frame was drawn (every file there);
// then the bytes that came and how they were encoded.
//   node bench_load.js WEB_SITE [VISITS]
'use strict';
const {Browser, serve} = require('./browser.js');

const [webDir, visitsArg] = process.argv.slice(2);
const visits = Number(visitsArg || 3);
const NETWORK = {download: 1.6e6 / 8, upload: 750e3 / 8, latency: 150};

// Set on the page before its own scripts: the paints the browser reports and the moment
// of the show's first frame, in ms from the navigation.
const WATCH = `(() => {
  const at = window.loadTimes = {};
  new PerformanceObserver((l) => {
    for (const e of l.getEntries()) at[e.name] = e.startTime;
  }).observe({type: 'paint', buffered: true});
  const poll = setInterval(() => {
    // The poster is there once its image is (on the canvas or as itself), and shown at
    // the next paint after that.
    const poster = document.getElementById('poster');
    if (!at.poster && !at.posterWaits && poster && poster.complete && poster.naturalWidth) {
      at.posterWaits = true;
      requestAnimationFrame(() => setTimeout(() => { at.poster = performance.now(); }));
    }
    if (window.moltraPage && moltraPage.state === 'playing' && moltraPage.frames > 0) {
      at.playing = performance.now();
      clearInterval(poll);
    }
  }, 5);
})()`;

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

(async () => {
  const server = await serve(webDir);
  const b = await Browser.launch({width: 960, height: 720});
  try {
    await b.tab.setCacheEnabled(false);
    await b.tab.emulateNetworkConditions(NETWORK);
    await b.tab.evaluateOnNewDocument(WATCH);
    const encodings = new Map();  // content encoding: how many answers
    b.tab.on('response', (r) => {
      const coding = r.headers()['content-encoding'] || 'identity';
      encodings.set(coding, (encodings.get(coding) || 0) + 1);
    });
    const runs = [];
    let bytes = '';
    for (let i = 0; i < visits; ++i) {
      encodings.clear();
      await b.goto(`${server.url}index.html?seed=1&timeofday=12:00:00`);
      // Play as soon as the landing shows it.
      await b.waitFor(`document.getElementById('start').getClientRects().length > 0`, 30000, 'Play');
      await b.click('#start');
      await b.waitFor('window.loadTimes.playing', 60000, 'the first frame');
      runs.push(await b.eval('window.loadTimes'));
      bytes = await b.eval(`(() => {
        const all = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
        return [all.length, all.reduce((s, e) => s + e.transferSize, 0)]; })()`);
    }
    const row = (name) => `${(median(runs.map((r) => r[name])) / 1000).toFixed(2)} s (${runs.map((r) => (r[name] / 1000).toFixed(2)).join(', ')})`;
    console.log(`  first paint ${row('first-contentful-paint')}`);
    console.log(`  the poster painted ${row('poster')}`);
    console.log(`  Play clicked at once: the show's first frame ${row('playing')}`);
    console.log(`  ${bytes[0]} requests, ${(bytes[1] / 1e6).toFixed(2)} MB over the network; sent as ` +
                [...encodings].map(([k, v]) => `${k} ${v}`).join(', '));
  } finally {
    await b.close();
    server.close();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});

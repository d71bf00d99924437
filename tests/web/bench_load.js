// The landing's loading in headless Chromium over a slow network, for scripts/bench-web:
// the connection throttled by the DevTools protocol (as DevTools' Fast 3G: 1.6 Mb/s down,
// 750 kb/s up, 150 ms latency), the cache off, the page from the site's server. For each
// of a few visits: when the poster was painted (the largest contentful paint), when the
// page could play (every file there), and, with Play clicked as soon as it shows, when
// the show's first frame was drawn; then the bytes that came and how they were encoded.
//   node bench_load.js WEB_SITE [VISITS]
'use strict';
const {Browser, serve} = require('./browser.js');

const [webDir, visitsArg] = process.argv.slice(2);
const visits = Number(visitsArg || 3);
const NETWORK = {download: 1.6e6 / 8, upload: 750e3 / 8, latency: 150};

// Set on the page before its own scripts: the moments (ms from the navigation) the
// page's state became ready and playing, and the paints the browser reports.
const WATCH = `(() => {
  const at = window.loadTimes = {};
  new PerformanceObserver((l) => {
    for (const e of l.getEntries()) at[e.entryType === 'paint' ? e.name : 'poster'] = e.renderTime || e.startTime;
  }).observe({type: 'largest-contentful-paint', buffered: true});
  new PerformanceObserver((l) => {
    for (const e of l.getEntries()) at[e.name] = e.startTime;
  }).observe({type: 'paint', buffered: true});
  const poll = setInterval(() => {
    const s = window.moltraPage && window.moltraPage.state;
    if (s === 'ready' && !at.ready) at.ready = performance.now();
    if (s === 'playing' && moltraPage.frames > 0) {
      at.ready = at.ready || performance.now();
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
    console.log(`  every file there, Play ready ${row('ready')}`);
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

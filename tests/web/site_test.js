// The site folder and its server, without a browser: the folder holds what the page
// loads and nothing of the build; the sharing tags name pictures in it; the server
// answers 404 for anything else, sends brotli or gzip as asked (the same bytes once
// decompressed), cache headers by name and 304 for what the browser has.
//   node site_test.js WEB_SITE
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');
const {serve} = require('./browser.js');

const site = path.resolve(process.argv[2]);
let failures = 0, passes = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (ok) ++passes; else ++failures;
}

function get(url, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(url, {headers}, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => resolve({status: res.statusCode, headers: res.headers, body: Buffer.concat(parts)}));
    }).on('error', reject);
  });
}

(async () => {
  const names = fs.readdirSync(site);
  const served = names.filter((n) => !/\.(br|gz)$/.test(n));
  const stray = served.filter((n) => n !== 'index.html' && n !== 'card.png' && !/^[a-z0-9_-]+\.[0-9a-f]{10}\.[a-z0-9]+$/.test(n));
  check(stray.length === 0, `the site holds index.html, the card and content-hashed files only${stray.length ? ': not ' + stray.join(', ') : ''}`);
  check(names.every((n) => fs.statSync(path.join(site, n)).isFile()), 'the site holds no folder');
  const orphans = names.filter((n) => /\.(br|gz)$/.test(n) && !names.includes(n.replace(/\.(br|gz)$/, '')));
  check(orphans.length === 0, `every .br and .gz lies beside its file${orphans.length ? ': not ' + orphans.join(', ') : ''}`);
  for (const big of ['moltra', 'vexa']) {
    check(names.some((n) => n.startsWith(big + '.') && n.endsWith('.br')), `${big}'s files are precompressed`);
  }

  const html = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
  const meta = (attribute, name) => (new RegExp(`<meta ${attribute}="${name}" content="([^"]*)"`).exec(html) || [])[1];
  for (const [attribute, name] of [['property', 'og:title'], ['property', 'og:description'], ['name', 'description'],
    ['name', 'twitter:card'], ['name', 'twitter:title']]) {
    check(!!meta(attribute, name), `index.html has ${name}: "${meta(attribute, name)}"`);
  }
  for (const [attribute, name] of [['property', 'og:image'], ['name', 'twitter:image']]) {
    const picture = meta(attribute, name) || '';
    const file = path.join(site, path.basename(new URL(picture, 'http://x/').pathname));
    const png = fs.existsSync(file) ? fs.readFileSync(file) : Buffer.alloc(0);
    const size = png.length > 24 ? [png.readUInt32BE(16), png.readUInt32BE(20)] : [0, 0];
    check(size[0] === 1200 && size[1] === 630, `${name} names ${picture}, a 1200x630 picture in the site (${size.join('x')})`);
  }
  const linked = [...html.matchAll(/(?:src|href)="([^"]+)"/g)].map((m) => m[1]);
  const missing = linked.filter((n) => !names.includes(n));
  check(linked.length >= 10 && missing.length === 0, `every file index.html names is in the site${missing.length ? ': not ' + missing.join(', ') : ''}`);
  check(/<link rel="icon" type="image\/png" sizes="48x48" href="icon-48\.[0-9a-f]{10}\.png">/.test(html), 'the favicon is the icon, 48x48');
  const listed = JSON.parse(/<script id="files" type="application\/json">(.*?)<\/script>/.exec(html)[1]);
  check(Object.values(listed).every((f) => names.includes(f.name) && fs.statSync(path.join(site, f.name)).size === f.size),
        'the list of files the page loads names each with its size');

  const server = await serve(site);
  try {
    const url = (p) => new URL(p, server.url).toString();
    for (const p of ['CMakeCache.txt', 'compile_commands.json', 'moltra.wasm', 'page.js', 'site/index.html', '..%2fsite%2findex.html',
      '%2e%2e/CMakeCache.txt', 'nothing']) {
      check((await get(url(p))).status === 404, `/${p}: 404`);
    }
    const plain = await get(url(''), {'Accept-Encoding': 'identity'});
    const index = fs.readFileSync(path.join(site, 'index.html'));
    check(plain.status === 200 && !plain.headers['content-encoding'] && plain.body.equals(index), '/ is index.html, uncompressed when not asked');
    const br = await get(url('index.html'), {'Accept-Encoding': 'gzip, deflate, br'});
    check(br.headers['content-encoding'] === 'br' && zlib.brotliDecompressSync(br.body).equals(index) &&
          br.headers.vary === 'Accept-Encoding', 'brotli where the browser takes it, the same bytes decompressed');
    const gz = await get(url('index.html'), {'Accept-Encoding': 'gzip'});
    check(gz.headers['content-encoding'] === 'gzip' && zlib.gunzipSync(gz.body).equals(index), 'gzip where it takes only that');
    const noBr = await get(url('index.html'), {'Accept-Encoding': 'br;q=0, gzip'});
    check(noBr.headers['content-encoding'] === 'gzip', 'not brotli when the browser refuses it (q=0)');
    check(br.headers['cache-control'] === 'no-cache' && !!br.headers.etag, 'index.html: asked about again each time, with an ETag');
    const wasm = listed['moltra.wasm'].name;
    const module = await get(url(wasm), {'Accept-Encoding': 'br'});
    check(module.status === 200 && /immutable/.test(module.headers['cache-control']) &&
          module.headers['content-type'] === 'application/wasm', `${wasm}: kept for a year, as application/wasm`);
    const again = await get(url(wasm), {'Accept-Encoding': 'br', 'If-None-Match': module.headers.etag});
    check(again.status === 304 && again.body.length === 0, 'what the browser has: 304, no body');
  } finally {
    server.close();
  }
  console.log(`${passes} passed, ${failures} failed`);
  process.exit(failures ? 1 : 0);
})().catch((e) => {
  console.log(`FAIL ${e.stack || e}`);
  process.exit(1);
});

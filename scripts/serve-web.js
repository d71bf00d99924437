#!/usr/bin/env node
// Serves the page's site folder (make web leaves it in build-web/site/) on 127.0.0.1 as a
// static host would: only the files in it (404 for anything else), each compressed as
// the browser accepts (the .br or .gz beside it), with validators (ETag, Last-Modified,
// 304) and cache headers: names with a content hash are kept for a year, index.html and
// the card are asked about again each time.
//   node scripts/serve-web.js DIR [--port N] [--wasm-type TYPE]
// --port 0 takes any free port; --wasm-type sends .wasm files with another media type,
// as some servers do (the page must still play).
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const args = process.argv.slice(2);
let root = null, port = 8080, wasmType = 'application/wasm';
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--port') port = Number(args[++i]);
  else if (args[i] === '--wasm-type') wasmType = args[++i];
  else root = args[i];
}
if (!root || !fs.existsSync(path.join(root, 'index.html')) || !Number.isInteger(port) || port < 0 || port > 65535) {
  console.error('usage: serve-web.js DIR [--port N] [--wasm-type TYPE] (DIR holds index.html: make web builds build-web/site)');
  process.exit(64);
}
root = path.resolve(root);
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.wasm': wasmType, '.dat': 'application/octet-stream', '.s3m': 'audio/s3m', '.png': 'image/png',
  '.svg': 'image/svg+xml', '.ico': 'image/x-icon', '.json': 'application/json',
};
const HASHED = /\.[0-9a-f]{10}\.[a-z0-9]+$/;

// The encodings the browser takes, best first, that this file has beside it.
function pick(file, accept) {
  const takes = (coding) => new RegExp(`(^|[,\\s])${coding}(;q=(?!0(\\.0*)?\\b)[0-9.]+)?\\s*(,|$)`).test(accept);
  for (const [coding, ext] of [['br', '.br'], ['gzip', '.gz']]) {
    if (takes(coding) && fs.existsSync(file + ext)) return {coding, file: file + ext};
  }
  return {coding: null, file};
}

const server = http.createServer((req, res) => {
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    res.writeHead(405, {Allow: 'GET, HEAD'}).end();
    return;
  }
  let name;
  try {
    name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
  } catch {
    res.writeHead(400).end();
    return;
  }
  if (name === '/') name = '/index.html';
  const file = path.join(root, path.normalize(name));
  fs.stat(file, (err, st) => {
    if (!file.startsWith(root + path.sep) || err || !st.isFile()) {
      res.writeHead(404, {'Content-Type': 'text/plain; charset=utf-8'}).end('not found\n');
      return;
    }
    const chosen = pick(file, req.headers['accept-encoding'] || '');
    const sent = chosen.coding ? fs.statSync(chosen.file) : st;
    const etag = `"${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}${chosen.coding ? '-' + chosen.coding : ''}"`;
    const headers = {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': HASHED.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
      'ETag': etag,
      'Last-Modified': st.mtime.toUTCString(),
      'Vary': 'Accept-Encoding',
      'X-Content-Type-Options': 'nosniff',
    };
    if (chosen.coding) headers['Content-Encoding'] = chosen.coding;
    const match = req.headers['if-none-match'];
    const since = Date.parse(req.headers['if-modified-since'] || '');
    if (match ? match.split(/\s*,\s*/).includes(etag) : since >= Math.floor(st.mtimeMs / 1000) * 1000) {
      res.writeHead(304, headers).end();
      return;
    }
    headers['Content-Length'] = sent.size;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') res.end();
    else fs.createReadStream(chosen.file).pipe(res);
  });
});
server.on('error', (e) => {
  console.error(`serve-web.js: ${e.message}`);
  process.exit(1);
});
server.listen(port, '127.0.0.1', () => {
  console.log(`Serving ${root} at http://127.0.0.1:${server.address().port}/ (Ctrl-C stops)`);
});

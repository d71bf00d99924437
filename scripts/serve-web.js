#!/usr/bin/env node
// Serves a folder (the page's build) on 127.0.0.1 and prints its address.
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
  console.error('usage: serve-web.js DIR [--port N] [--wasm-type TYPE] (DIR holds index.html: make web builds it)');
  process.exit(64);
}
root = path.resolve(root);
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.wasm': wasmType, '.dat': 'application/octet-stream', '.s3m': 'audio/s3m', '.png': 'image/png',
  '.svg': 'image/svg+xml', '.ico': 'image/x-icon',
};

const server = http.createServer((req, res) => {
  let name;
  try {
    name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
  } catch {
    res.writeHead(400).end();
    return;
  }
  if (name.endsWith('/')) name += 'index.html';
  const file = path.join(root, path.normalize(name));
  if (!file.startsWith(root + path.sep) || (req.method !== 'GET' && req.method !== 'HEAD')) {
    res.writeHead(req.method === 'GET' || req.method === 'HEAD' ? 403 : 405).end();
    return;
  }
  fs.stat(file, (err, st) => {
    if (err || !st.isFile()) {
      res.writeHead(404, {'Content-Type': 'text/plain'}).end('not found\n');
      return;
    }
    res.writeHead(200, {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Content-Length': st.size,
      'Cache-Control': 'no-cache',
    });
    if (req.method === 'HEAD') res.end();
    else fs.createReadStream(file).pipe(res);
  });
});
server.on('error', (e) => {
  console.error(`serve-web.js: ${e.message}`);
  process.exit(1);
});
server.listen(port, '127.0.0.1', () => {
  console.log(`Serving ${root} at http://127.0.0.1:${server.address().port}/ (Ctrl-C stops)`);
});

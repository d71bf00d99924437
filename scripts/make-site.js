#!/usr/bin/env node
// Makes the folder a web server serves from the page's build: index.html, the files it
// loads under content-hashed names (a browser may keep them for ever: a new build has
// new names), the sharing card under its own name (link previews fetch it by the name
// in the meta tags), and beside each file that compresses its .br and .gz. Nothing else:
// no build file reaches the server.
//   node scripts/make-site.js WEB_BUILD SITE_DIR
// SITE_URL (say https://example.org/moltra/) makes the card's address in the meta tags
// whole, as some link previews need.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const [build, site] = process.argv.slice(2);
if (!build || !site) {
  console.error('usage: make-site.js WEB_BUILD SITE_DIR');
  process.exit(64);
}
// What the page loads: by its page (index.html) or by its scripts (page_core.js reads
// the list of names index.html holds).
const HASHED = ['page.css', 'moltra.js', 'stereo16.js', 'messages.js', 'page_core.js', 'picture.js', 'sound.js',
  'keys.js', 'storyboard.js', 'controls.js', 'study.js', 'study.css', 'main.js', 'share.js', 'audio_worklet.js', 'moltra.wasm',
  'moltra.dat', 'vexa.s3m', 'poster.png',
  'icon-48.png', 'icon-256.png'];
const KEPT = ['card.png'];
const COMPRESSED = ['.html', '.css', '.js', '.wasm', '.dat', '.s3m', '.json', '.svg'];

fs.rmSync(site, {recursive: true, force: true});
fs.mkdirSync(site, {recursive: true});
function put(name, bytes) {
  fs.writeFileSync(path.join(site, name), bytes);
  if (!COMPRESSED.includes(path.extname(name))) return;
  const br = zlib.brotliCompressSync(bytes, {params: {[zlib.constants.BROTLI_PARAM_QUALITY]: 11,
    [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length}});
  const gz = zlib.gzipSync(bytes, {level: 9});
  if (br.length < bytes.length) fs.writeFileSync(path.join(site, name + '.br'), br);
  if (gz.length < bytes.length) fs.writeFileSync(path.join(site, name + '.gz'), gz);
}

const files = {};
for (const name of HASHED) {
  const bytes = fs.readFileSync(path.join(build, name));
  const hash = crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 10);
  const ext = path.extname(name);
  const hashed = `${path.basename(name, ext)}.${hash}${ext}`;
  files[name] = {name: hashed, size: bytes.length};
  put(hashed, bytes);
}
for (const name of KEPT) put(name, fs.readFileSync(path.join(build, name)));

let html = fs.readFileSync(path.join(build, 'index.html'), 'utf8');
html = html.replace(/(src|href)="([^"]+)"/g, (whole, attribute, name) =>
  (files[name] ? `${attribute}="${files[name].name}"` : whole));
const siteUrl = process.env.SITE_URL || '';
if (siteUrl) html = html.replace(/content="card\.png"/g, `content="${new URL('card.png', siteUrl)}"`);
for (const [name, {name: hashed}] of Object.entries(files)) {
  if (!html.includes(hashed) && ['.js', '.css'].includes(path.extname(name)) && name !== 'audio_worklet.js') {
    console.error(`make-site.js: index.html does not load ${name}`);
    process.exit(1);
  }
}
const list = `<script id="files" type="application/json">${JSON.stringify(files)}</script>\n`;
html = html.replace(/<script /, list + '<script ');
put('index.html', Buffer.from(html));

// Debian's Chromium, headless, driven through the DevTools protocol over a pipe (no
// WebSocket and no npm package needed), and the page's server, for the page's tests
// and benchmarks.
'use strict';
const {spawn} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const ROOT = path.resolve(__dirname, '..', '..');

function chromiumPath() {
  for (const p of [process.env.CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser']) {
    if (p && fs.existsSync(p)) return p;
  }
  throw new Error('no Chromium (scripts/install-deps --web installs it)');
}

// The page's server (scripts/serve-web.js) on a free port; resolves to its address.
function serve(dir, extra = []) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [path.join(ROOT, 'scripts', 'serve-web.js'), dir, '--port', '0', ...extra],
                        {stdio: ['ignore', 'pipe', 'inherit']});
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /at (http:\/\/127\.0\.0\.1:\d+\/)/.exec(out);
      if (m) resolve({url: m[1], close: () => child.kill()});
    });
    child.on('exit', (code) => reject(new Error(`the server ended with ${code}`)));
  });
}

class Browser {
  static async launch({width = 960, height = 720, args: extra = []} = {}) {
    const b = new Browser();
    b.profile = fs.mkdtempSync(path.join(os.tmpdir(), 'moltra-chromium-'));
    const args = ['--headless', '--disable-gpu', '--no-first-run', '--no-default-browser-check',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--disable-extensions', '--mute-audio', '--autoplay-policy=no-user-gesture-required',
      `--user-data-dir=${b.profile}`, `--window-size=${width},${height}`, '--remote-debugging-pipe',
      ...extra, 'about:blank'];
    // Chromium's sandbox cannot run as root.
    if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
    b.child = spawn(chromiumPath(), args, {stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe']});
    b.child.stderr.on('data', () => {});
    b.nextId = 1;
    b.pending = new Map();
    b.listeners = [];
    let buffer = Buffer.alloc(0);
    b.child.stdio[4].on('data', (d) => {
      buffer = Buffer.concat([buffer, d]);
      let end;
      while ((end = buffer.indexOf(0)) >= 0) {
        const msg = JSON.parse(buffer.subarray(0, end).toString());
        buffer = buffer.subarray(end + 1);
        if (msg.id && b.pending.has(msg.id)) {
          const {resolve, reject} = b.pending.get(msg.id);
          b.pending.delete(msg.id);
          if (msg.error) reject(new Error(`${msg.error.message} ${msg.error.data || ''}`));
          else resolve(msg.result);
        } else if (msg.method) {
          for (const l of b.listeners) l(msg);
        }
      }
    });
    b.exited = new Promise((resolve) => b.child.on('exit', resolve));
    const {targetInfos} = await b.send('Target.getTargets');
    const target = targetInfos.find((t) => t.type === 'page');
    const {sessionId} = await b.send('Target.attachToTarget', {targetId: target.targetId, flatten: true});
    b.session = sessionId;
    b.problems = [];
    b.listeners.push((msg) => {
      if (msg.sessionId !== b.session) return;
      if (msg.method === 'Runtime.consoleAPICalled' && (msg.params.type === 'error' || msg.params.type === 'assert')) {
        b.problems.push('console: ' + msg.params.args.map((a) => a.value ?? a.description).join(' '));
      } else if (msg.method === 'Runtime.exceptionThrown') {
        const d = msg.params.exceptionDetails;
        b.problems.push('exception: ' + (d.exception && d.exception.description || d.text));
      } else if (msg.method === 'Log.entryAdded' && msg.params.entry.level === 'error') {
        b.problems.push('log: ' + msg.params.entry.text + (msg.params.entry.url ? ' ' + msg.params.entry.url : ''));
      }
    });
    await b.page('Runtime.enable');
    await b.page('Log.enable');
    await b.page('Page.enable');
    await b.resize(width, height);
    return b;
  }

  send(method, params = {}, sessionId) {
    const id = this.nextId++;
    const msg = {id, method, params};
    if (sessionId) msg.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, {resolve, reject});
      this.child.stdio[3].write(JSON.stringify(msg) + '\0');
    });
  }

  page(method, params = {}) {
    return this.send(method, params, this.session);
  }

  async resize(width, height) {
    await this.page('Emulation.setDeviceMetricsOverride', {width, height, deviceScaleFactor: 1, mobile: false});
  }

  async goto(url) {
    this.problems = [];
    const loaded = new Promise((resolve) => {
      const l = (msg) => {
        if (msg.sessionId === this.session && msg.method === 'Page.loadEventFired') {
          this.listeners.splice(this.listeners.indexOf(l), 1);
          resolve();
        }
      };
      this.listeners.push(l);
    });
    await this.page('Page.navigate', {url});
    await loaded;
  }

  async eval(expression) {
    const r = await this.page('Runtime.evaluate', {expression, awaitPromise: true, returnByValue: true});
    if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
    return r.result.value;
  }

  // Polls a page expression until it is true; fails after timeout_ms of wall time.
  async waitFor(expression, timeoutMs = 30000, what = expression) {
    const until = Date.now() + timeoutMs;
    for (;;) {
      if (await this.eval(`!!(${expression})`)) return;
      if (Date.now() > until) {
        const state = await this.eval('JSON.stringify({state: moltraPage.state, errors: moltraPage.errors, console: moltraPage.console, t: moltraPage.showTime})');
        throw new Error(`timed out waiting for ${what}; page: ${state}`);
      }
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  // A key as the keyboard gives it: code (KeyboardEvent.code), key, and the Windows key code.
  // Held for hold_ms, as a finger holds it.
  async key(code, key, keyCode, holdMs = 120) {
    const base = {code, key, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode};
    await this.page('Input.dispatchKeyEvent', {type: 'rawKeyDown', ...base});
    await new Promise((r) => setTimeout(r, holdMs));
    await this.page('Input.dispatchKeyEvent', {type: 'keyUp', ...base});
  }

  // A tap on the element with this id, as a finger gives it (touch emulation on).
  async tap(id) {
    const [x, y] = await this.eval(`(() => { const r = document.getElementById(${JSON.stringify(id)}).getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 2]; })()`);
    await this.page('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y}]});
    await this.page('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  }

  async screenshot(file) {
    const {data} = await this.page('Page.captureScreenshot', {format: 'png'});
    fs.writeFileSync(file, Buffer.from(data, 'base64'));
  }

  async close() {
    try {
      await Promise.race([this.send('Browser.close'), new Promise((r) => setTimeout(r, 2000))]);
    } catch { /* already gone */ }
    await Promise.race([this.exited, new Promise((r) => setTimeout(r, 3000))]);
    if (this.child.exitCode === null) this.child.kill('SIGKILL');
    fs.rmSync(this.profile, {recursive: true, force: true});
  }
}

module.exports = {Browser, serve, ROOT};

// Debian's Chromium and Firefox ESR, headless, driven by puppeteer-core (the npm lock at
// the top of the tree: Chromium through the DevTools protocol, Firefox through WebDriver
// BiDi), and the page's server, for the page's tests and benchmarks.
'use strict';
const {spawn} = require('child_process');
const fs = require('fs');
const path = require('path');

const ROOT = path.resolve(__dirname, '..', '..');
// Loaded when a browser is first launched: the server alone needs no browser.
let loaded = null;
function puppeteerCore() {
  if (loaded) return loaded;
  try {
    loaded = require(path.join(ROOT, 'node_modules', 'puppeteer-core'));
  } catch {
    throw new Error('no puppeteer-core in node_modules (scripts/install-deps --web-test installs it from the npm lock)');
  }
  return loaded;
}

const ENGINES = {
  chromium: [process.env.CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser'],
  firefox: [process.env.FIREFOX, '/usr/bin/firefox-esr', '/usr/bin/firefox'],
};
function browserPath(engine) {
  for (const p of ENGINES[engine]) if (p && fs.existsSync(p)) return p;
  return null;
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

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The page as one watches it: the show playing untouched, the controls faded out (they
// fade a few seconds after the last move, and until then their clock changes the page).
const WATCHING = `moltraPage.state === 'playing' && getComputedStyle(document.getElementById('controls')).opacity === '0'`;

class Browser {
  // engine: chromium or firefox; args: more of Chromium's switches; headless: false
  // opens a window on $DISPLAY; gpu: Chromium composites with its GPU process's WebGL
  // (SwiftShader where there is no GPU) instead of in software.
  static async launch({engine = 'chromium', width = 960, height = 720, args = [], headless = true, gpu = false} = {}) {
    const executablePath = browserPath(engine);
    if (!executablePath) throw new Error(`no ${engine} (scripts/install-deps --web-test installs it)`);
    const b = new Browser();
    b.engine = engine;
    if (engine === 'chromium') {
      // Where there is no GPU, Chromium takes SwiftShader (a GL in software) only when told to.
      const graphics = gpu ? ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist']
        : ['--disable-gpu'];
      const switches = [...graphics, '--no-first-run', '--no-default-browser-check', '--disable-background-networking',
        '--disable-component-update', '--disable-sync', '--disable-extensions', '--mute-audio',
        '--autoplay-policy=no-user-gesture-required', ...args];
      // Chromium's sandbox cannot run as root.
      if (process.getuid && process.getuid() === 0) switches.unshift('--no-sandbox');
      if (!headless) switches.push(`--window-size=${width},${height}`);
      b.browser = await puppeteerCore().launch({browser: 'chrome', executablePath, headless, pipe: true, args: switches,
        defaultViewport: null, protocolTimeout: 120000});
    } else {
      b.browser = await puppeteerCore().launch({browser: 'firefox', executablePath, headless: true, defaultViewport: null,
        protocolTimeout: 120000,
        extraPrefsFirefox: {'media.autoplay.default': 0, 'media.autoplay.blocking_policy': 0,
          'media.autoplay.block-webaudio': false, 'media.volume_scale': '0.0', 'media.cubeb.force_mock_context': true, 'dom.fullscreen.enabled': true}});
    }
    b.pid = b.browser.process() ? b.browser.process().pid : 0;
    const pages = await b.browser.pages();
    b.tab = pages[0] || await b.browser.newPage();
    b.problems = [];
    b.tab.on('console', (m) => {
      if (m.type() === 'error' || m.type() === 'assert') b.problems.push('console: ' + m.text());
    });
    b.tab.on('pageerror', (e) => b.problems.push('exception: ' + (e.message || e)));
    b.tab.on('response', (r) => {
      if (r.status() >= 400) b.problems.push(`answer ${r.status()} for ${r.url()}`);
    });
    b.tab.on('requestfailed', (r) => {
      const why = r.failure() ? r.failure().errorText : '';
      if (!/abort/i.test(why)) b.problems.push(`request failed: ${r.url()} ${why}`);
    });
    await b.resize(width, height);
    return b;
  }

  // The viewport: CSS pixels, device pixels to a CSS pixel, a phone's (touch) or not.
  async resize(width, height, {scale = 1, mobile = false} = {}) {
    await this.tab.setViewport({width, height, deviceScaleFactor: scale, isMobile: mobile, hasTouch: mobile});
  }

  async goto(url) {
    this.problems = [];
    await this.tab.goto(url, {waitUntil: 'load', timeout: 60000});
  }

  // A script run in every page opened from now on, before the page's own; its id for unpreload.
  async preload(script) {
    return (await this.tab.evaluateOnNewDocument(script)).identifier;
  }
  async unpreload(id) {
    await this.tab.removeScriptToEvaluateOnNewDocument(id);
  }

  async eval(expression) {
    return this.tab.evaluate(expression);
  }

  // Polls a page expression until it is true; fails after timeoutMs of wall time.
  async waitFor(expression, timeoutMs = 30000, what = expression) {
    const until = Date.now() + timeoutMs;
    for (;;) {
      if (await this.eval(`!!(${expression})`)) return;
      if (Date.now() > until) {
        const state = await this.eval('JSON.stringify({state: moltraPage.state, errors: moltraPage.errors, console: moltraPage.console, t: moltraPage.showTime})');
        throw new Error(`timed out waiting for ${what}; page: ${state}`);
      }
      await sleep(50);
    }
  }

  // A key as the keyboard gives it (KeyboardEvent.code, puppeteer's name for it), held
  // for holdMs as a finger holds it; with Shift when asked.
  async key(code, {holdMs = 120, shift = false} = {}) {
    if (code === 'Space') code = ' ';  // the one key both protocols know by its character
    if (shift) await this.tab.keyboard.down('Shift');
    await this.tab.keyboard.down(code);
    await sleep(holdMs);
    await this.tab.keyboard.up(code);
    if (shift) await this.tab.keyboard.up('Shift');
  }

  // The middle of an element (a CSS selector), in the viewport's pixels.
  async centre(selector) {
    return this.eval(`(() => { const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 2]; })()`);
  }
  // A click of the mouse, as a person gives it.
  async click(selector) {
    const [x, y] = await this.centre(selector);
    await this.tab.mouse.click(x, y);
  }
  // A tap, as a finger gives it (after resize with mobile).
  async tap(selector) {
    const [x, y] = await this.centre(selector);
    await this.tab.touchscreen.tap(x, y);
  }

  async screenshot(file) {
    await this.tab.screenshot({path: file});
  }

  async close() {
    try {
      await Promise.race([this.browser.close(), sleep(5000)]);
    } catch { /* already gone */ }
    const p = this.browser.process();
    if (p && p.exitCode === null) p.kill('SIGKILL');
  }
}

module.exports = {Browser, serve, browserPath, sleep, ROOT, WATCHING};

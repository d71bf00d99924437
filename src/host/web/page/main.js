// The page around the module: the landing (the poster, Play, the download's progress),
// the module's host (what web_host.cpp calls), a run of the show and its end, and what
// the page says when something it needs is missing or fails.
'use strict';

(() => {
  const M = window.moltra;
  const {$, page, params} = M;
  const STATE = M.MESSAGES.state;

  // ---------------------------------------------------------------- the run's settings
  const seedParam = params.get('seed');
  const todParam = params.get('timeofday');
  const startParam = params.get('start');
  // How long the set-up screens took where a link was copied (machine seconds): a
  // moment opened by the link passes them unseen as long, so that its show begins on
  // the same tick of the PC's timer and the frame on the screen is the same.
  const setupParam = Number(params.get('setup')) || 0;
  const hasStart = startParam !== null && startParam !== '' && startParam !== '0';
  const fast = M.flag('fast');
  const pauseAtStart = M.flag('pause');
  const autoplay = M.flag('autoplay') || fast;
  const clock = () => {
    const d = new Date();
    return [d.getHours(), d.getMinutes(), d.getSeconds()].map((v) => String(v).padStart(2, '0')).join(':');
  };
  M.run = {
    seed: seedParam !== null ? seedParam : String(crypto.getRandomValues(new Uint32Array(1))[0]),
    timeOfDay: todParam !== null ? todParam : clock(),
  };

  function message(text) {
    $('message').textContent = text;
  }
  // What went wrong and what to try, over the picture; nothing of the module's inner
  // workings (no exit code).
  function fail(text, retry = false) {
    page.state = 'failed';
    page.errors.push(text);
    $('failure-text').textContent = text;
    $('retry').hidden = !retry;
    M.showPanel('failure');
    M.showControls(false);
    M.endTextScreen();
    if (retry) $('retry').focus();
  }
  $('retry').addEventListener('click', () => location.reload());

  // ---------------------------------------------------------------- the module's host
  M.wakeModule = null;  // ends the module's sleep
  const yieldChannel = new MessageChannel();
  const yieldWaiting = [];
  yieldChannel.port1.onmessage = () => yieldWaiting.shift()();
  let setupPending = false;  // the run begins with the set-up screens, still up
  const host = {
    yieldOnce() {
      return new Promise((resolve) => {
        yieldWaiting.push(resolve);
        yieldChannel.port2.postMessage(0);
      });
    },
    sleep(ms) {
      return new Promise((resolve) => {
        const timer = setTimeout(wake, ms);
        function wake() {
          clearTimeout(timer);
          M.wakeModule = null;
          resolve();
        }
        M.wakeModule = wake;
      });
    },
    nextInput(name, size, value) {
      const input = M.inputs.shift();
      if (!input) return M.MESSAGES.input.none;
      M.module.stringToUTF8(input[1], name, size);
      M.module.HEAPF64[value >> 3] = input[2];
      return input[0];
    },
    frame(pointer, lines, dueMs) {
      M.queueFrame(pointer, lines, dueMs);
    },
    consoleLine(line) {
      page.console.push(line);
    },
    sceneBegan(name) {
      page.scene = M.sceneLabel(name);
    },
    textScreen: (...a) => M.showTextScreen(...a),
    textScreenEnd() {
      setupPending = false;
      M.endTextScreen();
    },
    audioAvailable() {
      return M.hasAudioContext ? 1 : 0;
    },
    audioOpen: (...a) => M.openAudio(...a),
    audioWrite: (...a) => M.writeAudio(...a),
    audioClose: () => M.closeAudio(),
    audioLatencyMs: () => M.audioLatencyMs(),
    scene: (...a) => M.addScene(...a),
    study: (json, dueMs) => M.study.receive(json, dueMs, M.module.HEAPU8),
    showBegan(seconds) {
      page.showBegan = seconds;
    },
    storyboard: (...a) => M.addStoryboardPicture(...a),
    state(state, seconds, line) {
      page.line = line;
      if (state === STATE.seeking) M.dropFrames();  // a seek: they belong to where it left
      if (setupPending) return;  // the set-up screens are (still) up
      page.state = Object.keys(STATE).find((name) => STATE[name] === state);
      if (page.state !== 'seeking') M.holdSound(page.state === 'paused');
      M.setClock(seconds);
      if (page.state !== 'seeking') {
        M.showPanel(null);
        M.showControls(true);
        M.showPlaying(page.state === 'paused');
        if (page.state === 'paused') M.wakeControls();  // paused by a media key, say: the controls come back
      }
      M.study.stateChanged();
      M.updateTime();
    },
  };

  // ---------------------------------------------------------------- loading
  // The three big files, their bytes counted as they arrive for the progress bar.
  const BIG = ['moltra.wasm', 'moltra.dat', 'vexa.s3m'];
  const arrived = new Map(BIG.map((n) => [n, 0]));
  const expected = new Map(BIG.map((n) => [n, M.fileSize(n)]));
  function showProgress() {
    const total = [...expected.values()].reduce((a, b) => a + b, 0);
    const got = [...arrived.values()].reduce((a, b) => a + b, 0);
    const known = [...expected.values()].every((v) => v > 0);
    const share = known && total ? Math.min(1, got / total) : 0;
    $('progress-bar').style.transform = `scaleX(${share})`;
    $('progress').setAttribute('aria-valuenow', Math.round(100 * share));
    const mb = (n) => (n / 1e6).toFixed(1);
    if (page.state === 'loading') {
      message(wanted ? `Starting as soon as the show has arrived: ${mb(got)}${known ? ' of ' + mb(total) : ''} MB`
                     : `Loading the show: ${mb(got)}${known ? ' of ' + mb(total) : ''} MB`);
    }
  }
  async function download(name) {
    let response;
    try {
      response = await fetch(M.file(name));
    } catch {
      throw new LoadError(`${name} could not be downloaded: the connection failed.`);
    }
    if (!response.ok) throw new LoadError(`${name} could not be downloaded: the server answered ${response.status} ${response.statusText}.`);
    if (!expected.get(name) && !response.headers.get('Content-Encoding')) {
      expected.set(name, Number(response.headers.get('Content-Length')) || 0);
    }
    if (!response.body || !response.body.getReader) {
      const bytes = new Uint8Array(await response.arrayBuffer());
      arrived.set(name, bytes.length);
      showProgress();
      return bytes;
    }
    const reader = response.body.getReader();
    const parts = [];
    let length = 0;
    for (;;) {
      let r;
      try {
        r = await reader.read();
      } catch {
        throw new LoadError(`${name} could not be downloaded: the connection broke off.`);
      }
      if (r.done) break;
      parts.push(r.value);
      length += r.value.length;
      arrived.set(name, length);
      showProgress();
    }
    const bytes = new Uint8Array(length);
    let at = 0;
    for (const p of parts) {
      bytes.set(p, at);
      at += p.length;
    }
    return bytes;
  }
  class LoadError extends Error {}

  async function load() {
    const wasm = download('moltra.wasm');
    const data = Promise.all([download('moltra.dat'), download('vexa.s3m')]);
    const bytes = await wasm;
    const mod = await createMoltra({
      host,
      // The page instantiates the module from the bytes it counted.
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(bytes, imports).then((r) => receive(r.instance, r.module), (e) => {
          fail(`The show's program (moltra.wasm) could not be started: ${e.message}. Reload the page to try again.`, true);
        });
        return {};
      },
      print: (s) => page.console.push(s),
      printErr: (s) => page.console.push(s),
    });
    const [dat, song] = await data;
    M.module = mod;
    mod.FS.writeFile('/moltra.dat', dat);
    mod.FS.writeFile('/vexa.s3m', song);
  }

  // ---------------------------------------------------------------- a run
  async function run(setup) {
    M.showPanel(null);
    page.exitCode = null;
    page.console = [];
    ++page.runs;
    setupPending = setup;
    M.clearScenes();
    M.clearStoryboard();
    M.dropFrames();
    page.state = setup ? 'setup' : 'seeking';
    page.showBegan = 0;
    const linked = hasStart && page.runs === 1;  // Watch again starts at the start
    if (M.study.open) M.send(M.INPUT.studyView, '', 1);
    M.module._moltra_configure(fast ? 1 : 0, setup ? 1 : 0, pauseAtStart && linked ? 1 : 0, linked ? setupParam : 0);
    const start = linked ? ['--start', startParam] : [];
    // The link's values go one by one, each an argument as it stands: the module's
    // options check them, so a value cannot add options of its own.
    for (const arg of ['--seed', M.run.seed, '--time-of-day', M.run.timeOfDay, ...start]) {
      M.module.ccall('moltra_argument', null, ['string'], [arg]);
    }
    const code = await M.module.ccall('moltra_run', 'number', [], [], {async: true});
    setupPending = false;
    M.endTextScreen();
    page.exitCode = code;
    page.state = 'ended';
    M.holdSound(true);
    M.showControls(false);
    const lines = page.console.filter((l) => l.trim() !== '');
    $('end-message').textContent = code === 0 ? 'The show has ended.'
      : `The show stopped: ${lines.length ? lines.join(' ') : 'the program ended early'}. Watch again, or reload the page.`;
    M.showPanel('ended');
    $('again').focus();
  }

  // Where the viewer asked to begin: now, or once the files are here.
  let wanted = null;
  function begin(setup) {
    M.unlockSound();
    M.holdSound(false);
    if (page.state === 'loading') {
      wanted = {setup};
      showProgress();
      return;
    }
    if (M.running()) return;
    $('screen').focus({preventScroll: true});
    run(setup).catch((e) => fail(`The show stopped: ${e.message}. Reload the page to try again.`, true));
    // Autoplay where the browser does not allow sound without a click: it waits for one.
    setTimeout(() => {
      if (!M.soundWaitsForClick()) return;
      const text = 'The browser holds the sound until you click or press a key.';
      M.note(text);
      const wake = () => {
        M.resumeSound();
        M.note(text, false);
      };
      window.addEventListener('pointerdown', wake, {once: true});
      window.addEventListener('keydown', wake, {once: true});
    }, 1000);
  }
  $('start').addEventListener('click', () => begin(false));
  $('sound-setup').addEventListener('click', () => begin(true));
  $('again').addEventListener('click', () => begin(false));

  // ---------------------------------------------------------------- the landing
  function landing() {
    if (hasStart) {
      const n = Number(startParam);
      const at = Number.isFinite(n) ? `at ${M.formatTime(n)}` : `at the start of the ${M.sceneLabel(startParam)} scene`;
      $('moment').textContent = `This link opens the show ${at}${pauseAtStart ? ', paused' : ''}.`;
      $('moment').hidden = false;
      $('sound-setup').hidden = true;  // a moment of the show starts without them
    }
    if (!M.hasAudioContext) M.note('This browser has no Web Audio: the show plays without sound.');
    M.showPanel('landing');
    M.layout();
  }

  // What the browser lacks, said before anything is downloaded.
  function missing() {
    if (location.protocol === 'file:') {
      return 'This page must come from a web server, not from a file: run make serve and open the address it ' +
             'prints, or copy build-web/site/ to any static web host.';
    }
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
      return 'This browser cannot run WebAssembly, which the show is made of. It plays in current Firefox, ' +
             'Chrome, Edge and Safari; where WebAssembly has been turned off, turning it on lets it play.';
    }
    if (typeof fetch !== 'function' || typeof Promise !== 'function') {
      return 'This browser is too old for the page: the show plays in current Firefox, Chrome, Edge and Safari.';
    }
    return '';
  }

  landing();
  const lacking = missing();
  if (lacking) {
    fail(lacking);
    return;
  }
  if (autoplay) $('landing').hidden = true;
  else $('start').focus({preventScroll: true});
  showProgress();
  load().then(() => {
    page.state = 'ready';
    $('progress').hidden = true;
    message('');
    if (autoplay) begin(false);
    else if (wanted) begin(wanted.setup);
  }, (e) => {
    fail(e instanceof LoadError ? `${e.message} Check the connection and try again.`
                                : `The show could not be loaded: ${e.message}. Reload the page to try again.`, true);
  });
})();

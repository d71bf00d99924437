// The page around the module: loading, the start button, the picture, the sound, the
// keys, the set-up screens' text screen, the player controls and the end. The show
// itself runs in the module (web_host.cpp); this file only shows what it sends and
// queues what the viewer does for it to take.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const params = new URLSearchParams(location.search);
  const flag = (name) => params.has(name) && params.get(name) !== '0' && params.get(name) !== 'false';

  // What the page shows and what tests read (window.moltraPage).
  const page = {
    state: 'loading',     // loading, ready, setup, playing, paused, seeking, ended, failed
    exitCode: null,
    console: [],
    trace: [],            // the run's trace, as JSON lines
    errors: [],
    frames: 0,            // frames drawn on the canvas
    lateMs: [],           // how late the last of them were drawn (after their moments)
    showTime: 0,          // show time: seconds from the show's first picture
    showBegan: 0,         // the machine time the show began at, after the set-up screens
    scene: '',
    audio: 'none',        // worklet, fallback, none
    runs: 0,
  };
  window.moltraPage = page;

  const SCAN_WIDTH = 320, SCAN_LINES = 400;
  // The scan-out, 320x400, or 320x200 when its lines come in equal pairs (the module
  // sends those one line a pair); the browser scales it to the screen.
  const display = $('display');
  display.width = SCAN_WIDTH;
  display.height = SCAN_LINES;
  const displayContext = display.getContext('2d', {alpha: false});
  page.sourceCanvas = display;

  const notes = new Set();
  function note(text, on = true) {
    if (on) notes.add(text); else notes.delete(text);
    $('notes').textContent = [...notes].join('  ');
  }
  function message(text) {
    $('message').textContent = text;
  }

  // ---------------------------------------------------------------- the run's settings
  const seedParam = params.get('seed');
  const todParam = params.get('timeofday');
  const startParam = params.get('start');
  // How long the set-up screens took where a link was copied (machine seconds): a
  // moment opened by the link passes them unseen as long, so that its show begins on
  // the same tick of the PC's timer and the frame on the screen is the same.
  const setupParam = Number(params.get('setup')) || 0;
  const fast = flag('fast');
  const pauseAtStart = flag('pause');
  const autoplay = flag('autoplay') || fast;
  let seed = seedParam !== null ? seedParam : String(crypto.getRandomValues(new Uint32Array(1))[0]);
  let timeOfDay = todParam;
  if (timeOfDay === null) {
    const d = new Date();
    timeOfDay = [d.getHours(), d.getMinutes(), d.getSeconds()].map((v) => String(v).padStart(2, '0')).join(':');
  }
  let timeline = [];
  let setupPending = false;  // the run begins with the set-up screens  // [{name, begin, end}] in show seconds

  function sceneLabel(name) {
    return name.replace(/^Run/, '').replace(/^./, (c) => c.toUpperCase());
  }

  // ---------------------------------------------------------------- the picture
  // The display frames the module scanned out ahead of the page's clock, oldest
  // first, each where it lies in the module's memory and when it is due.
  let framesDue = [];  // [{pointer, lines, due}]
  let frameImages = new Map();  // pointer and lines: an ImageData over the module's memory there
  let frameBuffer = null;
  let drawTimer = 0;
  let module = null;
  // A frame is drawn this long before its moment: the browser shows it at its next
  // refresh, which comes within a refresh's time (16 ms), so about at that moment.
  const HALF_REFRESH_MS = 8;

  // The largest 4:3 box in the stage. The canvas keeps the scan-out's own size and the
  // browser scales it to the box without smoothing (page.css): sharp pixels, even ones
  // at whole multiples, and no scaled copy drawn for every frame.
  function layout() {
    const stage = $('stage');
    const w = stage.clientWidth, h = stage.clientHeight;
    const boxW = Math.max(1, Math.floor(Math.min(w, h * 4 / 3)));
    const boxH = Math.max(1, Math.floor(boxW * 3 / 4));
    const screen = $('screen');
    screen.style.width = boxW + 'px';
    screen.style.height = boxH + 'px';
    fitText();
  }
  // The text screen's canvas in device pixels; cells are drawn on it.
  let lastText = null;
  function fitText() {
    const text = $('text');
    const box = $('screen');
    const ratio = window.devicePixelRatio || 1;
    text.width = Math.max(80, Math.round(box.clientWidth * ratio));
    text.height = Math.max(25, Math.round(box.clientHeight * ratio));
    if (lastText) drawTextScreen(...lastText);
  }
  window.addEventListener('resize', layout);

  // Frames are drawn as they fall due, by a timer or as they come; not at animation
  // frames, which would cost the page a pass of its rendering for each besides.
  let lastDrawMs = 0;
  function drawDue() {
    const now = performance.now();
    let frame = null;
    while (framesDue.length && framesDue[0].due <= now + HALF_REFRESH_MS) frame = framesDue.shift();  // the latest due
    if (frame && module) {
      lastDrawMs = now;
      const heap = module.HEAPU8.buffer;
      if (frameBuffer !== heap) {  // the memory grew: views of the old one are empty
        frameImages = new Map();
        frameBuffer = heap;
      }
      const key = frame.pointer + ':' + frame.lines;
      let image = frameImages.get(key);
      if (!image) {
        // A view of the module's memory: the scan-out is drawn from where it was written.
        image = new ImageData(new Uint8ClampedArray(heap, frame.pointer, SCAN_WIDTH * frame.lines * 4), SCAN_WIDTH,
                              frame.lines);
        frameImages.set(key, image);
      }
      if (display.height !== frame.lines) display.height = frame.lines;
      displayContext.putImageData(image, 0, 0);
      ++page.frames;
      if (frame.due > 0) page.lateMs.push(performance.now() - frame.due);
      if (page.lateMs.length > 100) page.lateMs.shift();
      updateTime();
    }
    drawWhenDue();
  }
  // Draws the next frame now if it is due, or sets a timer for it.
  function drawWhenDue() {
    if (drawTimer || !framesDue.length) return;
    const wait = framesDue[0].due - performance.now() - HALF_REFRESH_MS;
    if (wait <= 0) {
      drawDue();
      return;
    }
    drawTimer = setTimeout(() => {
      drawTimer = 0;
      drawDue();
    }, wait);
  }
  function dropFrames() {
    framesDue = [];
    clearTimeout(drawTimer);
    drawTimer = 0;
  }

  // ---------------------------------------------------------------- the set-up screens
  const COLOURS = ['#000', '#00a', '#0a0', '#0aa', '#a00', '#a0a', '#a50', '#aaa',
                   '#555', '#55f', '#5f5', '#5ff', '#f55', '#f5f', '#ff5', '#fff'];
  function drawTextScreen(chars, cells, columns, rows) {
    const canvas = $('text');
    const c = canvas.getContext('2d', {alpha: false});
    const w = canvas.width / columns, h = canvas.height / rows;
    c.textBaseline = 'middle';
    c.textAlign = 'center';
    c.font = `${Math.floor(h * 0.92)}px "DejaVu Sans Mono", "Liberation Mono", monospace`;
    for (let r = 0; r < rows; ++r) {
      for (let col = 0; col < columns; ++col) {
        const i = r * columns + col, a = cells[i];
        const x0 = Math.round(col * w), x1 = Math.round((col + 1) * w);
        const y0 = Math.round(r * h), y1 = Math.round((r + 1) * h);
        c.fillStyle = COLOURS[(a >> 4) & 7];
        c.fillRect(x0, y0, x1 - x0, y1 - y0);
        const ch = chars[i] || ' ';
        if (ch === ' ') continue;
        c.fillStyle = COLOURS[a & 15];
        // Box-drawing characters reach the cell's edges, as the VGA's font draws them.
        c.save();
        c.beginPath();
        c.rect(x0, y0, x1 - x0, y1 - y0);
        c.clip();
        c.fillText(ch, (x0 + x1) / 2, (y0 + y1) / 2, x1 - x0);
        c.restore();
      }
    }
  }
  function showTextScreen(text, attributes, columns, rows) {
    const chars = Array.from(text);
    const cells = module.HEAPU8.slice(attributes, attributes + columns * rows);
    lastText = [chars, cells, columns, rows];
    const el = $('text');
    el.hidden = false;
    drawTextScreen(chars, cells, columns, rows);
    $('overlay').hidden = true;
    $('setup-keys').hidden = !touched;
    page.state = 'setup';
    page.textScreen = chars.join('');
  }
  function endTextScreen() {
    lastText = null;
    setupPending = false;
    $('text').hidden = true;
    $('setup-keys').hidden = true;
    page.textScreen = '';
  }

  // ---------------------------------------------------------------- the sound
  const audio = {
    context: null, node: null, analyser: null, rate: 0, channels: 2, bits: 16,
    ready: false, pending: [], nextTime: 0,  // the context's time at the queue's end
    held: false, holdTimer: 0,
  };
  const QUEUE_TARGET_S = 0.040, QUEUE_TOLERANCE_S = 0.030;
  const workletPossible = window.isSecureContext && typeof AudioWorkletNode === 'function';

  function makeContext(rate) {
    if (audio.context && audio.rate === rate) return audio.context;
    if (audio.context) audio.context.close();
    audio.context = new AudioContext({sampleRate: rate, latencyHint: 'playback'});
    audio.rate = rate;
    audio.node = null;
    audio.analyser = null;
    return audio.context;
  }
  // To the speakers, and to the analyser once somebody looks at the level.
  function connectOutput(node) {
    node.connect(audio.context.destination);
    if (audio.analyser) node.connect(audio.analyser);
  }
  function audioLatencyS() {
    const c = audio.context;
    if (!c) return 0;
    return (c.baseLatency || 0) + (c.outputLatency || 0);
  }
  // Sample frames the output holds now: the output plays them back to back, at the
  // context's rate, as they come.
  function queuedFrames() {
    return Math.max(0, (audio.nextTime - audio.context.currentTime) * audio.rate);
  }
  function openAudio(rate, channels, bits) {
    try {
      makeContext(rate);
    } catch (e) {
      page.errors.push('audio: ' + e.message);
      return 0;
    }
    audio.channels = channels;
    audio.bits = bits;
    audio.nextTime = 0;
    audio.pending = [];
    audio.context.resume();
    if (workletPossible && audio.context.audioWorklet) {
      page.audio = 'worklet';
      note('Sound: Web Audio through an AudioWorklet.', false);
      if (!audio.node) {
        audio.ready = false;
        audio.context.audioWorklet.addModule('audio_worklet.js').then(() => {
          audio.node = new AudioWorkletNode(audio.context, 'moltra-output', {numberOfInputs: 0, outputChannelCount: [2]});
          connectOutput(audio.node);
          audio.ready = true;
          for (const m of audio.pending) audio.node.port.postMessage(m, [m.samples.buffer]);
          audio.pending = [];
        }, (e) => page.errors.push('audio worklet: ' + e.message));
      } else {
        audio.node.port.postMessage({reset: true});
      }
    } else {
      page.audio = 'fallback';
      note('Sound through Web Audio buffers: this page is not secure (https or localhost), so it has no ' +
           'AudioWorklet; the sound may stutter when the page is busy.');
    }
    return 1;
  }
  function writeAudio(pointer, bytes) {
    if (!audio.context) return;
    const frameBytes = audio.channels * audio.bits / 8;
    let frames = Math.floor(bytes / frameBytes);
    const heap = module.HEAPU8;
    let first = 0, silence = 0;
    // As the window keeps its queue: too much queued means the output fell behind what
    // the pictures show, too little that it ran dry; either is put right here.
    const queued = queuedFrames();
    const latency = audioLatencyS() * audio.rate;
    const target = QUEUE_TARGET_S * audio.rate, tolerance = QUEUE_TOLERANCE_S * audio.rate;
    const after = queued + frames;
    if (after > target + latency + tolerance) first = Math.min(frames, Math.floor(after - target));
    if (after < target - tolerance) silence = Math.floor(target - after);
    const n = frames - first + silence;
    if (n <= 0) return;
    const samples = toStereo16(heap, pointer, frames, audio.channels, audio.bits, first, silence);  // stereo16.js
    const c = audio.context;
    const start = Math.max(audio.nextTime, c.currentTime);
    audio.nextTime = start + n / audio.rate;
    if (page.audio === 'worklet') {
      // What one run of the module rendered (until it sleeps) comes as one piece.
      const m = {samples};
      if (audio.ready) audio.node.port.postMessage(m, [samples.buffer]);
      else audio.pending.push(m);
    } else {
      const buffer = c.createBuffer(2, n, audio.rate);
      for (let channel = 0; channel < 2; ++channel) {
        const out = buffer.getChannelData(channel);
        for (let i = 0; i < n; ++i) out[i] = samples[2 * i + channel] / 32768;
      }
      const src = c.createBufferSource();
      src.buffer = buffer;
      connectOutput(src);
      src.start(start);
    }
  }
  // Paused or ended, the output stops (the browser's sound threads rest too). It stops
  // with the picture, at the moment of the last frame the module sent (where machine
  // time stands), and goes on from there: every sample plays once, in order.
  function holdSound(on) {
    if (!audio.context) return;
    clearTimeout(audio.holdTimer);
    audio.held = on;
    if (!on) {
      audio.context.resume();
      return;
    }
    const last = framesDue.length ? framesDue[framesDue.length - 1].due : 0;
    audio.holdTimer = setTimeout(() => {
      if (audio.held) audio.context.suspend();
    }, Math.max(0, last - performance.now()));
  }
  page.soundState = () => (audio.context ? audio.context.state : 'none');
  function closeAudio() {
    if (audio.node) audio.node.port.postMessage({reset: true});
    audio.nextTime = 0;
  }
  // The loudest sample the output gives now, 0 to 1 (for tests and the eye).
  page.soundLevel = () => {
    if (!audio.context) return 0;
    if (!audio.analyser) {
      audio.analyser = audio.context.createAnalyser();
      audio.analyser.fftSize = 2048;
      if (audio.node) audio.node.connect(audio.analyser);
    }
    const data = new Float32Array(audio.analyser.fftSize);
    audio.analyser.getFloatTimeDomainData(data);
    let peak = 0;
    for (const v of data) peak = Math.max(peak, Math.abs(v));
    return peak;
  };

  // ---------------------------------------------------------------- input for the module
  const inputs = [];  // [kind, name, value]
  const INPUT = {keyDown: 1, keyUp: 2, playerKey: 3, seek: 5, stop: 6};
  // The shared player's keys (host/core/player.h).
  const PLAYER = {pause: 0, step: 1, back: 2, forward: 3, backLong: 4, forwardLong: 5, previousScene: 6,
                  nextScene: 7, firstScene: 8, lastSecond: 9};
  // A key pressed before the run has learned its scenes waits for that moment.
  let waitingPlayerKey = null;
  function player(key) {
    if (!showing()) return;
    if ($('play').disabled) waitingPlayerKey = key;
    else send(INPUT.playerKey, '', key);
  }
  function send(kind, name = '', value = 0) {
    inputs.push([kind, name, value]);
    if (wakeModule) wakeModule();
  }

  // KeyboardEvent.code as the shared key names (host/shared/keys.cpp).
  function keyName(code) {
    const named = {Escape: 'esc', Enter: 'enter', NumpadEnter: 'enter', Space: 'space', Tab: 'tab',
      Backspace: 'backspace', ArrowUp: 'up', ArrowDown: 'down', ArrowLeft: 'left', ArrowRight: 'right',
      Home: 'home', End: 'end', PageUp: 'pageup', PageDown: 'pagedown', Minus: 'minus'};
    if (named[code]) return named[code];
    let m = /^Key([A-Z])$/.exec(code);
    if (m) return m[1].toLowerCase();
    m = /^(?:Digit|Numpad)([0-9])$/.exec(code);
    if (m) return m[1];
    m = /^F([0-9]+)$/.exec(code);
    if (m && Number(m[1]) <= 10) return 'f' + m[1];
    return '';
  }
  function asciiOf(e) {
    if (e.key === 'Enter') return 13;
    if (e.key === 'Escape') return 27;
    if (e.key === 'Tab') return 9;
    if (e.key === 'Backspace') return 8;
    return e.key.length === 1 && e.key.charCodeAt(0) < 128 ? e.key.charCodeAt(0) : 0;
  }
  const held = new Set();
  // On a touch screen the set-up screens get buttons for their keys.
  let touched = matchMedia('(pointer: coarse)').matches;
  window.addEventListener('touchstart', () => {
    touched = true;
    if (lastText) $('setup-keys').hidden = false;
  }, {passive: true});
  function running() {
    return ['setup', 'playing', 'paused', 'seeking'].includes(page.state);
  }
  function showing() {
    return ['playing', 'paused', 'seeking'].includes(page.state);
  }
  // The player's keys during the show, as in the window, and F for full screen;
  // they never reach the emulated PC.
  function hostKey(e) {
    if (!showing()) return false;
    switch (e.code) {
      case 'Space': if (!e.repeat) player(PLAYER.pause); return true;
      case 'Period': player(PLAYER.step); return true;
      case 'ArrowLeft': player(e.shiftKey ? PLAYER.backLong : PLAYER.back); return true;
      case 'ArrowRight': player(e.shiftKey ? PLAYER.forwardLong : PLAYER.forward); return true;
      case 'PageUp': player(PLAYER.previousScene); return true;
      case 'PageDown': player(PLAYER.nextScene); return true;
      case 'Home': player(PLAYER.firstScene); return true;
      case 'End': player(PLAYER.lastSecond); return true;
      case 'KeyF': if (!e.repeat) toggleFullscreen(); return true;
      default: return false;
    }
  }
  window.addEventListener('keydown', (e) => {
    if (e.ctrlKey || e.metaKey || e.altKey) return;
    if (e.shiftKey && (e.code === 'ArrowLeft' || e.code === 'ArrowRight') && hostKey(e)) {
      e.preventDefault();
      return;
    }
    if (!running()) {
      if ((e.code === 'Enter' || e.code === 'Space') && !$('start').hidden) {
        e.preventDefault();
        begin();
      }
      return;
    }
    if (hostKey(e)) {
      e.preventDefault();
      return;
    }
    const name = keyName(e.code);
    if (!name) return;
    e.preventDefault();
    held.add(e.code);
    send(INPUT.keyDown, name, asciiOf(e));
  });
  window.addEventListener('keyup', (e) => {
    if (!held.delete(e.code)) return;
    send(INPUT.keyUp, keyName(e.code), 0);
  });
  // Keys held when the page loses the focus would never be released.
  window.addEventListener('blur', () => {
    for (const code of held) send(INPUT.keyUp, keyName(code), 0);
    held.clear();
  });
  for (const b of document.querySelectorAll('#setup-keys button')) {
    b.addEventListener('click', () => {
      const code = b.dataset.key;
      const ascii = code === 'Enter' ? 13 : code === 'Escape' ? 27 : 0;
      send(INPUT.keyDown, keyName(code), ascii);
      send(INPUT.keyUp, keyName(code), 0);
    });
  }

  // ---------------------------------------------------------------- player controls
  let stateAt = 0, stateTime = 0;
  function currentTime() {
    if (page.state === 'playing') return stateTime + (performance.now() - stateAt) / 1000;
    return stateTime;
  }
  function formatTime(s, tenths = true) {
    const m = Math.floor(s / 60);
    if (!tenths) return `${m}:${String(Math.floor(s - m * 60)).padStart(2, '0')}`;
    return `${m}:${(Math.floor(s * 10) / 10 - m * 60).toFixed(1).padStart(4, '0')}`;
  }
  function showLength() {
    return timeline.length ? timeline[timeline.length - 1].end : 0;
  }
  // The clock and the timeline's cursor change the page only when what they show
  // changes (a second, a pixel): each change costs the page a layout and a paint.
  // Playing, the clock counts seconds, as a media player's does; paused or seeking
  // it shows the tenth too, the moment a link takes.
  let shownTime = '', shownCursor = -1;
  // The timeline's width, kept here: reading it at every frame would lay the page out.
  let timelineWidth = 0;
  new ResizeObserver((entries) => {
    timelineWidth = entries[entries.length - 1].contentRect.width;
    shownCursor = -1;
  }).observe($('timeline'));
  function updateTime() {
    if (!showing()) return;
    const t = Math.max(0, currentTime());
    page.showTime = t;
    const tenths = page.state !== 'playing';
    const text = formatTime(t, tenths) + (showLength() ? ' / ' + formatTime(showLength(), tenths) : '');
    if (text !== shownTime) {
      $('time').textContent = text;
      shownTime = text;
    }
    const x = showLength() ? Math.round(timelineWidth * Math.min(1, t / showLength())) : 0;
    if (x !== shownCursor) {
      $('cursor').style.transform = `translateX(${x}px)`;
      shownCursor = x;
    }
  }
  function seekTo(t) {
    if (!showing()) return;
    send(INPUT.seek, '', Math.max(0, t));
  }
  page.seekTo = seekTo;
  $('play').addEventListener('click', () => player(PLAYER.pause));
  $('back').addEventListener('click', () => player(PLAYER.back));
  $('fwd').addEventListener('click', () => player(PLAYER.forward));
  $('prev').addEventListener('click', () => player(PLAYER.previousScene));
  $('next').addEventListener('click', () => player(PLAYER.nextScene));
  let skipClick = false;  // a drag on the timeline (share.js) is no click
  page.suppressNextClick = () => { skipClick = true; };
  $('timeline').addEventListener('click', (e) => {
    if (skipClick) {
      skipClick = false;
      return;
    }
    const r = $('timeline').getBoundingClientRect();
    if (showLength()) seekTo(showLength() * (e.clientX - r.left) / r.width);
  });
  // The player's controls wait until the run has learned its scenes (a moment after
  // the set-up screens), as the player's keys do.
  function enableControls(on) {
    for (const id of ['play', 'prev', 'back', 'fwd', 'next']) $(id).disabled = !on;
    if (on && waitingPlayerKey !== null) send(INPUT.playerKey, '', waitingPlayerKey);
    waitingPlayerKey = null;
  }
  function addScene(name, begin, end) {
    enableControls(true);
    timeline.push({name, begin, end});
    const bar = $('timeline');
    for (const d of bar.querySelectorAll('.scene')) d.remove();
    const length = showLength();
    for (const s of timeline) {
      const d = document.createElement('div');
      d.className = 'scene';
      d.style.left = (100 * s.begin / length) + '%';
      d.style.width = (100 * (s.end - s.begin) / length) + '%';
      d.textContent = sceneLabel(s.name);
      d.title = `${sceneLabel(s.name)} at ${formatTime(s.begin)}`;
      bar.appendChild(d);
    }
    shownCursor = -1;
  }

  // A link to the moment on screen.
  function momentLink() {
    const u = new URL(location.href);
    u.search = '';
    u.searchParams.set('seed', seed);
    u.searchParams.set('timeofday', timeOfDay);
    if (page.showBegan > 0) u.searchParams.set('setup', (Math.floor(page.showBegan * 1000) / 1000).toFixed(3));
    // Up to the next millisecond: still within the display frame on the screen, where a
    // seek to it lands.
    u.searchParams.set('start', (Math.ceil(currentTime() * 1000) / 1000).toFixed(3));
    if (page.state === 'paused') u.searchParams.set('pause', '');
    return u.toString().replace(/pause=(&|$)/, 'pause$1');
  }
  page.momentLink = momentLink;
  // What share.js reads: the scenes, the show's length, times as the clock writes them.
  page.timeline = () => timeline;
  page.length = showLength;
  page.formatTime = formatTime;
  $('link').addEventListener('click', async () => {
    const link = momentLink();
    try {
      await navigator.clipboard.writeText(link);
      note('Link copied.');
      setTimeout(() => note('Link copied.', false), 2500);
    } catch {
      const field = $('link-text');
      field.hidden = false;
      field.value = link;
      field.select();
      note('Copy the link from the field below.');
    }
  });

  // Full screen; Esc belongs to the browser there unless the page holds the keyboard.
  async function toggleFullscreen() {
    if (document.fullscreenElement) {
      await document.exitFullscreen();
      return;
    }
    try {
      await $('stage').requestFullscreen();
    } catch (e) {
      note('Full screen is not allowed here.');
      return;
    }
    let locked = false;
    if (navigator.keyboard && navigator.keyboard.lock) {
      try {
        await navigator.keyboard.lock(['Escape']);
        locked = true;
      } catch { /* not granted */ }
    }
    note(locked ? 'Full screen: Esc ends the show; hold Esc to leave full screen.'
                : 'Full screen: Esc leaves full screen; press Esc again to end the show.');
  }
  document.addEventListener('fullscreenchange', () => {
    if (!document.fullscreenElement) {
      note('Full screen: Esc ends the show; hold Esc to leave full screen.', false);
      note('Full screen: Esc leaves full screen; press Esc again to end the show.', false);
    }
    layout();
  });
  $('full').addEventListener('click', toggleFullscreen);

  // ---------------------------------------------------------------- the module's host
  let wakeModule = null;  // ends the module's sleep
  const yieldChannel = new MessageChannel();
  const yieldWaiting = [];
  yieldChannel.port1.onmessage = () => yieldWaiting.shift()();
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
          wakeModule = null;
          resolve();
        }
        wakeModule = wake;
      });
    },
    nextInput(name, size, value) {
      const input = inputs.shift();
      if (!input) return 0;
      module.stringToUTF8(input[1], name, size);
      module.HEAPF64[value >> 3] = input[2];
      return input[0];
    },
    frame(pointer, lines, dueMs) {
      framesDue = framesDue.filter((f) => f.pointer !== pointer);  // written over: a newer one is due
      framesDue.push({pointer, lines, due: dueMs});
      drawWhenDue();
    },
    consoleLine(line) {
      page.console.push(line);
    },
    trace(json) {
      page.trace.push(json);
      if (!json.includes('"scene"')) return;
      let e;
      try {
        e = JSON.parse(json);
      } catch {
        return;
      }
      if (e.event === 'scene' && e.phase === 'begin') page.scene = sceneLabel(e.name);
    },
    textScreen: showTextScreen,
    textScreenEnd: endTextScreen,
    audioAvailable() {
      return typeof AudioContext === 'function' ? 1 : 0;
    },
    audioOpen: openAudio,
    audioWrite: writeAudio,
    audioClose: closeAudio,
    audioLatencyMs() {
      return audioLatencyS() * 1000;
    },
    scene: addScene,
    showBegan(seconds) {
      page.showBegan = seconds;
    },
    state(state, seconds, line) {
      page.line = line;
      if (state === 3) dropFrames();  // a seek: they belong to where it left
      if (setupPending) return;  // the set-up screens are (still) up
      page.state = ['', 'playing', 'paused', 'seeking'][state];
      if (page.state !== 'seeking') holdSound(page.state === 'paused');
      stateAt = performance.now();
      stateTime = seconds;
      page.showTime = seconds;
      $('play').textContent = page.state === 'paused' ? 'Play' : 'Pause';
      $('play').title = page.state === 'paused' ? 'Play (Space)' : 'Pause (Space)';
      if (page.state !== 'seeking') {
        $('overlay').hidden = true;
        $('controls').hidden = false;
      }
    },
  };

  // The module's file from the server as bytes when it is not sent as application/wasm
  // (which streaming compilation insists on).
  function instantiateWasm(imports, receive) {
    fetch('moltra.wasm').then(async (response) => {
      if (!response.ok) throw new Error(`moltra.wasm: ${response.status} ${response.statusText}`);
      const type = response.headers.get('Content-Type') || '';
      const result = type.startsWith('application/wasm') && WebAssembly.instantiateStreaming
        ? await WebAssembly.instantiateStreaming(response, imports)
        : await WebAssembly.instantiate(await response.arrayBuffer(), imports);
      receive(result.instance, result.module);
    }).catch(fail);
    return {};
  }

  function fail(e) {
    page.state = 'failed';
    page.errors.push(String(e && e.message || e));
    message(`The show cannot start: ${e && e.message || e}`);
    $('overlay').hidden = false;
  }

  async function fetchBytes(name) {
    const r = await fetch(name);
    if (!r.ok) throw new Error(`${name}: ${r.status} ${r.statusText}`);
    return new Uint8Array(await r.arrayBuffer());
  }
  page.instantiateWasm = instantiateWasm;  // share.js's second module, for clips
  page.fetchBytes = fetchBytes;

  async function load() {
    if (location.protocol === 'file:') {
      throw new Error('the page must come from a web server (make serve), not from a file');
    }
    const [mod, dat, song] = await Promise.all([
      createMoltra({host, instantiateWasm, print: (s) => page.console.push(s), printErr: (s) => page.console.push(s)}),
      fetchBytes('moltra.dat'), fetchBytes('vexa.s3m'),
    ]);
    module = mod;
    module.FS.writeFile('/moltra.dat', dat);
    module.FS.writeFile('/vexa.s3m', song);
  }

  async function run() {
    const start = startParam !== null && startParam !== '' && startParam !== '0';
    $('again').hidden = true;
    $('start').hidden = true;
    message('');
    page.exitCode = null;
    page.console = [];
    page.trace = [];
    ++page.runs;
    // A moment of the show starts without the set-up screens.
    const setup = !autoplay && !start;
    setupPending = setup;
    timeline = [];
    for (const d of $('timeline').querySelectorAll('.scene')) d.remove();
    enableControls(false);
    dropFrames();
    page.state = setup ? 'setup' : 'seeking';
    page.showBegan = 0;
    module._moltra_configure(fast ? 1 : 0, setup ? 1 : 0, pauseAtStart ? 1 : 0, start ? setupParam : 0);
    const args = ['--seed', seed, '--time-of-day', timeOfDay, ...(start ? ['--start', startParam] : [])].join('\n');
    const code = await module.ccall('moltra_run', 'number', ['string'], [args], {async: true});
    endTextScreen();
    page.exitCode = code;
    page.state = 'ended';
    holdSound(true);
    $('controls').hidden = true;
    const lines = page.console.filter((l) => l.trim() !== '');
    message(code === 0 ? 'The show has ended (exit code 0).'
                       : `The show ended with exit code ${code}.${lines.length ? ' ' + lines.join(' ') : ''}`);
    $('overlay').hidden = false;
    $('again').hidden = false;
    $('again').focus();
  }

  function begin() {
    // The viewer's click or key: the browser lets the page's sound start now.
    if (typeof AudioContext === 'function' && !audio.context) {
      try {
        makeContext(44100).resume();
      } catch { /* no sound: the kit detects "No Sound" */ }
    }
    holdSound(false);
    run().catch(fail);
    // Autoplay where the browser does not allow sound without a click: it waits for one.
    setTimeout(() => {
      if (!audio.context || audio.context.state === 'running' || audio.held) return;
      const text = 'The browser holds the sound until you click or press a key.';
      note(text);
      const wake = () => {
        if (audio.context) audio.context.resume();
        note(text, false);
      };
      window.addEventListener('pointerdown', wake, {once: true});
      window.addEventListener('keydown', wake, {once: true});
    }, 1000);
  }
  $('start').addEventListener('click', begin);
  $('again').addEventListener('click', begin);

  layout();
  // The clock on the controls: with the picture's frames while the picture changes (one
  // rendering pass for both), by itself while it stands still.
  setInterval(() => {
    if (showing() && performance.now() - lastDrawMs >= 100) updateTime();
  }, 100);
  load().then(() => {
    page.state = 'ready';
    if (autoplay) {
      begin();
      return;
    }
    message('moltra, a demo by VELDORAM: 320x200 VGA effects to a Scream Tracker 3 module.');
    $('start').hidden = false;
    $('start').focus();
  }).catch(fail);
})();

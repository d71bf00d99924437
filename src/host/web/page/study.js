// The study view on the page: the music as a tracker shows it, the palette, the
// machine's frame and the scene's workings, drawn from what the module sends
// (host/web/study_message.cpp) at the moment of the frame it belongs to. It only
// shows: nothing here reaches the show.
'use strict';

(() => {
  const M = window.moltra;
  const panel = M.$('study'), button = M.$('inside');
  // The module hears of it once a run is going, else when the next one starts (main.js).
  const send = (on) => {
    if (M.running()) M.send(M.INPUT.studyView, '', on ? 1 : 0);
  };
  const relayout = () => window.dispatchEvent(new Event('resize'));
  const KINDS = [['DAC index', '#ffd25a'], ['DAC data', '#ff8c3c'], ['status', '#6eaaff'], ['CRTC', '#78dc8c'],
                 ['other', '#bebebe']];
  // Marks at moments: when the show began to wait, the waits after it drew, the timer's ticks.
  const MARKS = [['waits', '#9696aa', 'waits'], ['draws', '#e678ff', 'draws'], ['tick', '#ff5a5a', 'ticks']];
  const ROWS = KINDS.length + MARKS.length;
  let open = false;
  let timer = 0;
  let due = null;  // the latest message not yet shown: {data, pixels, at}

  const el = (tag, className, parent, text) => {
    const e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    if (parent) parent.appendChild(e);
    return e;
  };
  // The panel's parts, made once.
  const header = el('div', 'study-header', panel);
  const timeline = el('canvas', 'study-timeline', panel);
  timeline.width = 640;
  timeline.height = 34;
  const orders = el('div', 'study-orders', panel);
  const patternTitle = el('div', 'study-title', panel);
  const pattern = el('div', 'study-pattern', panel);
  const machine = el('div', 'study-machine', panel);
  const palette = el('canvas', 'study-palette', machine);
  palette.width = palette.height = 16;
  palette.title = 'The DAC: 256 colours as they stand';
  const events = el('div', 'study-events', machine);
  const eventCanvas = el('canvas', 'study-event-canvas', events);
  eventCanvas.width = 400;
  eventCanvas.height = ROWS * 14;
  const eventText = el('div', 'study-note', events);
  const workings = el('div', 'study-workings', panel);
  let workingCanvases = [];

  function clear(node) {
    while (node.firstChild) node.removeChild(node.firstChild);
  }

  function drawHeader(p) {
    const hex = (v, n) => v.toString(16).toUpperCase().padStart(n, '0');
    setText(header, `${p.scene || '(before the show)'}  frame ${p.sceneFrames}  ${p.fps} frames/s\n` +
      `${p.clock}  machine time ${p.machineTime.toFixed(6)} s\n` +
      `mode ${hex(p.mode, 2)}h  start address ${hex(p.startAddress, 4)}h  max scan line ${hex(p.maxScanLine, 2)}h`);
  }

  let timelineKey = '', paletteKey = '';

  function drawTimeline(m, p, run) {
    const w = timeline.width;
    const key = [p.scene, run.end, Math.round(w * p.machineTime / (run.end || 1)), m.cues.map((c) => c.at)].join('/');
    if (key === timelineKey) return;
    timelineKey = key;
    const c = timeline.getContext('2d');
    c.fillStyle = '#282c34';
    c.fillRect(0, 0, w, 34);
    const length = run.end;
    if (!length) return;
    const scenes = run.scenes.map((s, i) => ({name: s.name, begin: s.at,
                                              end: i + 1 < run.scenes.length ? run.scenes[i + 1].at : run.end}));
    c.font = '11px monospace';
    c.textBaseline = 'top';
    for (const s of scenes) {
      const x0 = w * s.begin / length, x1 = w * s.end / length;
      c.fillStyle = s.name === p.scene ? '#465a8c' : '#343a46';
      c.fillRect(x0, 0, x1 - x0 - 1, 16);
      c.save();
      c.beginPath();
      c.rect(x0, 0, x1 - x0 - 2, 16);
      c.clip();
      c.fillStyle = '#c8c8d2';
      c.fillText(s.name, x0 + 2, 2);
      c.restore();
    }
    c.fillStyle = '#ffc83c';
    for (const cue of m.cues) {
      if (cue.at === null) continue;
      const x = w * cue.at / length;
      c.beginPath();
      c.moveTo(x - 4, 26);
      c.lineTo(x + 4, 26);
      c.lineTo(x, 17);
      c.fill();
      c.fillText(cue.label, x + 5, 19);
    }
    c.fillStyle = '#fff';
    c.fillRect(w * Math.min(1, p.machineTime / length) - 1, 0, 2, 17);
  }

  // Nodes are made when the shape changes (the order list, the channels) and
  // otherwise only their text and classes are set, and only where they differ.
  // What each node was given here is kept beside it (nothing else sets their text):
  // reading textContent back makes a new string of the node's text every time.
  const givenText = new WeakMap();
  const setText = (node, text) => {
    if (givenText.get(node) === text) return;
    givenText.set(node, text);
    node.textContent = text;
  };
  const setClass = (node, className) => {
    if (node.className !== className) node.className = className;
  };
  let orderKey = '', orderSpans = [];

  function drawOrders(m) {
    const cued = new Set(m.cues.map((c) => c.position));
    const key = m.orders.join(',') + '/' + [...cued].join(',');
    if (key !== orderKey) {
      orderKey = key;
      clear(orders);
      el('span', 'study-label', orders, 'order');
      orderSpans = [];
      m.orders.forEach((o, i) => {
        if (o === 255) return;
        const s = el('span', '', orders, String(o).padStart(2, '0'));
        if (cued.has(i)) s.title = 'the show waits for this position';
        orderSpans.push({s, i, base: cued.has(i) ? 'cue' : ''});
      });
    }
    for (const {s, i, base} of orderSpans) setClass(s, i === m.position ? 'now' : base);
  }

  // The pattern: all its rows, with as many empty ones before and after as are shown
  // around the row heard, moved under a window that shows those around it. Rows are
  // filled in as the module sends them, so a step of the music writes the one row
  // coming into view and moves the rows (which the compositor does). A row is its
  // number and one line of text holding its cells, each in fixed-width columns the
  // background divides: a node for each cell made every step lay out and paint some
  // thousand of them, and a table's cell changed lays out and paints all the table.
  const PATTERN_ROWS = 64, ROW_PX = 16;
  const COLUMN_CH = 15;  // a cell's text and a space either side of it
  let rows = null, meters = null, meterLevels = [], sampleNames = [], patternRows = [], around = 0, filled = -1, marked = null;

  function makeRows(channels, shown) {
    clear(pattern);
    pattern.style.setProperty('--study-column', `${COLUMN_CH}ch`);
    around = (shown - 1) / 2;
    const heads = el('div', 'study-heads', pattern);
    el('span', 'study-row', heads);
    sampleNames = [];
    for (let c = 0; c < channels; ++c) sampleNames.push(el('span', 'study-sample', heads));
    // The channels' level meters: one picture above their names, drawn at each step
    // without laying out or painting the page around it.
    meters = el('canvas', 'study-meters', heads);
    meters.style.width = `${channels * COLUMN_CH}ch`;
    meters.style.left = `${heads.firstChild.offsetWidth}px`;
    meters.width = Math.round(meters.offsetWidth * devicePixelRatio);
    meters.height = Math.round(meters.offsetHeight * devicePixelRatio);
    meterLevels = [];
    const view = el('div', 'study-window', pattern);
    view.style.height = `${shown * ROW_PX}px`;
    // The row heard is always the middle one shown: its mark stays where it is and
    // the rows move over it, so a step of the music paints no row again for it.
    el('div', 'study-heard', view).style.top = `${around * ROW_PX}px`;
    rows = el('div', 'study-rows', view);
    patternRows = [];
    for (let row = -around; row < PATTERN_ROWS + around; ++row) {
      const line = el('div', 'study-line', rows);
      const inside = row >= 0 && row < PATTERN_ROWS;
      el('span', 'study-row', line, inside ? String(row).padStart(2, '0') : '');
      const cells = el('span', 'study-cells', line);
      cells.style.width = `${channels * COLUMN_CH}ch`;
      if (inside) patternRows.push({line, cells});
    }
    // Their size measured once and fixed, the window and each row are laid out and
    // painted apart from the rest.
    view.style.width = rows.style.width = `${rows.offsetWidth}px`;
    rows.classList.add('study-sized');
    filled = -1;
    marked = null;
  }

  const rowText = (cells) => cells.map((cell) => ` ${cell} `).join('');

  function drawMeters(levels) {
    if (levels.join() === meterLevels.join()) return;
    meterLevels = levels;
    const c = meters.getContext('2d'), {width, height} = meters;
    const column = width / levels.length, margin = column / COLUMN_CH;
    c.clearRect(0, 0, width, height);
    levels.forEach((level, i) => {
      const x = Math.round(i * column + margin), bar = Math.round(column - 2 * margin);
      c.fillStyle = '#2a2e36';
      c.fillRect(x, 0, bar, height);
      c.fillStyle = '#ffc83c';
      c.fillRect(x, 0, Math.round(bar * level / 64), height);
    });
  }

  function drawMusic(m) {
    drawOrders(m);
    setText(patternTitle, `pattern ${m.pattern}  row ${m.row}`);
    if (!rows || sampleNames.length !== m.levels.length || 2 * around + 1 !== m.rows.length) {
      makeRows(m.levels.length, m.rows.length);
    }
    m.samples.forEach((name, c) => setText(sampleNames[c], name || '-'));
    drawMeters(m.levels);
    if (filled !== m.pattern) {
      for (const {cells} of patternRows) setText(cells, '');
      filled = m.pattern;
    }
    m.rows.forEach((cells, r) => {
      const row = m.firstRow + r;
      if (row >= 0 && row < PATTERN_ROWS) setText(patternRows[row].cells, rowText(cells));
    });
    const now = m.row >= 0 && m.row < PATTERN_ROWS ? patternRows[m.row].line : null;
    // Marked for readers of the page, not for the eye: the mark drawn is the one fixed
    // in the middle of the window, so this changes no style.
    if (now !== marked) {
      if (marked) marked.removeAttribute('aria-current');
      if (now) now.setAttribute('aria-current', 'true');
      marked = now;
    }
    rows.style.transform = `translateY(${-(m.firstRow + around) * ROW_PX}px)`;
  }

  function clearMusic() {
    clear(orders);
    orderKey = '';
    setText(patternTitle, 'the music has not started');
    clear(pattern);
    rows = null;
  }

  // The DAC's 6-bit levels as a canvas's RGBA words, the high bits repeated below.
  const LITTLE_ENDIAN = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;
  const rgba = (r, g, b) => (LITTLE_ENDIAN ? ((255 << 24) | (b << 16) | (g << 8) | r) >>> 0
                                           : ((r << 24) | (g << 16) | (b << 8) | 255) >>> 0);
  const level = (v) => (v << 2) | (v >> 4);
  const GREYS = Uint32Array.from({length: 256}, (_, v) => rgba(v, v, v));
  const dacWords = (dac) => Uint32Array.from({length: 256},
                                             (_, i) => rgba(level(dac[3 * i]), level(dac[3 * i + 1]), level(dac[3 * i + 2])));
  const samePixels = (a, b) => {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  };

  function drawPalette(p, key) {
    if (key === paletteKey) return;
    paletteKey = key;
    const image = new ImageData(16, 16);
    new Uint32Array(image.data.buffer).set(dacWords(p.dac));
    palette.getContext('2d').putImageData(image, 0, 0);
  }

  const EVENT_LABEL_PX = 70, EVENT_ROW_PX = 14;
  let eventLabelsDrawn = false;

  // The rows' names are drawn once; each frame draws only the strip right of them.
  function drawEvents(f) {
    const c = eventCanvas.getContext('2d');
    const label = EVENT_LABEL_PX, width = eventCanvas.width - label, row = EVENT_ROW_PX;
    if (!eventLabelsDrawn) {
      eventLabelsDrawn = true;
      c.fillStyle = '#111';
      c.fillRect(0, 0, label, eventCanvas.height);
      c.font = '11px monospace';
      c.textBaseline = 'top';
      [...KINDS, ...MARKS].forEach(([name, colour], k) => {
        c.fillStyle = colour;
        c.fillText(name, 0, k * row + 1);
      });
    }
    if (!f.known) {
      c.fillStyle = '#111';
      c.fillRect(label, 0, width, eventCanvas.height);
      setText(eventText, 'the frame\'s events come with the next frame');
      return;
    }
    c.fillStyle = '#1e1e24';
    c.fillRect(label, 0, width, ROWS * row);
    c.fillStyle = '#2c303a';
    c.fillRect(label + width * f.shown[0], 0, width * (f.shown[1] - f.shown[0]), ROWS * row);
    const totals = [];
    KINDS.forEach(([name, colour], k) => {
      c.fillStyle = colour;
      const pairs = f.kinds[k];
      let total = 0;
      for (let i = 0; i < pairs.length; i += 2) {
        c.fillRect(label + Math.floor(width * pairs[i] / f.columns), k * row + 2, Math.max(1, width / f.columns), row - 4);
        total += pairs[i + 1];
      }
      totals.push(`${total} ${name}`);
    });
    MARKS.forEach(([, colour, key], i) => {
      const y = (KINDS.length + i) * row;
      c.fillStyle = colour;
      for (const t of f[key]) c.fillRect(label + width * t - 1, y + 2, 2, row - 4);
    });
    setText(eventText, `frame ${f.number}: ${totals.join(', ')}; ${f.waits.length} waits, ${f.draws.length} after drawing` +
      (f.dropped ? ' (more not kept)' : ''));
  }

  // Each picture on a canvas of its own, drawn again only when its pixels or (for one
  // in the DAC's colours) the DAC changed: most are maps that stay as they are while
  // the camera moves over them. What moves is drawn on a clear canvas above it.
  function drawWorkings(list, pixels, dac, dacKey) {
    if (workingCanvases.length !== list.length ||
        list.some((w, i) => workingCanvases[i].name !== w.name)) {
      clear(workings);
      workingCanvases = list.map((w) => {
        const box = el('figure', 'study-working', workings);
        const stack = el('div', 'study-stack', box);
        const image = el('canvas', '', stack), lines = el('canvas', 'study-over', stack);
        el('figcaption', '', box, w.name);
        return {name: w.name, image, lines, drawn: null, dacKey: '', linesKey: ''};
      });
      if (!list.length) el('p', 'study-note', workings, 'this scene keeps nothing of its own to show');
    }
    list.forEach((w, i) => {
      const shown = workingCanvases[i], src = pixels[i];
      for (const canvas of [shown.image, shown.lines]) {
        if (canvas.width !== w.width || canvas.height !== w.height) {
          canvas.width = w.width;
          canvas.height = w.height;
          shown.drawn = null;
          shown.linesKey = '';
        }
      }
      const sameColours = w.grey || shown.dacKey === dacKey;
      if (!shown.drawn || !sameColours || !samePixels(shown.drawn, src)) {
        const image = new ImageData(w.width, w.height);
        const out = new Uint32Array(image.data.buffer), colours = w.grey ? GREYS : dacWords(dac);
        for (let j = 0; j < src.length; ++j) out[j] = colours[src[j]];
        shown.image.getContext('2d').putImageData(image, 0, 0);
        shown.drawn = src;
        shown.dacKey = dacKey;
      }
      const linesKey = w.lines.join(';');
      if (linesKey === shown.linesKey) return;
      shown.linesKey = linesKey;
      const c = shown.lines.getContext('2d');
      c.clearRect(0, 0, w.width, w.height);
      c.strokeStyle = '#ff3cc8';
      c.lineWidth = Math.max(1, w.width / 256);
      for (const [x0, y0, x1, y1] of w.lines) {
        c.beginPath();
        c.moveTo(x0 + 0.5, y0 + 0.5);
        c.lineTo(x1 + 0.5, y1 + 0.5);
        c.stroke();
      }
    });
  }

  function show(message) {
    const {data, pixels} = message;
    study.last = data;
    drawHeader(data.picture);
    drawTimeline(data.music, data.picture, data.run);
    if (data.music.playing) drawMusic(data.music);
    else if (rows || orderKey || !patternTitle.textContent) clearMusic();
    const dacKey = data.picture.dac.join(',');
    drawPalette(data.picture, dacKey);
    drawEvents(data.frame);
    drawWorkings(data.workings, pixels, data.picture.dac, dacKey);
  }

  function showWhenDue() {
    clearTimeout(timer);
    timer = 0;
    if (!due) return;
    const wait = due.at - performance.now() - 8;
    if (wait > 0) {
      timer = setTimeout(showWhenDue, wait);
      return;
    }
    const message = due;
    due = null;
    show(message);
  }

  function setOpen(on) {
    open = on;
    panel.hidden = !on;
    document.body.classList.toggle('inside', on);
    if (button) button.setAttribute('aria-pressed', on ? 'true' : 'false');
    send(on);
    relayout();
  }

  const study = {
    last: null,  // what was shown last (for tests)
    get open() {
      return open;
    },
    toggle() {
      setOpen(!open);
    },
    setOpen,
    // A message from the module, due at dueMs on the page's clock (0: at once).
    receive(json, dueMs, heap) {
      if (!open) return;
      const data = JSON.parse(json);
      // The pictures are copied now: the module writes over them for the next one.
      const pixels = data.workings.map((w) => heap.slice(w.pixels, w.pixels + w.width * w.height));
      due = {data, pixels, at: dueMs};
      showWhenDue();
    },
  };
  M.study = M.page.study = study;
  button.addEventListener('click', () => study.toggle());
  if (M.flag('inside')) study.setOpen(true);
})();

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
    header.textContent = `${p.scene || '(before the show)'}  frame ${p.sceneFrames}  ${p.fps} frames/s\n` +
      `${p.clock}  machine time ${p.machineTime.toFixed(6)} s\n` +
      `mode ${hex(p.mode, 2)}h  start address ${hex(p.startAddress, 4)}h  max scan line ${hex(p.maxScanLine, 2)}h`;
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
  const setText = (node, text) => {
    if (node.textContent !== text) node.textContent = text;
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
  // coming into view and moves the rows (which the compositor does). Each row is a
  // line of fixed-width cells, not a table's: a cell changed in a table lays out and
  // paints the whole table again, which made the view cost more than the show.
  const PATTERN_ROWS = 64, ROW_PX = 16;
  let rows = null, meters = [], sampleNames = [], patternRows = [], around = 0, filled = -1, marked = null;

  function makeRows(channels, shown) {
    clear(pattern);
    around = (shown - 1) / 2;
    const heads = el('div', 'study-heads', pattern);
    el('span', 'study-row', heads);
    meters = [];
    sampleNames = [];
    for (let c = 0; c < channels; ++c) {
      const head = el('span', 'study-cell', heads);
      meters.push(el('div', '', el('div', 'study-meter', head)));
      sampleNames.push(el('div', 'study-sample', head));
    }
    const view = el('div', 'study-window', pattern);
    view.style.height = `${shown * ROW_PX}px`;
    rows = el('div', 'study-rows', view);
    patternRows = [];
    for (let row = -around; row < PATTERN_ROWS + around; ++row) {
      const line = el('div', 'study-line', rows);
      const inside = row >= 0 && row < PATTERN_ROWS;
      el('span', 'study-row', line, inside ? String(row).padStart(2, '0') : '');
      const cells = [];
      for (let c = 0; c < channels; ++c) cells.push(el('span', 'study-cell', line));
      if (inside) patternRows.push({line, cells});
    }
    // Their size measured once and fixed, the window and each row are laid out and
    // painted apart from the rest.
    view.style.width = rows.style.width = `${rows.offsetWidth}px`;
    rows.classList.add('study-sized');
    filled = -1;
    marked = null;
  }

  function drawMusic(m) {
    drawOrders(m);
    setText(patternTitle, `pattern ${m.pattern}  row ${m.row}`);
    if (!rows || meters.length !== m.levels.length || 2 * around + 1 !== m.rows.length) {
      makeRows(m.levels.length, m.rows.length);
    }
    m.levels.forEach((level, c) => {
      const width = (100 * level / 64) + '%';
      if (meters[c].style.width !== width) meters[c].style.width = width;
      setText(sampleNames[c], m.samples[c] || '-');
    });
    if (filled !== m.pattern) {
      for (const {cells} of patternRows) for (const cell of cells) setText(cell, '');
      filled = m.pattern;
    }
    m.rows.forEach((cells, r) => {
      const row = m.firstRow + r;
      if (row >= 0 && row < PATTERN_ROWS) cells.forEach((cell, c) => setText(patternRows[row].cells[c], cell));
    });
    const now = m.row >= 0 && m.row < PATTERN_ROWS ? patternRows[m.row].line : null;
    if (now !== marked) {
      if (marked) setClass(marked, 'study-line');
      if (now) setClass(now, 'study-line now');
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

  function drawPalette(p) {
    const key = p.dac.join(',');
    if (key === paletteKey) return;
    paletteKey = key;
    const c = palette.getContext('2d');
    const image = c.createImageData(16, 16);
    for (let i = 0; i < 256; ++i) {
      for (let k = 0; k < 3; ++k) image.data[4 * i + k] = (p.dac[3 * i + k] << 2) | (p.dac[3 * i + k] >> 4);
      image.data[4 * i + 3] = 255;
    }
    c.putImageData(image, 0, 0);
  }

  function drawEvents(f) {
    const c = eventCanvas.getContext('2d');
    const w = eventCanvas.width, label = 70, width = w - label, row = 14;
    c.fillStyle = '#111';
    c.fillRect(0, 0, w, eventCanvas.height);
    if (!f.known) {
      eventText.textContent = 'the frame\'s events come with the next frame';
      return;
    }
    c.fillStyle = '#1e1e24';
    c.fillRect(label, 0, width, ROWS * row);
    c.fillStyle = '#2c303a';
    c.fillRect(label + width * f.shown[0], 0, width * (f.shown[1] - f.shown[0]), ROWS * row);
    c.font = '11px monospace';
    c.textBaseline = 'top';
    const totals = [];
    KINDS.forEach(([name, colour], k) => {
      c.fillStyle = colour;
      c.fillText(name, 0, k * row + 1);
      const pairs = f.kinds[k];
      let total = 0;
      for (let i = 0; i < pairs.length; i += 2) {
        c.fillRect(label + Math.floor(width * pairs[i] / f.columns), k * row + 2, Math.max(1, width / f.columns), row - 4);
        total += pairs[i + 1];
      }
      totals.push(`${total} ${name}`);
    });
    MARKS.forEach(([name, colour, key], i) => {
      const y = (KINDS.length + i) * row;
      c.fillStyle = colour;
      c.fillText(name, 0, y + 1);
      for (const t of f[key]) c.fillRect(label + width * t - 1, y + 2, 2, row - 4);
    });
    eventText.textContent = `frame ${f.number}: ${totals.join(', ')}; ${f.waits.length} waits, ${f.draws.length} after drawing` +
      (f.dropped ? ' (more not kept)' : '');
  }

  function drawWorkings(list, pixels, dac) {
    if (workingCanvases.length !== list.length ||
        list.some((w, i) => workingCanvases[i].name !== w.name)) {
      clear(workings);
      workingCanvases = list.map((w) => {
        const box = el('figure', 'study-working', workings);
        const canvas = el('canvas', '', box);
        el('figcaption', '', box, w.name);
        return {name: w.name, canvas};
      });
      if (!list.length) el('p', 'study-note', workings, 'this scene keeps nothing of its own to show');
    }
    list.forEach((w, i) => {
      const canvas = workingCanvases[i].canvas;
      if (canvas.width !== w.width) canvas.width = w.width;
      if (canvas.height !== w.height) canvas.height = w.height;
      const c = canvas.getContext('2d');
      const image = c.createImageData(w.width, w.height);
      const src = pixels[i], out = image.data;
      for (let j = 0; j < src.length; ++j) {
        const v = src[j];
        if (w.grey) {
          out[4 * j] = out[4 * j + 1] = out[4 * j + 2] = v;
        } else {
          out[4 * j] = (dac[3 * v] << 2) | (dac[3 * v] >> 4);
          out[4 * j + 1] = (dac[3 * v + 1] << 2) | (dac[3 * v + 1] >> 4);
          out[4 * j + 2] = (dac[3 * v + 2] << 2) | (dac[3 * v + 2] >> 4);
        }
        out[4 * j + 3] = 255;
      }
      c.putImageData(image, 0, 0);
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
    drawPalette(data.picture);
    drawEvents(data.frame);
    drawWorkings(data.workings, pixels, data.picture.dac);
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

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
  // What changes at every step of the music is drawn on canvases with desynchronized
  // contexts, as the show's picture is: their pictures reach the screen without a frame
  // of the page. Text or a style changed in the page costs the browser a whole page
  // frame each time (some 4 points of a core at the pace of the rows on a slow machine,
  // whatever the frame holds), so while the show plays nothing in the page changes but
  // the order list's mark, once a pattern.
  const context = (canvas) => canvas.getContext('2d', {desynchronized: true, alpha: false});
  const FONT = '12px "DejaVu Sans Mono", monospace', LINE_PX = 16, BACKGROUND = '#15171c', TEXT = '#c8ccd4';
  // Text is the dearest thing a canvas draws here: each canvas's lines are kept by where
  // they are and written again only where they changed, and forgotten when its size
  // changes (which clears it).
  const written = new WeakMap();
  // The canvas's pixels made its box's size in device pixels, its context drawing in
  // CSS pixels.
  function fitted(canvas) {
    const ratio = devicePixelRatio || 1;
    const width = Math.round(canvas.clientWidth * ratio), height = Math.round(canvas.clientHeight * ratio);
    const c = context(canvas);
    if (canvas.width !== width || canvas.height !== height || !written.has(canvas)) {
      canvas.width = width;
      canvas.height = height;
      written.set(canvas, new Map());
      c.fillStyle = BACKGROUND;
      c.fillRect(0, 0, width, height);
    }
    c.setTransform(ratio, 0, 0, ratio, 0, 0);
    c.font = FONT;
    c.textBaseline = 'middle';
    return c;
  }
  // A line of text with its top at (x, y), on a strip width wide that nothing else draws on.
  function writeLine(c, text, x, y, width, colour = TEXT) {
    const held = written.get(c.canvas), at = `${x},${y}`, given = `${colour} ${text}`;
    if (held.get(at) === given) return;
    held.set(at, given);
    c.fillStyle = BACKGROUND;
    c.fillRect(x, y, width, LINE_PX);
    c.fillStyle = colour;
    c.fillText(text, x, y + LINE_PX / 2);
  }
  // What is drawn once on a canvas while it keeps its size.
  function drawOnce(c, name, draw) {
    const held = written.get(c.canvas);
    if (held.has(name)) return;
    held.set(name, true);
    draw();
  }
  // The text in lines of at most `columns` characters of the font (all as wide),
  // broken at spaces.
  function wrapped(text, columns) {
    const lines = [];
    let line = '';
    for (const word of text.split(' ')) {
      const longer = line ? `${line} ${word}` : word;
      if (line && longer.length > columns) {
        lines.push(line);
        line = word;
      } else {
        line = longer;
      }
    }
    return line ? [...lines, line] : lines;
  }

  // The panel's parts, made once.
  const timeline = el('canvas', 'study-timeline', panel);
  const orders = el('div', 'study-orders', panel);
  // What is shown and heard now: the scene, the times and the VGA's state, the pattern
  // and the frame's events (one canvas: each one drawn at every step costs the browser
  // a frame of its own).
  const now = el('div', 'study-now', panel);
  const nowCanvas = el('canvas', '', now);
  // The DAC's colours beside the frame's events, over the canvas (they change in fades only).
  const palette = el('canvas', 'study-palette', now);
  palette.width = palette.height = 16;
  palette.title = 'The DAC: 256 colours as they stand';
  const workings = el('div', 'study-workings', panel);
  // What the canvases show, as text for readers of the page (visually hidden). It is
  // written when the show stands still: while it plays it would change under them
  // several times a second, and cost the page frames the canvases spare.
  const said = el('div', 'study-said', panel);
  for (const canvas of [timeline, nowCanvas]) canvas.setAttribute('aria-hidden', 'true');
  let workingCanvases = [];

  function clear(node) {
    while (node.firstChild) node.removeChild(node.firstChild);
  }

  const hex = (v, n) => v.toString(16).toUpperCase().padStart(n, '0');
  const headerLines = (p) => [
    `${p.scene || '(before the show)'}  frame ${p.sceneFrames}  ${p.fps} frames/s`,
    `${p.clock}  machine time ${p.machineTime.toFixed(6)} s`,
    `mode ${hex(p.mode, 2)}h  start address ${hex(p.startAddress, 4)}h  max scan line ${hex(p.maxScanLine, 2)}h`];

  let paletteKey = '';
  // The run's scenes and the music's cues, drawn again only when they or the scene
  // playing change; the time playing is a line over them.
  const timelineBack = document.createElement('canvas');
  let timelineKey = '';

  function drawTimelineBack(m, p, run, width, ratio) {
    timelineBack.width = Math.round(width * ratio);
    timelineBack.height = Math.round(34 * ratio);
    const c = timelineBack.getContext('2d', {alpha: false});
    c.setTransform(ratio, 0, 0, ratio, 0, 0);
    c.fillStyle = '#282c34';
    c.fillRect(0, 0, width, 34);
    const length = run.end;
    if (!length) return;
    c.font = '11px monospace';
    c.textBaseline = 'top';
    run.scenes.forEach((s, i) => {
      const end = i + 1 < run.scenes.length ? run.scenes[i + 1].at : run.end;
      const x0 = width * s.at / length, x1 = width * end / length;
      c.fillStyle = s.name === p.scene ? '#465a8c' : '#343a46';
      c.fillRect(x0, 0, x1 - x0 - 1, 16);
      c.save();
      c.beginPath();
      c.rect(x0, 0, x1 - x0 - 2, 16);
      c.clip();
      c.fillStyle = '#c8c8d2';
      c.fillText(s.name, x0 + 2, 2);
      c.restore();
    });
    c.fillStyle = '#ffc83c';
    for (const cue of m.cues) {
      if (cue.at === null) continue;
      const x = width * cue.at / length;
      c.beginPath();
      c.moveTo(x - 4, 26);
      c.lineTo(x + 4, 26);
      c.lineTo(x, 17);
      c.fill();
      c.fillText(cue.label, x + 5, 19);
    }
  }

  function drawTimeline(m, p, run) {
    const c = fitted(timeline), width = timeline.clientWidth, ratio = devicePixelRatio || 1;
    const cues = m.cues.map((cue) => `${cue.at} ${cue.label}`);
    const key = [width, ratio, p.scene, run.end, JSON.stringify(run.scenes), cues].join('/');
    if (key !== timelineKey) {
      timelineKey = key;
      drawTimelineBack(m, p, run, width, ratio);
    }
    const x = run.end ? Math.round(width * Math.min(1, p.machineTime / run.end)) : -1;
    const held = written.get(timeline), drawn = `${key}/${x}`;
    if (held.get('playhead') === drawn) return;
    held.set('playhead', drawn);
    c.setTransform(1, 0, 0, 1, 0, 0);
    c.drawImage(timelineBack, 0, 0);
    c.setTransform(ratio, 0, 0, ratio, 0, 0);
    if (x < 0) return;
    c.fillStyle = '#fff';
    c.fillRect(x - 1, 0, 2, 17);
  }

  // The order list's nodes are made when it changes and otherwise only the mark moves.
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

  // The pattern as a tracker shows it: its title; the channels' level meters over
  // their samples' names; the rows around the one heard, which is marked in the middle.
  // A row is its number and its cells in columns of COLUMN_CH characters.
  const PATTERN_ROWS = 64, ROW_CH = 4, COLUMN_CH = 15, HEADS_PX = 26;
  const HEADER_PX = 3 * LINE_PX + 6, HEADER_CH = 64;  // the lines over the pattern
  const eventsTop = (channels, shown) => HEADER_PX + LINE_PX + (channels ? HEADS_PX + shown * LINE_PX : 0) + 10;
  const patternTitle = (m) => (m.playing ? `pattern ${m.pattern}  row ${m.row}` : 'the music has not started');
  const rowText = (cells) => cells.map((cell) => ` ${cell} `).join('');
  let patternShape = '';
  // The pattern's rows as they came, written once each on a canvas of their own (off
  // the page) from which those in view are copied.
  const rowsCanvas = document.createElement('canvas');
  let rowsHeld = [], rowsPattern = -1;

  // The box for the rows shown, in whole characters of the font (it scrolls across
  // when the panel is narrower).
  function shapePattern(channels, shown) {
    const shape = `${channels}/${shown}`;
    if (shape === patternShape) return;
    patternShape = shape;
    const c = context(nowCanvas);
    c.font = FONT;
    const ch = c.measureText('0').width;
    const top = eventsTop(channels, shown), width = Math.ceil(Math.max(HEADER_CH, ROW_CH + channels * COLUMN_CH) * ch);
    nowCanvas.style.width = `${width}px`;
    nowCanvas.style.height = `${top + Math.max(EVENTS_PX, PALETTE_PX)}px`;
    palette.style.left = `${eventsWidth(width) + 12}px`;
    palette.style.top = `${top}px`;
  }

  function holdRows(m, ch) {
    const ratio = nowCanvas.width / (nowCanvas.clientWidth || 1);
    if (rowsCanvas.width !== nowCanvas.width || rowsPattern !== m.pattern) {
      rowsCanvas.width = nowCanvas.width;
      rowsCanvas.height = Math.round(PATTERN_ROWS * LINE_PX * ratio);
      rowsHeld = [];
      rowsPattern = m.pattern;
    }
    const c = rowsCanvas.getContext('2d');
    c.setTransform(ratio, 0, 0, ratio, 0, 0);
    c.font = FONT;
    c.textBaseline = 'middle';
    m.rows.forEach((cells, r) => {
      const row = m.firstRow + r, text = rowText(cells);
      if (row < 0 || row >= PATTERN_ROWS || rowsHeld[row] === text) return;
      rowsHeld[row] = text;
      const y = row * LINE_PX;
      c.clearRect(0, y, nowCanvas.clientWidth, LINE_PX);
      c.fillStyle = '#6b7482';
      c.fillText(String(row).padStart(2, '0'), ch, y + LINE_PX / 2);
      c.fillStyle = '#aab3c2';
      c.fillText(text, ROW_CH * ch, y + LINE_PX / 2);
    });
  }

  function drawNow(m, p, f) {
    const channels = m.playing ? m.levels.length : 0;
    shapePattern(channels, m.rows.length);
    const c = fitted(nowCanvas), width = nowCanvas.clientWidth;
    headerLines(p).forEach((line, i) => writeLine(c, line, 0, i * LINE_PX, width));
    writeLine(c, patternTitle(m), 0, HEADER_PX, width);
    study.drawn = null;
    if (channels) drawRows(c, m, channels, width);
    return drawEvents(c, f, eventsTop(channels, m.rows.length), eventsWidth(width));
  }

  function drawRows(c, m, channels, width) {
    const ch = c.measureText('0').width, column = COLUMN_CH * ch, left = ROW_CH * ch;
    const heads = HEADER_PX + LINE_PX, top = heads + HEADS_PX;
    const shown = m.rows.length, around = (shown - 1) / 2;
    const columnX = (k) => Math.round(left + k * column);
    const bar = column - 2 * ch;
    for (let k = 0; k < channels; ++k) {
      const x = columnX(k);
      c.fillStyle = '#2a2e36';
      c.fillRect(x, heads, 1, HEADS_PX);
      c.fillRect(x + ch, heads + 2, bar, 5);
      c.fillStyle = '#ffc83c';
      c.fillRect(x + ch, heads + 2, Math.round(bar * m.levels[k] / 64), 5);
      writeLine(c, (m.samples[k] || '-').slice(0, COLUMN_CH - 2), x + ch, heads + 9, bar, '#7d8796');
    }
    holdRows(m, ch);
    // The rows in view over the columns' lines; the row heard drawn again on its mark.
    c.fillStyle = BACKGROUND;
    c.fillRect(0, top, width, shown * LINE_PX);
    c.fillStyle = '#2a2e36';
    for (let k = 0; k < channels; ++k) c.fillRect(columnX(k), top, 1, shown * LINE_PX);
    const from = Math.max(0, m.firstRow), to = Math.min(PATTERN_ROWS, m.firstRow + shown);
    if (to > from && rowsCanvas.height) {  // (a canvas not laid out has no rows to copy)
      const ratio = nowCanvas.width / width, y = Math.round(from * LINE_PX * ratio);
      const h = Math.round((to - from) * LINE_PX * ratio);
      c.setTransform(1, 0, 0, 1, 0, 0);
      c.drawImage(rowsCanvas, 0, y, rowsCanvas.width, h, 0, Math.round((top + (from - m.firstRow) * LINE_PX) * ratio),
                  rowsCanvas.width, h);
      c.setTransform(ratio, 0, 0, ratio, 0, 0);
    }
    const heard = m.firstRow + around, y = top + around * LINE_PX;
    c.fillStyle = '#3c5082';
    c.fillRect(0, y, width, LINE_PX);
    c.fillStyle = '#2a2e36';
    for (let k = 0; k < channels; ++k) c.fillRect(columnX(k), y, 1, LINE_PX);
    if (heard >= 0 && heard < PATTERN_ROWS) {
      c.fillStyle = '#ffffff';
      c.fillText(String(heard).padStart(2, '0'), ch, y + LINE_PX / 2);
      c.fillText(rowText(m.rows[around]), left, y + LINE_PX / 2);
      study.drawn = {pattern: m.pattern, row: heard};
    }
  }

  function drawOrdersOf(m) {
    if (m.playing) drawOrders(m);
    else if (orderKey) {
      clear(orders);
      orderKey = '';
    }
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
    context(palette).putImageData(image, 0, 0);
  }

  // The frame's scan-out across, a row for each kind of port access and each mark
  // below its name, and under them what they add up to.
  const EVENT_LABEL_PX = 70, EVENT_ROW_PX = 14, EVENTS_MAX_PX = 640, PALETTE_PX = 208;
  const eventsWidth = (width) => Math.min(width, EVENTS_MAX_PX) - PALETTE_PX - 12;
  const EVENTS_PX = ROWS * EVENT_ROW_PX + 4 + 3 * LINE_PX;  // and three lines of text below

  const eventSummary = (f, totals) => (f.known
    ? `frame ${f.number}: ${totals.join(', ')}; ${f.waits.length} waits, ${f.draws.length} after drawing` +
      (f.dropped ? ' (more not kept)' : '')
    : 'the frame\'s events come with the next frame');

  function drawEvents(c, f, top, boxWidth) {
    const label = EVENT_LABEL_PX, width = boxWidth - label, row = EVENT_ROW_PX;
    c.save();
    c.translate(0, top);
    drawOnce(c, `labels ${top}`, () => {
      c.font = '11px monospace';
      [...KINDS, ...MARKS].forEach(([name, colour], k) => {
        c.fillStyle = colour;
        c.fillText(name, 0, (k + 0.5) * row);
      });
    });
    const totals = [];
    if (!f.known) {
      c.fillStyle = BACKGROUND;
      c.fillRect(label, 0, width, ROWS * row);
    } else {
      c.fillStyle = '#1e1e24';
      c.fillRect(label, 0, width, ROWS * row);
      c.fillStyle = '#2c303a';
      c.fillRect(label + width * f.shown[0], 0, width * (f.shown[1] - f.shown[0]), ROWS * row);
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
    }
    c.restore();
    const summary = eventSummary(f, totals), lines = wrapped(summary, Math.floor(boxWidth / c.measureText('0').width));
    for (let i = 0; i < 3; ++i) {
      writeLine(c, lines[i] || '', 0, top + ROWS * row + 4 + i * LINE_PX, boxWidth, '#7d8796');
    }
    return summary;
  }

  // Each picture on a canvas of its own, its image made again only when its pixels or
  // (for one in the DAC's colours) the DAC changed: most are maps that stay as they are
  // while the camera moves over them. What moves is drawn over it.
  function drawWorkings(list, pixels, dac, dacKey) {
    if (workingCanvases.length !== list.length ||
        list.some((w, i) => workingCanvases[i].name !== w.name)) {
      clear(workings);
      workingCanvases = list.map((w) => {
        const box = el('figure', 'study-working', workings);
        const canvas = el('canvas', '', box);
        el('figcaption', '', box, w.name);
        return {name: w.name, canvas, image: null, drawn: null, dacKey: '', linesKey: ''};
      });
      if (!list.length) el('p', 'study-note', workings, 'this scene keeps nothing of its own to show');
    }
    list.forEach((w, i) => {
      const shown = workingCanvases[i], src = pixels[i], canvas = shown.canvas;
      if (canvas.width !== w.width || canvas.height !== w.height) {
        canvas.width = w.width;
        canvas.height = w.height;
        shown.drawn = null;
      }
      const imageChanged = !shown.drawn || !(w.grey || shown.dacKey === dacKey) || !samePixels(shown.drawn, src);
      const linesKey = w.lines.join(';');
      if (!imageChanged && linesKey === shown.linesKey) return;
      if (imageChanged) {
        shown.image = new ImageData(w.width, w.height);
        const out = new Uint32Array(shown.image.data.buffer), colours = w.grey ? GREYS : dacWords(dac);
        for (let j = 0; j < src.length; ++j) out[j] = colours[src[j]];
        shown.drawn = src;
        shown.dacKey = dacKey;
      }
      shown.linesKey = linesKey;
      const c = context(canvas);
      c.putImageData(shown.image, 0, 0);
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

  // For readers of the page: what the canvases show, when the show stands still.
  let lastMessage = null, lastEvents = '';
  function sayWhenStill() {
    if (!lastMessage || M.page.state === 'playing') return;
    const data = lastMessage.data, events = lastEvents;
    const m = data.music, heard = m.playing ? m.rows[m.row - m.firstRow] : null;
    said.textContent = [...headerLines(data.picture), patternTitle(m),
                        heard ? `heard: ${heard.join(' | ')}` : '', events].filter(Boolean).join('\n');
  }

  function show(message) {
    const {data, pixels} = message;
    lastMessage = message;
    study.last = data;
    drawTimeline(data.music, data.picture, data.run);
    drawOrdersOf(data.music);
    lastEvents = drawNow(data.music, data.picture, data.frame);
    const dacKey = data.picture.dac.join(',');
    drawPalette(data.picture, dacKey);
    drawWorkings(data.workings, pixels, data.picture.dac, dacKey);
    sayWhenStill();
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
    drawn: null,  // the pattern and row drawn under the mark (for tests)
    get open() {
      return open;
    },
    toggle() {
      setOpen(!open);
    },
    setOpen,
    // The show stopped or went on: readers of the page are told what is shown.
    stateChanged: sayWhenStill,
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
  // The canvases take their boxes' sizes when drawn: drawn again when the boxes change.
  window.addEventListener('resize', () => {
    if (open && lastMessage) requestAnimationFrame(() => show(lastMessage));
  });
  if (M.flag('inside')) study.setOpen(true);
})();

// The picture: where the 4:3 box goes, the display frames drawn at their moments, and
// the set-up screens' text screen (whose choices answer clicks).
'use strict';

(() => {
  const M = window.moltra;
  const {$, page} = M;
  const SCAN_WIDTH = 320, SCAN_LINES = 400;

  // The scan-out as the module sent it (320x400, or 320x200 when its lines come in
  // equal pairs) goes on a canvas of its own size first, then onto one enlarged by whole
  // multiples without smoothing, as large as fits the box, and that is scaled smoothly
  // onto the display canvas, which is the box's size in device pixels: sharp pixels,
  // all of one size, as in the window. With the last scale drawn here the browser's
  // compositor copies the canvas as it is (no scaling of its own), and a desynchronized
  // context hands each frame on without a pass of the page's compositing. The canvases
  // are drawn by the processor (willReadFrequently): where the browser's GPU is a
  // software one (SwiftShader) its drawing of them cost ten times as much.
  const CANVAS = {alpha: false, willReadFrequently: true};
  const source = document.createElement('canvas');
  source.width = SCAN_WIDTH;
  source.height = SCAN_LINES;
  const sourceContext = source.getContext('2d', CANVAS);
  const prescaled = document.createElement('canvas');
  const prescaledContext = prescaled.getContext('2d', CANVAS);
  const display = $('display');
  let displayContextMade = null;  // at the first frame
  function displayContext() {
    if (!displayContextMade) displayContextMade = display.getContext('2d', {...CANVAS, desynchronized: true});
    return displayContextMade;
  }
  page.sourceCanvas = source;
  page.displayCanvas = display;

  let boxWidth = 0, boxHeight = 0;  // in device pixels
  let shownLines = 0;               // the lines of the frame on the display canvas
  // The largest 4:3 box in the stage, a whole number of device pixels.
  function layout() {
    const stage = $('stage');
    const ratio = window.devicePixelRatio || 1;
    const w = Math.floor(stage.clientWidth * ratio), h = Math.floor(stage.clientHeight * ratio);
    boxWidth = Math.max(4, Math.min(w, Math.floor(h * 4 / 3)) & ~3);
    boxHeight = boxWidth * 3 / 4;
    const screen = $('screen');
    screen.style.width = boxWidth / ratio + 'px';
    screen.style.height = boxHeight / ratio + 'px';
    fitText();
    if (shownLines) redraw(shownLines);
  }
  M.layout = layout;
  window.addEventListener('resize', layout);
  if (window.matchMedia) {
    // A change of the device pixel ratio (a zoom, another screen) changes no size.
    const watchRatio = () => matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`)
      .addEventListener('change', () => { layout(); watchRatio(); }, {once: true});
    watchRatio();
  }

  function redraw(lines) {
    const width = SCAN_WIDTH * Math.max(1, Math.floor(boxWidth / SCAN_WIDTH));
    const height = lines * Math.max(1, Math.floor(boxHeight / lines));
    if (prescaled.width !== width || prescaled.height !== height) {
      prescaled.width = width;
      prescaled.height = height;
    }
    prescaledContext.imageSmoothingEnabled = false;
    prescaledContext.drawImage(source, 0, 0, SCAN_WIDTH, lines, 0, 0, width, height);
    if (display.width !== boxWidth || display.height !== boxHeight) {
      display.width = boxWidth;
      display.height = boxHeight;
    }
    const c = displayContext();
    c.imageSmoothingEnabled = true;
    c.imageSmoothingQuality = 'low';  // bilinear, as the window's texture scaling
    c.drawImage(prescaled, 0, 0, boxWidth, boxHeight);
    shownLines = lines;
  }
  // Until the first frame, the poster (a still of the show) is drawn as frames are.
  const poster = $('poster');
  function drawPoster() {
    if (page.frames || !poster.naturalWidth) return;
    source.height = poster.naturalHeight;
    sourceContext.drawImage(poster, 0, 0);
    redraw(poster.naturalHeight);
    poster.hidden = true;
  }
  if (poster.complete) drawPoster();
  else poster.addEventListener('load', drawPoster);

  page.pixelLayout = () => ({boxWidth, boxHeight, canvasWidth: display.width, canvasHeight: display.height,
                             prescaleWidth: prescaled.width, prescaleHeight: prescaled.height, lines: shownLines});

  // The display frames the module scanned out ahead of the page's clock, oldest
  // first, each where it lies in the module's memory and when it is due.
  let framesDue = [];  // [{pointer, lines, due}]
  let frameImages = new Map();  // pointer * 1024 + lines: an ImageData over the module's memory there
  let frameBuffer = null;
  let drawTimer = 0;
  // A frame is drawn this long before its moment: the browser shows it at its next
  // refresh, which comes within a refresh's time (16 ms), so about at that moment.
  const HALF_REFRESH_MS = 8;
  M.lastDrawMs = 0;

  function imageAt(pointer, lines) {
    const heap = M.module.HEAPU8.buffer;
    if (frameBuffer !== heap) {  // the memory grew: views of the old one are empty
      frameImages = new Map();
      frameBuffer = heap;
    }
    const key = pointer * 1024 + lines;
    let image = frameImages.get(key);
    if (!image) {
      // A view of the module's memory: the scan-out is drawn from where it was written.
      image = new ImageData(new Uint8ClampedArray(heap, pointer, SCAN_WIDTH * lines * 4), SCAN_WIDTH, lines);
      frameImages.set(key, image);
    }
    return image;
  }
  M.imageAt = imageAt;

  // Frames are drawn as they fall due, by a timer or as they come; not at animation
  // frames, which would cost the page a pass of its rendering for each besides.
  function drawDue() {
    const now = performance.now();
    let frame = null;
    while (framesDue.length && framesDue[0].due <= now + HALF_REFRESH_MS) frame = framesDue.shift();  // the latest due
    if (frame && M.module) {
      M.lastDrawMs = now;
      if (source.height !== frame.lines) source.height = frame.lines;
      sourceContext.putImageData(imageAt(frame.pointer, frame.lines), 0, 0);
      redraw(frame.lines);
      if (!$('poster').hidden) $('poster').hidden = true;
      ++page.frames;
      if (frame.due > 0) page.lateMs.push(performance.now() - frame.due);
      if (page.lateMs.length > 100) page.lateMs.shift();
      M.updateTime();
      // The module asked to wake a little later (it may run a span ahead of the clock):
      // it runs on now, in this task, and computes the next frame.
      if (M.wakeModule) M.wakeModule();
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
  M.queueFrame = (pointer, lines, due) => {
    const over = framesDue.findIndex((f) => f.pointer === pointer);  // written over: a newer one is due
    if (over >= 0) framesDue.splice(over, 1);
    framesDue.push({pointer, lines, due});
    drawWhenDue();
  };
  M.dropFrames = () => {
    framesDue = [];
    clearTimeout(drawTimer);
    drawTimer = 0;
  };
  // When the last frame sent is due (where machine time stands), on the page's clock.
  M.lastFrameDue = () => (framesDue.length ? framesDue[framesDue.length - 1].due : 0);

  // ---------------------------------------------------------------- the set-up screens
  const COLOURS = ['#000', '#00a', '#0a0', '#0aa', '#a00', '#a0a', '#a50', '#aaa',
                   '#555', '#55f', '#5f5', '#5ff', '#f55', '#f5f', '#ff5', '#fff'];
  const SELECTED = 0x1F, DIALOG = 0x70;  // the kit's highlighted choice, and the other choices
  let lastText = null;  // [chars, cells, columns, rows]

  function fitText() {
    const text = $('text');
    text.width = Math.max(80, boxWidth);
    text.height = Math.max(25, boxHeight);
    if (lastText) drawTextScreen(...lastText);
  }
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
  M.showTextScreen = (text, attributes, columns, rows) => {
    const chars = Array.from(text);
    const cells = M.module.HEAPU8.slice(attributes, attributes + columns * rows);
    lastText = [chars, cells, columns, rows];
    $('text').hidden = false;
    drawTextScreen(chars, cells, columns, rows);
    M.showPanel(null);
    $('setup-keys').hidden = false;
    page.state = 'setup';
    page.textScreen = chars.join('');
    page.setupChoices = setupChoices();  // [{row, label, selected}] of 25 rows
  };
  M.endTextScreen = () => {
    lastText = null;
    $('text').hidden = true;
    $('setup-keys').hidden = true;
    page.textScreen = '';
  };

  // The choices of the menu on the text screen: the highlighted row and the rows of
  // text above and below it in the same box. [{row, label, selected}]
  function setupChoices() {
    if (!lastText) return [];
    const [chars, cells, columns, rows] = lastText;
    let row = -1, column = -1;
    // The highlight starts inside the menu's box (the desktop around it is of the same colours).
    for (let i = 1; i < columns * rows && row < 0; ++i) {
      if (cells[i] === SELECTED && cells[i - 1] === DIALOG && i % columns) {
        row = Math.floor(i / columns);
        column = i % columns;
      }
    }
    if (row < 0) return [];
    const labelAt = (r) => chars.slice(r * columns + column, (r + 1) * columns).join('')
      .split('│')[0].split('║')[0].trim();
    const isChoice = (r) => r >= 0 && r < rows && [SELECTED, DIALOG].includes(cells[r * columns + column]) &&
      (chars[r * columns + column + 1] || ' ') !== ' ';
    let first = row, last = row;
    while (isChoice(first - 1)) --first;
    while (isChoice(last + 1)) ++last;
    const choices = [];
    for (let r = first; r <= last; ++r) choices.push({row: r, label: labelAt(r), selected: r === row});
    return choices;
  }
  // A click or tap on a choice selects it and confirms it, as the arrows and Enter would.
  $('text').addEventListener('click', (e) => {
    if (!lastText) return;
    const rect = $('text').getBoundingClientRect();
    const row = Math.floor((e.clientY - rect.top) / rect.height * lastText[3]);
    const choices = setupChoices();
    const at = choices.findIndex((c) => c.row === row);
    if (at < 0) return;
    const from = choices.findIndex((c) => c.selected);
    const key = at < from ? 'ArrowUp' : 'ArrowDown';
    for (let i = 0; i < Math.abs(at - from); ++i) M.pressSetupKey(key);
    M.pressSetupKey('Enter');
  });
  $('text').addEventListener('mousemove', (e) => {
    if (!lastText) return;
    const rect = $('text').getBoundingClientRect();
    const row = Math.floor((e.clientY - rect.top) / rect.height * lastText[3]);
    $('text').style.cursor = setupChoices().some((c) => c.row === row) ? 'pointer' : 'default';
  });
})();

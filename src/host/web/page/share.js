// Sharing a moment from the page, in a row the save button opens: "Save picture" (the
// frame on screen as a PNG, at 1600x1200 or 320x200), a clip of a span chosen on the
// timeline (by default the 5 s around the moment) as an animated GIF or WebP, and,
// where the browser can share files, "Share" (the clip and the link together). A clip is made by a second module
// on the page, which runs the span unpaced with the program's own clip writer
// (web_clip.cpp), so its frames and their times are the program's --record.
'use strict';

(() => {
  const M = window.moltra;
  const {$, page} = M;
  const CLIP_AROUND_S = 5;

  // ---------------------------------------------------------------- names
  // "moltra-zoom-0m57.3s": the show, the scene and the show time.
  function fileStem(scene, seconds) {
    const m = Math.floor(seconds / 60);
    const s = (Math.floor(seconds * 10) / 10 - m * 60).toFixed(1).padStart(4, '0');
    return `moltra-${scene ? scene.toLowerCase().replace(/[^a-z0-9]+/g, '-') : 'show'}-${m}m${s}s`;
  }
  const sceneAt = (seconds) => M.sceneLabel(M.sceneAt(seconds));
  function saveBlob(blob, name) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 60000);
  }

  // ---------------------------------------------------------------- the picture
  // The canvas holds the frame as the module sent it (320x400, or 320x200 when its
  // lines come in pairs); drawn without smoothing at whole factors, each VGA pixel
  // becomes a block of equal pixels.
  function pictureBlob(width, height) {
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d', {alpha: false});
    context.imageSmoothingEnabled = false;
    context.drawImage(page.sourceCanvas, 0, 0, width, height);
    return new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
  }
  async function savePicture() {
    const [width, height] = $('picture-size').value.split('x').map(Number);
    const t = page.showTime;
    const blob = await pictureBlob(width, height);
    saveBlob(blob, `${fileStem(sceneAt(t), t)}.png`);
  }
  page.pictureBlob = pictureBlob;

  // ---------------------------------------------------------------- the span
  const span = {from: 0, to: 0, shown: false};
  const spanBar = document.createElement('div');
  spanBar.id = 'clip-span';
  spanBar.hidden = true;
  $('timeline').appendChild(spanBar);
  function showSpan() {
    const length = M.showLength();
    const bar = spanBar;
    bar.hidden = !span.shown || !length;
    if (bar.hidden) return;
    bar.style.left = (100 * span.from / length) + '%';
    bar.style.width = (100 * (span.to - span.from) / length) + '%';
    $('clip-what').textContent = `${M.formatTime(span.from)} to ${M.formatTime(span.to)}`;
  }
  function setSpan(from, to) {
    const length = M.showLength();
    span.from = Math.max(0, Math.min(from, to));
    span.to = Math.min(length, Math.max(from, to));
    showSpan();
  }
  // The 5 s around the moment, inside the show.
  function defaultSpan() {
    const length = M.showLength();
    const t = page.showTime;
    const from = Math.max(0, Math.min(t - CLIP_AROUND_S / 2, length - CLIP_AROUND_S));
    setSpan(from, Math.min(length, from + CLIP_AROUND_S));
  }
  // While the clip panel is open, a drag on the timeline chooses the span (instead of
  // scrubbing: these listeners come first and keep the event); a click still seeks.
  function dragSpan(bar) {
    let down = null;
    const at = (e) => {
      const r = bar.getBoundingClientRect();
      return M.showLength() * Math.min(1, Math.max(0, (e.clientX - r.left) / r.width));
    };
    const mine = (e) => {
      if (!span.shown || !M.scenesKnown()) return false;
      e.stopImmediatePropagation();
      return true;
    };
    bar.addEventListener('pointerdown', (e) => {
      if (!mine(e) || e.button !== 0) return;
      down = {x: e.clientX, t: at(e), dragged: false};
      bar.setPointerCapture(e.pointerId);
    }, {capture: true});
    bar.addEventListener('pointermove', (e) => {
      if (!mine(e) || !down) return;
      if (Math.abs(e.clientX - down.x) > 4) down.dragged = true;
      if (down.dragged) setSpan(down.t, at(e));
    }, {capture: true});
    bar.addEventListener('pointerup', (e) => {
      if (!mine(e) || !down) return;
      if (!down.dragged) M.seekTo(at(e));
      down = null;
    }, {capture: true});
  }

  // ---------------------------------------------------------------- the clip
  let making = null;    // the clip being made, one at a time: {cancel}
  let lastClip = null;  // the last one made, to share: {file, link}

  async function fetchBytes(name) {
    const r = await fetch(M.file(name));
    if (!r.ok) throw new Error(`${name}: ${r.status} ${r.statusText}`);
    return new Uint8Array(await r.arrayBuffer());
  }
  // The module's file as bytes, whatever type the server sends it as (streaming
  // compilation insists on application/wasm).
  function instantiateWasm(imports, receive) {
    fetchBytes('moltra.wasm').then((bytes) => WebAssembly.instantiate(bytes, imports))
      .then((r) => receive(r.instance, r.module), (e) => page.errors.push(String(e)));
    return {};
  }

  async function moduleForClip(onProgress, cancelled) {
    const yieldChannel = new MessageChannel();
    const waiting = [];
    yieldChannel.port1.onmessage = () => waiting.shift()();
    const lines = [];
    // What this run needs of a host; anything else the module calls (the picture, the
    // sound, the set-up screens, the player's state) does nothing here.
    const needed = {
      yieldOnce: () => new Promise((resolve) => {
        waiting.push(resolve);
        yieldChannel.port2.postMessage(0);
      }),
      sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
      // A cancel ends the run at once (the page's stop).
      nextInput: () => (cancelled() ? 6 : 0),
      consoleLine: (line) => lines.push(line),
      audioAvailable: () => 0,
      clipProgress: onProgress,
      lines,
    };
    const host = new Proxy(needed, {get: (target, key) => (key in target ? target[key] : () => 0)});
    const [module, dat, song] = await Promise.all([
      createMoltra({host, instantiateWasm, print() {}, printErr() {}}),
      fetchBytes('moltra.dat'), fetchBytes('vexa.s3m'),
    ]);
    module.FS.writeFile('/moltra.dat', dat);
    module.FS.writeFile('/vexa.s3m', song);
    return {module, host};
  }

  // The span's clip as a File; null when cancelled. The same command line as the
  // program's: --start and --end in show seconds (to the millisecond, as a link).
  async function makeClip(from, to, format, onProgress) {
    const link = new URL(M.momentLink());
    const seed = link.searchParams.get('seed');
    const timeOfDay = link.searchParams.get('timeofday');
    // The set-up screens this run had, passed unseen, as a link's page does.
    const setup = Number(link.searchParams.get('setup')) || 0;
    let cancel = false;
    making = {cancel: () => { cancel = true; }};
    const {module, host} = await moduleForClip(onProgress, () => cancel);
    const name = `/clip.${format}`;
    module._moltra_configure(1, 0, 0, setup);
    for (const arg of ['--seed', seed, '--time-of-day', timeOfDay, '--start', from.toFixed(3), '--end', to.toFixed(3),
                       '--record', name]) {
      module.ccall('moltra_argument', null, ['string'], [arg]);
    }
    const code = await module.ccall('moltra_run', 'number', [], [], {async: true});
    making = null;
    if (cancel) return null;
    if (code !== 0) throw new Error(host.lines.join(' ') || `exit code ${code}`);
    const bytes = module.FS.readFile(name);
    const type = format === 'gif' ? 'image/gif' : 'image/webp';
    return new File([bytes], `${fileStem(sceneAt(from), from)}.${format}`, {type});
  }
  page.makeClip = makeClip;

  async function saveClip() {
    if (making) return;
    if (span.to - span.from < 0.1) {
      $('clip-state').textContent = 'Drag on the timeline to choose the span.';
      return;
    }
    const format = $('clip-format').value;
    $('clip-make').disabled = true;
    $('clip-cancel').hidden = false;
    $('clip-progress').hidden = false;
    $('clip-progress').value = 0;
    $('clip-state').textContent = 'Making the clip…';
    try {
      const file = await makeClip(span.from, span.to, format, (done) => { $('clip-progress').value = done; });
      if (!file) {
        $('clip-state').textContent = 'Cancelled.';
        return;
      }
      // The link goes to where the clip starts.
      const link = new URL(M.momentLink());
      link.searchParams.set('start', (Math.ceil(span.from * 1000) / 1000).toFixed(3));
      lastClip = {file, link: link.toString()};
      saveBlob(file, file.name);
      $('clip-state').textContent = `Saved ${file.name} (${(file.size / 1e6).toFixed(1)} MB).`;
      $('share').hidden = !canShareFiles(file);
    } catch (e) {
      $('clip-state').textContent = `The clip could not be made: ${e.message || e}`;
    } finally {
      $('clip-make').disabled = false;
      $('clip-cancel').hidden = true;
      $('clip-progress').hidden = true;
    }
  }

  // ---------------------------------------------------------------- sharing
  function canShareFiles(file) {
    return typeof navigator.canShare === 'function' && navigator.canShare({files: [file]});
  }
  async function share() {
    if (!lastClip) return;
    try {
      await navigator.share({files: [lastClip.file], url: lastClip.link, title: 'moltra'});
    } catch { /* the viewer closed the share sheet */ }
  }

  // ---------------------------------------------------------------- wiring
  $('save-picture').addEventListener('click', () => { savePicture().catch((e) => page.errors.push(String(e))); });
  $('save-open').addEventListener('click', () => {
    $('clip-panel').hidden = !$('clip-panel').hidden;
    span.shown = !$('clip-panel').hidden;
    if (span.shown) defaultSpan();
    showSpan();
  });
  $('clip-make').addEventListener('click', saveClip);
  $('clip-cancel').addEventListener('click', () => making && making.cancel());
  $('share').addEventListener('click', share);
  dragSpan($('timeline'));
  page.clipSpan = (from, to) => {
    span.shown = true;
    $('clip-panel').hidden = false;
    setSpan(from, to);
  };
})();

// The player's controls: play and pause, the scene jumps, the timeline (a slider that
// follows a drag and shows the moment under the pointer), the clock, the volume, full
// screen of the whole player, the link to the moment, the Media Session, and hiding
// them while the show plays untouched.
'use strict';

(() => {
  const M = window.moltra;
  const {$, page, PLAYER} = M;

  // ---------------------------------------------------------------- the scenes
  let timeline = [];  // [{name, begin, end}] in show seconds
  M.scenesKnown = () => timeline.length > 0;
  M.showLength = () => (timeline.length ? timeline[timeline.length - 1].end : 0);
  page.scrubLength = M.showLength;
  M.sceneAt = (t) => {
    let name = '';
    for (const s of timeline) if (s.begin <= t) name = s.name;
    return name;
  };
  M.clearScenes = () => {
    timeline = [];
    $('scenes').replaceChildren();
    enableControls(false);
  };
  M.addScene = (name, begin, end) => {
    timeline.push({name, begin, end});
    enableControls(true);
    drawScenes();
  };
  function drawScenes() {
    const length = M.showLength();
    $('scenes').replaceChildren(...timeline.map((s) => {
      const d = document.createElement('div');
      d.className = 'scene';
      d.style.left = (100 * s.begin / length) + '%';
      d.style.width = (100 * (s.end - s.begin) / length) + '%';
      d.dataset.label = M.sceneLabel(s.name);
      d.title = `${d.dataset.label} at ${M.formatTime(s.begin)}`;
      return d;
    }));
    fitSceneLabels();
    shownCursor = -1;
    updateTime();
  }
  // A scene's name shows on the timeline where it fits whole; the pointer shows it
  // where it does not.
  function fitSceneLabels() {
    for (const d of $('scenes').children) {
      d.textContent = d.dataset.label;
      if (d.scrollWidth > d.clientWidth) d.textContent = '';
    }
  }
  // The player's buttons wait until the run has learned its scenes (a moment after
  // the set-up screens), as the player's keys do.
  function enableControls(on) {
    for (const id of ['play', 'prev', 'back', 'fwd', 'next']) $(id).disabled = !on;
    if (on) M.sendWaitingPlayerKey();
    else M.forgetWaitingPlayerKey();
  }

  // ---------------------------------------------------------------- the clock
  let stateAt = 0, stateTime = 0;
  M.setClock = (seconds) => {
    stateAt = performance.now();
    stateTime = seconds;
    page.showTime = seconds;
  };
  M.currentTime = () => (page.state === 'playing' ? stateTime + (performance.now() - stateAt) / 1000 : stateTime);
  // The clock and the timeline's cursor change the page only when what they show
  // changes (a second, a pixel): each change costs the page a layout and a paint.
  // Playing, the clock counts seconds, as a media player's does; paused or seeking
  // it shows the tenth too, the moment a link takes.
  let shownTime = '', shownCursor = -1, shownSecond = -1;
  // Faded out while the show plays untouched, the clock and the cursor wait until the
  // controls come back: their changes cost the browser paints and compositing, which in
  // software came to about a third of the page's processor time.
  let idle = false;
  // The timeline's width, kept here: reading it at every frame would lay the page out.
  let timelineWidth = 0;
  new ResizeObserver((entries) => {
    timelineWidth = entries[entries.length - 1].contentRect.width;
    shownCursor = -1;
    fitSceneLabels();
  }).observe($('timeline'));
  function updateTime() {
    if (!M.showing()) return;
    const t = Math.max(0, M.currentTime());
    page.showTime = t;
    const length = M.showLength();
    const tenths = page.state !== 'playing';
    if (!idle) {
      const text = M.formatTime(t, tenths) + (length ? ' / ' + M.formatTime(length, tenths) : '');
      if (text !== shownTime) {
        $('time').textContent = text;
        shownTime = text;
      }
      const x = length ? Math.round(timelineWidth * Math.min(1, t / length)) : 0;
      if (x !== shownCursor) {
        $('cursor').style.transform = `translateX(${x}px)`;
        $('played').style.transform = `scaleX(${length ? Math.min(1, t / length) : 0})`;
        shownCursor = x;
      }
    }
    const second = Math.floor(t);
    if (second !== shownSecond || tenths) {
      shownSecond = second;
      const bar = $('timeline');
      bar.setAttribute('aria-valuemax', length.toFixed(1));
      bar.setAttribute('aria-valuenow', t.toFixed(1));
      const scene = M.sceneAt(t);
      bar.setAttribute('aria-valuetext', `${M.formatTime(t, tenths)} of ${M.formatTime(length, false)}` +
                       (scene ? `, ${M.sceneLabel(scene)}` : ''));
    }
    updatePosition(t, length);
  }
  M.updateTime = updateTime;
  // With the picture's frames while the picture changes (one rendering pass for both),
  // by itself while it stands still; not while the controls are faded out (wake()
  // shows it again), when the timer would only wake the page.
  let clockTimer = 0;
  function tickClock(on) {
    if (on && !clockTimer) {
      clockTimer = setInterval(() => {
        if (M.showing() && performance.now() - M.lastDrawMs >= 100) updateTime();
      }, 100);
    } else if (!on && clockTimer) {
      clearInterval(clockTimer);
      clockTimer = 0;
    }
  }
  tickClock(true);

  // ---------------------------------------------------------------- buttons
  M.seekTo = page.seekTo = (t) => {
    if (!M.showing() || !M.scenesKnown()) return;
    M.send(M.INPUT.seek, '', Math.max(0, t));
  };
  const press = (id, key) => $(id).addEventListener('click', () => M.player(key));
  press('play', PLAYER.pause);
  press('back', PLAYER.back);
  press('fwd', PLAYER.forward);
  press('prev', PLAYER.previousScene);
  press('next', PLAYER.nextScene);
  press('frame-back', PLAYER.stepBack);
  press('frame-on', PLAYER.step);
  // Playing or paused: the button's face and name, and the Media Session's state.
  M.showPlaying = (paused) => {
    const b = $('play');
    b.classList.toggle('paused', paused);
    b.setAttribute('aria-label', paused ? 'Play' : 'Pause');
    b.title = paused ? 'Play (Space)' : 'Pause (Space)';
    if (navigator.mediaSession) navigator.mediaSession.playbackState = paused ? 'paused' : 'playing';
    $('player').classList.toggle('paused', paused);
    wake();
  };

  // ---------------------------------------------------------------- the timeline
  // The moment under the pointer while it is over the timeline or drags it: the time,
  // the scene and the storyboard's picture of that second; the exact seek on release.
  const bar = $('timeline');
  let dragging = false;
  function timeAtPointer(e) {
    const r = bar.getBoundingClientRect();
    return M.showLength() * Math.max(0, Math.min(1, (e.clientX - r.left) / r.width));
  }
  function showScrub(t, e) {
    if (!M.scenesKnown()) return;
    const scrub = $('scrub');
    const scene = M.sceneAt(t);
    $('scrub-label').textContent = M.formatTime(t) + (scene ? ' ' + M.sceneLabel(scene) : '');
    const picture = M.storyboardPicture && M.storyboardPicture(Math.floor(t));
    $('scrub-picture').hidden = !picture;
    if (picture) $('scrub-picture').getContext('2d').putImageData(picture, 0, 0);
    scrub.hidden = false;
    const r = bar.getBoundingClientRect();
    const w = scrub.offsetWidth;
    scrub.style.transform = `translateX(${Math.round(Math.max(0, Math.min(r.width - w, e.clientX - r.left - w / 2)))}px)`;
    // How long after the pointer moved the picture was there (the browser shows it at its next refresh).
    page.scrub = {t, scene, second: picture ? Math.floor(t) : -1, latencyMs: performance.now() - e.timeStamp};
    if (dragging) {
      const x = Math.round(timelineWidth * t / M.showLength());
      $('cursor').style.transform = `translateX(${x}px)`;
      shownCursor = -1;
    }
  }
  bar.addEventListener('pointerdown', (e) => {
    if (!M.scenesKnown() || e.button !== 0) return;
    dragging = true;
    bar.setPointerCapture(e.pointerId);
    showScrub(timeAtPointer(e), e);
  });
  bar.addEventListener('pointermove', (e) => {
    if (dragging || e.pointerType === 'mouse') showScrub(timeAtPointer(e), e);
  });
  bar.addEventListener('pointerup', (e) => {
    if (!dragging) return;
    dragging = false;
    M.seekTo(timeAtPointer(e));
    if (e.pointerType !== 'mouse') $('scrub').hidden = true;
  });
  bar.addEventListener('pointercancel', () => {
    dragging = false;
    $('scrub').hidden = true;
  });
  bar.addEventListener('pointerleave', () => {
    if (!dragging) $('scrub').hidden = true;
  });

  // ---------------------------------------------------------------- the volume
  const volumeInput = $('volume');
  M.showVolume = () => {
    const {level, muted} = M.volume;
    volumeInput.value = muted ? 0 : level;
    volumeInput.setAttribute('aria-valuetext', muted ? 'muted' : `${level}%`);
    const b = $('mute');
    b.classList.toggle('muted', muted);
    b.setAttribute('aria-label', muted ? 'Sound on' : 'Mute');
    b.title = muted ? 'Sound on (M)' : 'Mute (M)';
  };
  volumeInput.addEventListener('input', () => M.setVolume(Number(volumeInput.value)));
  $('mute').addEventListener('click', M.toggleMute);
  M.showVolume();

  // ---------------------------------------------------------------- the link
  M.momentLink = page.momentLink = () => {
    const u = new URL(location.href);
    u.search = '';
    u.searchParams.set('seed', M.run.seed);
    u.searchParams.set('timeofday', M.run.timeOfDay);
    if (page.showBegan > 0) u.searchParams.set('setup', (Math.floor(page.showBegan * 1000) / 1000).toFixed(3));
    // Up to the next millisecond: still within the display frame on the screen, where a
    // seek to it lands.
    if (M.showing()) u.searchParams.set('start', (Math.ceil(M.currentTime() * 1000) / 1000).toFixed(3));
    if (page.state === 'paused') u.searchParams.set('pause', '');
    if (M.study && M.study.open) u.searchParams.set('inside', '1');
    return u.toString().replace(/pause=(&|$)/, 'pause$1');
  };
  async function copyLink() {
    const link = M.momentLink();
    try {
      await navigator.clipboard.writeText(link);
      M.flash('Link copied.');
    } catch {
      const field = $('link-text');
      field.hidden = false;
      field.value = link;
      field.select();
      M.note('Copy the link from the field below.');
    }
  }
  $('link').addEventListener('click', copyLink);
  $('end-link').addEventListener('click', copyLink);

  // ---------------------------------------------------------------- full screen
  // The whole player goes full screen, its controls with it. Esc belongs to the
  // browser there unless the page holds the keyboard.
  const LOCKED = 'Full screen: Esc ends the show; hold Esc to leave full screen.';
  const UNLOCKED = 'Full screen: Esc leaves full screen; press Esc again to end the show.';
  M.toggleFullscreen = async () => {
    if (document.fullscreenElement) {
      await document.exitFullscreen();
      return;
    }
    const player = $('player');
    const request = player.requestFullscreen || player.webkitRequestFullscreen;
    try {
      await request.call(player, {navigationUI: 'hide'});
    } catch {
      M.flash('Full screen is not allowed here.');
      return;
    }
    let locked = false;
    if (navigator.keyboard && navigator.keyboard.lock) {
      try {
        await navigator.keyboard.lock(['Escape']);
        locked = true;
      } catch { /* not granted */ }
    }
    M.flash(locked ? LOCKED : UNLOCKED, 4000);
  };
  document.addEventListener('fullscreenchange', () => {
    const full = !!document.fullscreenElement;
    $('full').setAttribute('aria-label', full ? 'Leave full screen' : 'Full screen');
    $('full').title = full ? 'Leave full screen (F)' : 'Full screen (F)';
    $('player').classList.toggle('full', full);
    M.layout();
  });
  $('full').addEventListener('click', M.toggleFullscreen);
  if (!document.fullscreenEnabled && !document.webkitFullscreenEnabled) $('full').hidden = true;

  // ---------------------------------------------------------------- hiding
  // While the show plays, the controls and the pointer go after a few seconds without
  // a move; a move, a tap or a key brings them back. Their place stays: the picture
  // never moves.
  const IDLE_MS = 3000;
  let idleTimer = 0;
  function wake() {
    if (idle) {
      idle = false;
      $('player').classList.remove('idle');
      tickClock(true);
      updateTime();
    }
    clearTimeout(idleTimer);
    idleTimer = setTimeout(() => {
      const busy = dragging || $('controls').matches(':hover, :focus-within') || page.state !== 'playing';
      if (busy) {
        wake();
      } else {
        idle = true;
        $('player').classList.add('idle');
        tickClock(false);
      }
    }, IDLE_MS);
  }
  M.wakeControls = wake;
  for (const type of ['pointermove', 'pointerdown', 'keydown']) window.addEventListener(type, wake, {passive: true});

  // ---------------------------------------------------------------- panels
  // One of the picture's panels (landing, ended, failure) over it, or none.
  M.showPanel = (id) => {
    for (const p of ['landing', 'ended', 'failure']) $(p).hidden = p !== id;
  };
  M.showControls = (on) => {
    $('controls').hidden = !on;
    if (on) M.layout();
  };

  // ---------------------------------------------------------------- Media Session
  // Media keys, the lock screen and the system's player know the show. The browser
  // moves the position on by itself while the show plays, so it is told again only
  // when the show pauses, plays on or jumps: each time costs its media controls a round.
  let told = null;  // {t, at, playing, length}: the position last told, when, and how
  function updatePosition(t, length) {
    const s = navigator.mediaSession;
    if (!s || !s.setPositionState || !length) return;
    const now = performance.now(), playing = page.state === 'playing';
    if (told && told.playing === playing && told.length === length &&
        Math.abs(told.t + (playing ? (now - told.at) / 1000 : 0) - t) < 1) return;
    told = {t, at: now, playing, length};
    try {
      s.setPositionState({duration: length, position: Math.min(t, length), playbackRate: 1});
    } catch { /* a position the browser refuses */ }
  }
  if (navigator.mediaSession) {
    const s = navigator.mediaSession;
    try {
      s.metadata = new MediaMetadata({title: 'moltra', artist: 'VELDORAM', album: 'a real-time demo',
        artwork: [{src: M.file('icon-256.png'), sizes: '256x256', type: 'image/png'}]});
    } catch { /* no metadata here */ }
    const action = (name, f) => {
      try {
        s.setActionHandler(name, f);
      } catch { /* not an action this browser knows */ }
    };
    action('play', () => page.state === 'paused' && M.player(PLAYER.pause));
    action('pause', () => page.state === 'playing' && M.player(PLAYER.pause));
    action('seekbackward', () => M.player(PLAYER.back));
    action('seekforward', () => M.player(PLAYER.forward));
    action('previoustrack', () => M.player(PLAYER.previousScene));
    action('nexttrack', () => M.player(PLAYER.nextScene));
    action('seekto', (d) => M.seekTo(d.seekTime));
  }
})();

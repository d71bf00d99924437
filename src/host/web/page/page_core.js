// What the page's scripts share: the address's settings, the page's state (which the
// tests read as window.moltraPage), notes under the player and the names of the files
// to load. Each of the page's scripts adds its part to window.moltra.
'use strict';

(() => {
  const M = window.moltra = window.moltra || {};
  M.$ = (id) => document.getElementById(id);
  const params = new URLSearchParams(location.search);
  M.params = params;
  M.flag = (name) => params.has(name) && params.get(name) !== '0' && params.get(name) !== 'false';

  // What the page shows and what tests read.
  M.page = window.moltraPage = {
    state: 'loading',     // loading, ready, setup, playing, paused, seeking, ended, failed
    exitCode: null,
    console: [],
    errors: [],
    frames: 0,            // frames drawn on the canvas
    lateMs: [],           // how late the last of them were drawn (after their moments)
    showTime: 0,          // show time: seconds from the show's first picture
    showBegan: 0,         // the machine time the show began at, after the set-up screens
    scene: '',            // the scene under way, as the run last began one
    audio: 'none',        // worklet, fallback, none
    runs: 0,
  };
  M.running = () => ['setup', 'playing', 'paused', 'seeking'].includes(M.page.state);
  M.showing = () => ['playing', 'paused', 'seeking'].includes(M.page.state);

  // The deployed files have content-hashed names; the site's index.html lists them.
  const listed = document.getElementById('files');
  const files = listed ? JSON.parse(listed.textContent) : {};
  M.file = (name) => (files[name] ? files[name].name : name);
  M.fileSize = (name) => (files[name] ? files[name].size : 0);

  // Lines under the player, each said until it is taken back.
  const notes = new Set();
  M.note = (text, on = true) => {
    if (on) notes.add(text); else notes.delete(text);
    M.$('notes').textContent = [...notes].join('  ');
  };
  // A note said for a few seconds.
  M.flash = (text, ms = 2500) => {
    M.note(text);
    setTimeout(() => M.note(text, false), ms);
  };

  M.formatTime = (s, tenths = true) => {
    const m = Math.floor(s / 60);
    if (!tenths) return `${m}:${String(Math.floor(s - m * 60)).padStart(2, '0')}`;
    return `${m}:${(Math.floor(s * 10) / 10 - m * 60).toFixed(1).padStart(4, '0')}`;
  };
  M.sceneLabel = (name) => name.replace(/^Run/, '').replace(/^./, (c) => c.toUpperCase());

  // What stays from visit to visit (the volume); nothing when the browser keeps nothing.
  M.remembered = (key, fallback) => {
    try {
      const v = localStorage.getItem('moltra.' + key);
      return v === null ? fallback : v;
    } catch {
      return fallback;
    }
  };
  M.remember = (key, value) => {
    try {
      localStorage.setItem('moltra.' + key, String(value));
    } catch { /* private browsing: not kept */ }
  };
})();

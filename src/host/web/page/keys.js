// The keys. The player's keys do what they do in the window (Space, ".", the arrows,
// Page Up and Down, Home, End) with M and F besides; "?" lists them; Tab and Enter move
// and press among the controls as on any page. The emulated PC gets the other keys
// only while the picture (or nothing) has the focus, and the set-up screens theirs.
'use strict';

(() => {
  const M = window.moltra;
  const {$, page} = M;

  // What the page sends the module and the shared player's keys (host/core/player.h),
  // from the table both take their names from (messages.json).
  const {input: INPUT, playerKey: PLAYER} = M.MESSAGES;
  M.INPUT = INPUT;
  M.PLAYER = PLAYER;
  const inputs = [];  // [kind, name, value], taken by the module between its sleeps
  M.inputs = inputs;
  M.send = (kind, name = '', value = 0) => {
    inputs.push([kind, name, value]);
    if (M.wakeModule) M.wakeModule();
  };
  // A key pressed before the run has learned its scenes waits for that moment.
  let waitingPlayerKey = null;
  M.player = (key) => {
    if (!M.showing()) return;
    if (!M.scenesKnown()) waitingPlayerKey = key;
    else M.send(INPUT.playerKey, '', key);
  };
  M.sendWaitingPlayerKey = () => {
    if (waitingPlayerKey !== null) M.send(INPUT.playerKey, '', waitingPlayerKey);
    waitingPlayerKey = null;
  };
  M.forgetWaitingPlayerKey = () => {
    waitingPlayerKey = null;
  };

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
    if (e.key === 'Backspace') return 8;
    return e.key.length === 1 && e.key.charCodeAt(0) < 128 ? e.key.charCodeAt(0) : 0;
  }
  const SETUP_KEYS = ['Escape', 'Enter', 'NumpadEnter', 'ArrowUp', 'ArrowDown', 'Home', 'End', 'PageUp', 'PageDown'];

  // A key of the set-up screens pressed by a click (their buttons, a choice).
  M.pressSetupKey = (code) => {
    const ascii = code === 'Enter' ? 13 : code === 'Escape' ? 27 : 0;
    M.send(INPUT.keyDown, keyName(code), ascii);
    M.send(INPUT.keyUp, keyName(code), 0);
  };
  for (const b of document.querySelectorAll('#setup-keys button')) {
    b.addEventListener('click', () => M.pressSetupKey(b.dataset.key));
  }

  // The player's keys during the show; they never reach the emulated PC.
  function hostKey(e) {
    if (!M.showing()) return false;
    switch (e.code) {
      case 'Space': if (!e.repeat) M.player(PLAYER.pause); return true;
      case 'Period': M.player(PLAYER.step); return true;
      case 'Comma': M.player(PLAYER.stepBack); return true;
      case 'KeyI': if (!e.repeat) M.study.toggle(); return true;
      case 'ArrowLeft': M.player(e.shiftKey ? PLAYER.backLong : PLAYER.back); return true;
      case 'ArrowRight': M.player(e.shiftKey ? PLAYER.forwardLong : PLAYER.forward); return true;
      case 'PageUp': M.player(PLAYER.previousScene); return true;
      case 'PageDown': M.player(PLAYER.nextScene); return true;
      case 'Home': M.player(PLAYER.firstScene); return true;
      case 'End': M.player(PLAYER.lastSecond); return true;
      case 'KeyF': if (!e.repeat) M.toggleFullscreen(); return true;
      case 'KeyM': if (!e.repeat) M.toggleMute(); return true;
      default: return false;
    }
  }
  // The focus on a control: its own keys are the browser's (Enter and Space press a
  // button, the arrows move a range).
  function controlFocused() {
    const a = document.activeElement;
    return a && a !== document.body && a !== $('screen') && a !== $('text') && a.matches('button, input, [role=slider], a');
  }
  function pictureFocused() {
    const a = document.activeElement;
    return !a || a === document.body || a === $('screen') || a === $('text') || a === document.documentElement;
  }

  const held = new Set();  // keys down at the emulated PC
  window.addEventListener('keydown', (e) => {
    if (e.ctrlKey || e.metaKey || e.altKey) return;
    if ($('help').open) return;  // the list's own keys: Esc, Tab, Enter
    if (e.key === '?') {
      e.preventDefault();
      M.showHelp();
      return;
    }
    if (!M.running() || e.code === 'Tab') return;
    const onControl = controlFocused();
    if (onControl && (e.code === 'Enter' || e.code === 'NumpadEnter' || e.code === 'Space')) return;
    if (onControl && e.target.matches('input[type=range]') && /^Arrow|^Page|^Home$|^End$/.test(e.code)) return;
    if (hostKey(e)) {
      e.preventDefault();
      return;
    }
    if (page.state === 'setup' ? !SETUP_KEYS.includes(e.code) && !pictureFocused()
                               : e.code !== 'Escape' && !pictureFocused()) {
      return;
    }
    const name = keyName(e.code);
    if (!name) return;
    e.preventDefault();
    held.add(e.code);
    M.send(INPUT.keyDown, name, asciiOf(e));
  });
  window.addEventListener('keyup', (e) => {
    if (!held.delete(e.code)) return;
    M.send(INPUT.keyUp, keyName(e.code), 0);
  });
  // Keys held when the page loses the focus would never be released.
  window.addEventListener('blur', () => {
    for (const code of held) M.send(INPUT.keyUp, keyName(code), 0);
    held.clear();
  });

  // The list of keys.
  M.showHelp = () => {
    const help = $('help');
    if (help.open) return;
    if (typeof help.showModal === 'function') help.showModal();
    else help.setAttribute('open', '');
    $('help-close').focus();
  };
  $('keys').addEventListener('click', M.showHelp);
})();

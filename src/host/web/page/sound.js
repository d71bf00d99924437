// The sound: the module's samples queued on an AudioWorklet (or, where the page has
// none, on Web Audio buffers), kept as far ahead as the module renders them, held
// while paused, and heard at the viewer's volume (remembered; M mutes).
'use strict';

(() => {
  const M = window.moltra;
  const {page} = M;
  const audio = {
    context: null, node: null, gain: null, analyser: null, rate: 0, channels: 2, bits: 16,
    ready: false, pending: [], nextTime: 0,  // the context's time at the queue's end
    held: false, holdTimer: 0,
  };
  const QUEUE_TOLERANCE_S = 0.030;
  M.hasAudioContext = typeof AudioContext === 'function';
  // Sample frames the queue's keeping dropped and put in (silence), for tests.
  page.soundDropped = 0;
  page.soundPadded = 0;
  const workletPossible = window.isSecureContext && typeof AudioWorkletNode === 'function';

  // ---------------------------------------------------------------- volume
  const volume = {level: Number(M.remembered('volume', 100)), muted: M.remembered('muted', '0') === '1'};
  if (!(volume.level >= 0 && volume.level <= 100)) volume.level = 100;
  M.volume = volume;
  function applyVolume() {
    if (audio.gain) audio.gain.gain.value = volume.muted ? 0 : (volume.level / 100) ** 2;  // as the ear hears it
    if (M.showVolume) M.showVolume();
  }
  M.setVolume = (level) => {
    volume.level = Math.max(0, Math.min(100, Math.round(level)));
    volume.muted = volume.level === 0;
    M.remember('volume', volume.level);
    M.remember('muted', volume.muted ? 1 : 0);
    applyVolume();
  };
  M.toggleMute = () => {
    volume.muted = !volume.muted;
    if (!volume.muted && volume.level === 0) volume.level = 50;
    M.remember('muted', volume.muted ? 1 : 0);
    M.remember('volume', volume.level);
    applyVolume();
    M.flash(volume.muted ? 'Sound muted (M).' : `Sound on, ${volume.level}%.`);
  };

  // ---------------------------------------------------------------- output
  function makeContext(rate) {
    if (audio.context && audio.rate === rate) return audio.context;
    if (audio.context) audio.context.close();
    audio.context = new AudioContext({sampleRate: rate, latencyHint: 'playback'});
    audio.rate = rate;
    audio.node = null;
    audio.analyser = null;
    audio.gain = audio.context.createGain();
    audio.gain.connect(audio.context.destination);
    applyVolume();
    return audio.context;
  }
  // The viewer's click or key: the browser lets the page's sound start now.
  M.unlockSound = () => {
    if (!M.hasAudioContext || audio.context) return;
    try {
      makeContext(44100).resume();
    } catch { /* no sound: the kit detects "No Sound" */ }
  };
  M.soundWaitsForClick = () => audio.context && audio.context.state !== 'running' && !audio.held;
  M.resumeSound = () => audio.context && audio.context.resume();
  // To the speakers through the volume, and to the analyser once somebody looks at the level.
  function connectOutput(node) {
    node.connect(audio.gain);
    if (audio.analyser) node.connect(audio.analyser);
  }
  // The output's latency, read again as each piece of sound comes: the module asks for
  // it at every wake-up, and the browser's answer is not free.
  let latencyNowS = 0;
  function readLatency() {
    const c = audio.context;
    latencyNowS = c ? (c.baseLatency || 0) + (c.outputLatency || 0) : 0;
    return latencyNowS;
  }
  M.audioLatencyMs = () => latencyNowS * 1000;
  // Sample frames the output holds now: the output plays them back to back, at the
  // context's rate, as they come.
  function queuedFrames() {
    return Math.max(0, (audio.nextTime - audio.context.currentTime) * audio.rate);
  }
  let fallbackSaid = false;
  M.openAudio = (rate, channels, bits) => {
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
    readLatency();
    if (workletPossible && audio.context.audioWorklet) {
      page.audio = 'worklet';
      if (!audio.node) {
        audio.ready = false;
        audio.context.audioWorklet.addModule(M.file('audio_worklet.js')).then(() => {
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
      if (!fallbackSaid) {
        fallbackSaid = true;
        M.note(window.isSecureContext
          ? 'This browser has no AudioWorklet: the sound plays through Web Audio buffers and may stutter when the page is busy.'
          : `This page came over plain http from ${location.hostname}, which is not secure: browsers give the ` +
            'smooth sound output (AudioWorklet) only to https pages and localhost. The sound plays through ' +
            'Web Audio buffers and may stutter; serve the page over https for the smooth one.');
      }
    }
    return 1;
  };
  // emptyAtMs: the page's time when the output should have played all it holds, this
  // piece included.
  M.writeAudio = (pointer, bytes, emptyAtMs) => {
    if (!audio.context) return;
    const frameBytes = audio.channels * audio.bits / 8;
    const frames = Math.floor(bytes / frameBytes);
    let first = 0, silence = 0;
    // As the window keeps its queue: too much queued means the output fell behind what
    // the pictures show, too little that it ran dry; either is put right here. (The
    // output takes its samples ahead by up to its latency, in bursts.)
    const queued = queuedFrames();
    const latency = readLatency() * audio.rate;
    const target = Math.max(0, (emptyAtMs - performance.now()) / 1000) * audio.rate;
    const tolerance = QUEUE_TOLERANCE_S * audio.rate;
    const after = queued + frames;
    if (after > target + latency + tolerance) first = Math.min(frames, Math.floor(after - target));
    if (after < target - tolerance) silence = Math.floor(target - after);
    page.soundDropped += first;
    page.soundPadded += silence;
    const n = frames - first + silence;
    if (n <= 0) return;
    const samples = toStereo16(M.module.HEAPU8, pointer, frames, audio.channels, audio.bits, first, silence);  // stereo16.js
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
  };
  // Paused or ended, the output stops (the browser's sound threads rest too). It stops
  // with the picture, at the moment of the last frame the module sent (where machine
  // time stands), and goes on from there: every sample plays once, in order.
  M.holdSound = (on) => {
    if (!audio.context) return;
    clearTimeout(audio.holdTimer);
    audio.held = on;
    if (!on) {
      audio.context.resume();
      return;
    }
    audio.holdTimer = setTimeout(() => {
      if (audio.held) audio.context.suspend();
    }, Math.max(0, M.lastFrameDue() - performance.now()));
  };
  page.soundState = () => (audio.context ? audio.context.state : 'none');
  page.soundGain = () => (audio.gain ? audio.gain.gain.value : 0);
  M.closeAudio = () => {
    if (audio.node) audio.node.port.postMessage({reset: true});
    audio.nextTime = 0;
  };
  // The loudest sample the show sends to the output now, 0 to 1 (before the volume;
  // for tests and the eye).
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
})();

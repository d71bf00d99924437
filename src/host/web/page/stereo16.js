// The module's samples as the page's sound output takes them: interleaved 16-bit
// stereo. The module renders in the format the set-up screens chose (16 or 8 bits,
// stereo or mono, interleaved; 8-bit samples are unsigned). The result starts with
// silence sample frames of silence, then the module's frames from first to frames.
function toStereo16(heap, pointer, frames, channels, bits, first, silence) {
  const samples = new Int16Array(2 * (silence + frames - first));
  const right = channels - 1;
  if (bits === 16) {
    const view = new Int16Array(heap.buffer, heap.byteOffset + pointer, frames * channels);
    if (channels === 2) {
      samples.set(view.subarray(2 * first), 2 * silence);
    } else {
      for (let i = first, o = 2 * silence; i < frames; ++i, o += 2) samples[o] = samples[o + 1] = view[i];
    }
  } else {
    for (let i = first, o = 2 * silence; i < frames; ++i, o += 2) {
      samples[o] = (heap[pointer + i * channels] - 128) << 8;
      samples[o + 1] = (heap[pointer + i * channels + right] - 128) << 8;
    }
  }
  return samples;
}
if (typeof module === 'object' && module.exports) module.exports = {toStereo16};

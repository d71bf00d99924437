// The page's sound output: plays the samples the module rendered (interleaved 16-bit
// stereo) in the order they came, silence when it has none.
class MoltraOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];
    this.offset = 0;  // sample frames into the first chunk
    this.port.onmessage = (e) => {
      if (e.data.reset) {
        this.chunks = [];
        this.offset = 0;
      } else {
        this.chunks.push(e.data.samples);
      }
    };
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    let i = 0;
    while (i < left.length && this.chunks.length) {
      const samples = this.chunks[0];
      let o = this.offset;
      const end = Math.min(samples.length >> 1, o + left.length - i);
      for (; o < end; ++o, ++i) {
        left[i] = samples[2 * o] / 32768;
        right[i] = samples[2 * o + 1] / 32768;
      }
      this.offset = o;
      if (2 * o === samples.length) {
        this.chunks.shift();
        this.offset = 0;
      }
    }
    left.fill(0, i);  // ran dry: silence
    right.fill(0, i);
    return true;
  }
}
registerProcessor('moltra-output', MoltraOutput);

// The page's sound output: plays the samples the module rendered, in the order they
// came, and tells the page how many it has played so it can keep the queue short.
class MoltraOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];
    this.offset = 0;  // into the first chunk
    this.played = 0;
    this.quanta = 0;
    this.port.onmessage = (e) => {
      if (e.data.reset) {
        this.chunks = [];
        this.offset = 0;
        this.played = 0;
      } else {
        this.chunks.push(e.data);
      }
    };
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    let i = 0;
    while (i < left.length && this.chunks.length) {
      const chunk = this.chunks[0];
      const n = Math.min(left.length - i, chunk.left.length - this.offset);
      left.set(chunk.left.subarray(this.offset, this.offset + n), i);
      right.set(chunk.right.subarray(this.offset, this.offset + n), i);
      i += n;
      this.offset += n;
      this.played += n;
      if (this.offset === chunk.left.length) {
        this.chunks.shift();
        this.offset = 0;
      }
    }
    left.fill(0, i);  // ran dry: silence
    right.fill(0, i);
    if (++this.quanta % 32 === 0) this.port.postMessage({played: this.played});
    return true;
  }
}
registerProcessor('moltra-output', MoltraOutput);

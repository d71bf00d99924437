// The storyboard: a small picture of every second of the show, sent by the module
// while the run learns itself (160x100, 64 kB each: about 11 MB for the whole show),
// which the timeline shows under the pointer.
'use strict';

(() => {
  const M = window.moltra;
  const {page} = M;
  let pictures = [];  // ImageData by second of show time
  M.clearStoryboard = () => {
    pictures = [];
    page.storyboardBytes = 0;
  };
  M.addStoryboardPicture = (second, pointer, width, height) => {
    const bytes = width * height * 4;
    const image = new ImageData(new Uint8ClampedArray(M.module.HEAPU8.slice(pointer, pointer + bytes).buffer), width, height);
    pictures[second] = image;
    page.storyboardBytes = (page.storyboardBytes || 0) + bytes;
  };
  M.storyboardPicture = (second) => pictures[second] || null;
  // For tests: the picture of a second as bytes.
  page.storyboardPicture = (second) => (pictures[second] ? Array.from(pictures[second].data) : null);
  M.clearStoryboard();
})();

// A GIF of recorded frames, encoded in the page so a recording needs nothing of the server.
// Frames are taken at one pixel per point (every `scale`-th pixel) on a fixed 6×7×6 palette:
// a screen recording is for watching, and a fixed palette keeps frames from flickering.
'use strict';

// One frame of the canvas, reduced at once to palette indices: a quarter of its pixels' bytes
// (less on a high-density screen), so a long recording does not hold every full picture.
function gifFrame(canvas, screenScale, time) {
  const scale = Math.max(1, Math.round(screenScale));
  const w = Math.floor(canvas.width / scale), h = Math.floor(canvas.height / scale);
  const src = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const stride = canvas.width * 4;
  const indices = new Uint8Array(w * h);
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const o = y * scale * stride + x * scale * 4;
      indices[y * w + x] = Math.round(src[o] / 51) * 42 + Math.round(src[o + 1] / 42.5) * 6 + Math.round(src[o + 2] / 51);
    }
  }
  return { time, w, h, indices };
}

function encodeGif(frames, endTime) {
  const { w, h } = frames[0];
  const out = [];
  const byte = (b) => out.push(b & 255);
  const word = (v) => { byte(v); byte(v >> 8); };
  const text = (s) => { for (const c of s) byte(c.charCodeAt(0)); };

  text('GIF89a');
  word(w); word(h);
  byte(0xf7); byte(0); byte(0);  // a global table of 256 colours
  for (let i = 0; i < 256; i++) {
    const r = Math.floor(i / 42), g = Math.floor((i % 42) / 6), b = i % 6;
    if (i < 252) { byte(r * 51); byte(Math.round(g * 42.5)); byte(b * 51); } else { byte(0); byte(0); byte(0); }
  }
  text('\x21\xff\x0bNETSCAPE2.0\x03\x01'); word(0); byte(0);  // loop for ever

  frames.forEach((f, n) => {
    const next = n + 1 < frames.length ? frames[n + 1].time : endTime;
    const delay = Math.max(2, Math.round((next - f.time) * 100));
    byte(0x21); byte(0xf9); byte(4); byte(0); word(Math.min(delay, 65535)); byte(0); byte(0);
    byte(0x2c); word(0); word(0); word(w); word(h); byte(0);
    lzw(f.indices, 8, out);
  });
  byte(0x3b);
  return new Uint8Array(out);
}

// The GIF flavour of LZW: variable-width codes, packed least significant bit first into
// sub-blocks of at most 255 bytes.
function lzw(indices, minSize, out) {
  out.push(minSize);
  const clear = 1 << minSize, end = clear + 1;
  let size = minSize + 1, next = end + 1;
  let dict = new Map();
  let bits = 0, nbits = 0;
  const block = [];
  const flush = () => { if (block.length) { out.push(block.length, ...block); block.length = 0; } };
  const emit = (code) => {
    bits |= code << nbits;
    nbits += size;
    while (nbits >= 8) {
      block.push(bits & 255);
      bits >>>= 8;
      nbits -= 8;
      if (block.length === 255) flush();
    }
  };
  emit(clear);
  let prefix = indices[0];
  for (let i = 1; i < indices.length; i++) {
    const k = indices[i];
    const key = prefix * 256 + k;
    const found = dict.get(key);
    if (found !== undefined) { prefix = found; continue; }
    emit(prefix);
    if (next < 4096) {
      dict.set(key, next++);
      if (next > (1 << size) && size < 12) size++;
    } else {
      emit(clear);
      dict = new Map();
      size = minSize + 1;
      next = end + 1;
    }
    prefix = k;
  }
  emit(prefix);
  emit(end);
  if (nbits > 0) block.push(bits & 255);
  flush();
  out.push(0);
}

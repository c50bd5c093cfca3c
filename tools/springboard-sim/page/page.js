// The live device: one WebSocket carries the page's messages (JSON) and the screen's frames
// (binary: the virtual instant as a little-endian double, then a PNG at the device's pixels).
'use strict';

const live = (() => {
  const screenCanvas = document.getElementById('screen');
  const overlay = document.getElementById('overlay');
  const ctx = screenCanvas.getContext('2d');
  const octx = overlay.getContext('2d');
  const clockText = document.getElementById('clock');
  const messageText = document.getElementById('message');

  const state = { status: null, frameTime: 0, statusAt: performance.now(), connected: false };
  // Figures the browser tests and the measurements read.
  const stats = { frames: 0, firstFrameAt: 0, lastFrameAt: 0, inputSentAt: 0, latencies: [] };
  const listeners = {};
  const pending = new Map();
  let nextId = 1;
  let ws = null;

  function on(type, fn) { (listeners[type] = listeners[type] || []).push(fn); }
  function emit(type, msg) { for (const fn of listeners[type] || []) fn(msg); }

  function say(text) { messageText.textContent = text || ''; }

  function connect() {
    ws = new WebSocket(`ws://${location.host}/ws`);
    ws.binaryType = 'arraybuffer';
    ws.onopen = () => { state.connected = true; say(''); emit('open'); };
    ws.onclose = () => {
      state.connected = false;
      say('disconnected from the device; reload the page when the server runs again');
    };
    ws.onmessage = (e) => {
      if (typeof e.data !== 'string') return frame(e.data);
      const msg = JSON.parse(e.data);
      if (msg.id !== undefined && pending.has(msg.id)) {
        const resolve = pending.get(msg.id);
        pending.delete(msg.id);
        resolve(msg);
      }
      if (msg.type === 'status') setStatus(msg);
      if (msg.type === 'error' && msg.id === undefined) say(msg.message);
      emit(msg.type, msg);
    };
  }

  function send(msg) {
    if (ws && ws.readyState === WebSocket.OPEN) ws.send(JSON.stringify(msg));
  }

  // A message whose reply is awaited; an error reply is shown and passed on.
  function request(msg) {
    const id = nextId++;
    return new Promise((resolve) => {
      pending.set(id, (reply) => {
        if (reply.type === 'error') say(reply.message);
        resolve(reply);
      });
      send({ ...msg, id });
    });
  }

  function setStatus(s) {
    const resized = !state.status || !state.status.screen || !s.screen ||
      state.status.screen.width !== s.screen.width || state.status.screen.height !== s.screen.height ||
      state.status.screen.scale !== s.screen.scale;
    state.status = s;
    state.statusAt = performance.now();
    state.frameTime = s.time;
    if (resized && s.screen) size(s.screen);
    for (const b of document.querySelectorAll('#speeds button'))
      b.classList.toggle('on', Number(b.dataset.speed) === s.speed);
    document.getElementById('pause').textContent = s.paused ? 'Run' : 'Pause';
  }

  // The canvas holds the device's pixels; its CSS size is the screen in points, so a high-density
  // display shows every pixel sharp.
  function size(screen) {
    const w = Math.round(screen.width * screen.scale), h = Math.round(screen.height * screen.scale);
    for (const c of [screenCanvas, overlay]) {
      c.width = w; c.height = h;
      c.style.width = screen.width + 'px';
      c.style.height = screen.height + 'px';
    }
  }

  // Frames are decoded one at a time, and each decoded one is drawn. Of those that arrive during a
  // decode only the newest waits for the next: decoding a frame that is already old would only
  // delay the current one, so a busy browser shows fewer frames, never older ones.
  let waitingFrame = null;
  let decoding = false;

  function frame(buffer) {
    waitingFrame = buffer;
    if (!decoding) decodeNext();
  }

  async function decodeNext() {
    decoding = true;
    while (waitingFrame) {
      const buffer = waitingFrame;
      waitingFrame = null;
      const time = new DataView(buffer, 0, 8).getFloat64(0, true);
      let bitmap;
      try {
        bitmap = await createImageBitmap(new Blob([new Uint8Array(buffer, 8)], { type: 'image/png' }));
      } catch {
        continue;
      }
      show(bitmap, time);
      bitmap.close();
    }
    decoding = false;
  }

  function show(bitmap, time) {
    if (screenCanvas.width !== bitmap.width || screenCanvas.height !== bitmap.height) {
      screenCanvas.width = overlay.width = bitmap.width;
      screenCanvas.height = overlay.height = bitmap.height;
    }
    ctx.drawImage(bitmap, 0, 0);
    state.frameTime = time;
    const now = performance.now();
    state.statusAt = now;
    if (!stats.frames) stats.firstFrameAt = now;
    stats.frames++;
    stats.lastFrameAt = now;
    if (stats.inputSentAt) {
      stats.latencies.push(now - stats.inputSentAt);
      if (stats.latencies.length > 1000) stats.latencies.shift();
      stats.inputSentAt = 0;
    }
    emit('frame', { time });
  }

  // The clock shown runs between frames at the device's speed.
  function showClock() {
    const s = state.status;
    let t = state.frameTime;
    if (s && !s.paused) t += (performance.now() - state.statusAt) / 1000 * s.speed;
    if (s && s.paused) t = Math.max(state.frameTime, s.time);
    clockText.textContent = t.toFixed(3) + ' s';
    requestAnimationFrame(showClock);
  }
  requestAnimationFrame(showClock);

  // --- touches ---------------------------------------------------------------------------------

  // The device has one touch at a time, whose fingers all lift together, and it tells fingers
  // apart by their place in the points sent. So each finger keeps the slot it came down in until
  // the last one lifts: one that lifts early stays where it left the glass, and the last to lift
  // ends the touch with one `up` of every slot. (Closing up the list instead would move a finger
  // that stays down to the place of one that left, which no tap survives.)
  const slots = [];           // each finger's point, in the order the fingers came down
  const fingers = new Map();  // pointerId -> its slot, for the fingers still down
  let mirrored = false;       // the sequence in progress is an Alt two-finger touch

  function pointOf(e) {
    const s = state.status && state.status.screen;
    const r = screenCanvas.getBoundingClientRect();
    const w = s ? s.width : r.width, h = s ? s.height : r.height;
    // A finger dragged off the glass stays at its edge, as the screen's last row and column.
    const x = Math.min(Math.max((e.clientX - r.left) * w / r.width, 0), w - 0.01);
    const y = Math.min(Math.max((e.clientY - r.top) * h / r.height, 0), h - 0.01);
    return [Math.floor(x * 100) / 100, Math.floor(y * 100) / 100];
  }

  function mirror(p) {
    const s = state.status.screen;
    const m = (v, size) => Math.min(Math.max(Math.round((size - v) * 100) / 100, 0), size - 0.01);
    return [m(p[0], s.width), m(p[1], s.height)];
  }

  // The mirrored finger follows the first in the second slot, before any that join later.
  function points() {
    return mirrored ? [slots[0], mirror(slots[0]), ...slots.slice(1)] : [...slots];
  }

  const same = (p, q) => p[0] === q[0] && p[1] === q[1];

  function showFingers(list) {
    const s = state.status && state.status.screen;
    octx.clearRect(0, 0, overlay.width, overlay.height);
    if (!s) return;
    emit('overlay', octx);
    for (const [x, y] of list) {
      octx.beginPath();
      octx.arc(x * s.scale, y * s.scale, 14 * s.scale, 0, 2 * Math.PI);
      octx.fillStyle = 'rgba(128,128,128,0.45)';
      octx.fill();
      octx.strokeStyle = 'rgba(255,255,255,0.8)';
      octx.lineWidth = s.scale;
      octx.stroke();
    }
  }

  function touch(phase) {
    const list = points();
    stats.inputSentAt = performance.now();
    send({ type: 'touch', phase, points: list });
    emit('touch', { phase, points: list });
    if (phase === 'up') forget();
    else showFingers(list);
  }

  function forget() {
    fingers.clear();
    slots.length = 0;
    mirrored = false;
    showFingers([]);
  }

  // The browser took the pointer away (a gesture of its own, a lost capture, the window left):
  // the device's touch is cancelled, never lifted, so a tap or a button's press it was about to
  // complete does not happen, and no finger stays down for ever.
  function cancelTouch() {
    if (!fingers.size) return;
    send({ type: 'line', text: 'touch cancel' });
    emit('touch', { phase: 'cancel', points: [] });
    forget();
  }

  screenCanvas.addEventListener('pointerdown', (e) => {
    if (!state.status || !state.status.screen) return;
    if (e.shiftKey) { emit('pick', pointOf(e)); return; }
    e.preventDefault();
    const first = fingers.size === 0;
    if (first) mirrored = e.altKey;
    else if (points().length >= 5) return;  // the glass takes five fingers
    screenCanvas.setPointerCapture(e.pointerId);
    fingers.set(e.pointerId, slots.length);
    slots.push(pointOf(e));
    // A further finger joins the touch in progress rather than starting another.
    touch(first ? 'down' : 'move');
  });
  screenCanvas.addEventListener('pointermove', (e) => {
    const i = fingers.get(e.pointerId);
    if (i === undefined) return;
    const p = pointOf(e);
    if (same(slots[i], p)) return;
    slots[i] = p;
    touch('move');
  });
  screenCanvas.addEventListener('pointerup', (e) => {
    const i = fingers.get(e.pointerId);
    if (i === undefined) return;
    fingers.delete(e.pointerId);
    const p = pointOf(e);
    const moved = !same(slots[i], p);
    slots[i] = p;
    if (fingers.size === 0) touch('up');
    else if (moved) touch('move');
  });
  // After a pointerup the finger is no longer tracked, so only a capture lost while it is down
  // cancels.
  const cancelTracked = (e) => { if (fingers.has(e.pointerId)) cancelTouch(); };
  screenCanvas.addEventListener('pointercancel', cancelTracked);
  screenCanvas.addEventListener('lostpointercapture', cancelTracked);
  window.addEventListener('blur', cancelTouch);
  screenCanvas.addEventListener('contextmenu', (e) => e.preventDefault());

  // --- clock controls --------------------------------------------------------------------------

  for (const b of document.querySelectorAll('#speeds button'))
    b.addEventListener('click', () => request({ type: 'clock', speed: Number(b.dataset.speed) }));
  document.getElementById('pause').addEventListener('click', () =>
    request({ type: 'clock', paused: !(state.status && state.status.paused) }));
  document.getElementById('step').addEventListener('click', () => request({ type: 'step' }));

  connect();
  return { state, stats, on, send, request, say, showFingers, screenCanvas, overlay };
})();
window.live = live;

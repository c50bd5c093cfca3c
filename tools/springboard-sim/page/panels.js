// The panels beside the device: buttons that play scenario lines, the device and its setup,
// downloads, playback of a scenario file, the inspector and the event log.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const { request, say } = live;
  // Setup lines that the device panel's own controls stand for.
  const controlled = /^(orientation-lock|brightness|torch)\b/;

  function quote(text) { return '"' + text.replace(/[\\"]/g, (c) => '\\' + c) + '"'; }

  async function line(text) {
    const reply = await request({ type: 'line', text });
    if (reply.type !== 'error') say('');
    afterAction(reply);
    return reply;
  }

  function download(blob, name) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }

  // --- buttons ---------------------------------------------------------------------------------

  for (const b of document.querySelectorAll('button[data-line]'))
    b.addEventListener('click', () => line(b.dataset.line));

  let track = 1;
  function nowPlaying(title) {
    const app = $('np-app').value;
    if (!app) return say('no app to play from: list one in the setup lines');
    return line(`media ${app} title ${quote(title)} artwork builtin`);
  }
  $('np-set').addEventListener('click', () => nowPlaying($('np-title').value));
  $('np-next').addEventListener('click', () => {
    track++;
    $('np-title').value = `Track ${track}`;
    nowPlaying($('np-title').value);
  });

  // The home button: one press goes home, two within a third of a second show the switcher.
  const home = $('home-button');
  let pressTimer = 0;
  home.addEventListener('click', () => {
    if (pressTimer) {
      clearTimeout(pressTimer);
      pressTimer = 0;
      line('home double');
      return;
    }
    pressTimer = setTimeout(() => { pressTimer = 0; line('home'); }, 330);
  });

  // --- the device and its setup ----------------------------------------------------------------

  let shownSetup = null;
  live.on('status', (s) => {
    const key = JSON.stringify([s.device, s.ios, s.setup]);
    if (key === shownSetup) return;
    shownSetup = key;
    const profile = $('profile');
    profile.replaceChildren(...s.profiles.map((p) => new Option(p, p, false, p === s.device)));
    $('ios').value = s.ios;
    suggestVersions();
    const lines = s.setup.filter((l) => !controlled.test(l));
    $('setup').value = lines.join('\n');
    const find = (re) => s.setup.map((l) => re.exec(l)).filter(Boolean).pop();
    const lock = find(/^orientation-lock (on|off)/);
    $('orientation-lock').checked = !!lock && lock[1] === 'on';
    const level = find(/^brightness (\S+)/);
    if (level) $('brightness').value = level[1];
    const torch = find(/^torch (\S+)/);
    $('torch').value = torch ? torch[1] : 'off';
    const apps = (find(/^apps (.*)/) || [null, ''])[1].split(/\s+/).filter(Boolean);
    const playing = find(/^playing (\S+)/);
    $('np-app').replaceChildren(...apps.map((a) => new Option(a.replace(/^com\.apple\./, ''), a, false,
      playing ? a === playing[1] : a === 'com.apple.Music')));
  });

  // Any version can be typed; those the chosen profile ran are suggested.
  function suggestVersions() {
    const s = live.state.status;
    const ran = (s && s.versions && s.versions[$('profile').value]) || [];
    $('ios-versions').replaceChildren(...ran.map((v) => new Option(v, v)));
  }
  $('profile').addEventListener('change', suggestVersions);

  function setupLines() {
    const lines = $('setup').value.split('\n').map((l) => l.trim()).filter((l) => l && !controlled.test(l));
    lines.push(`orientation-lock ${$('orientation-lock').checked ? 'on' : 'off'}`);
    lines.push(`brightness ${$('brightness').value}`);
    lines.push(`torch ${$('torch').value}`);
    return lines;
  }

  async function reboot(message) {
    const reply = await request({ type: 'boot', ...message });
    if (reply.type !== 'error') say('');
    afterAction(reply);
    return reply;
  }
  const rebootHere = () => reboot({ device: $('profile').value, ios: $('ios').value.trim(), setup: setupLines() });
  $('reboot').addEventListener('click', rebootHere);
  for (const id of ['orientation-lock', 'brightness', 'torch']) $(id).addEventListener('change', rebootHere);

  // --- downloads -------------------------------------------------------------------------------

  $('download-scn').addEventListener('click', async () => {
    const reply = await request({ type: 'transcript' });
    if (reply.type === 'transcript') download(new Blob([reply.text], { type: 'text/plain' }), 'session.scn');
  });
  $('download-png').addEventListener('click', () =>
    live.screenCanvas.toBlob((blob) => download(blob, 'screen.png'), 'image/png'));

  // A GIF of the frames drawn while recording, each shown for the virtual time until the next.
  // Frames are reduced to the GIF's palette as they come, at most one per 1/50 virtual second (the
  // finest delay a GIF plays), and the recording stops, saying so, when it holds 128 MiB.
  const gifBudget = 128 << 20;
  let gif = null;
  live.on('frame', ({ time }) => {
    if (!gif || gif.end !== null) return;
    const last = gif.frames[gif.frames.length - 1];
    if (last && time < last.time) {
      gif.end = last.time + 0.5;
      return say('the device rebooted, which ends the GIF: stop the recording to download it');
    }
    const frame = gifFrame(live.screenCanvas, live.state.status.screen.scale, time);
    // Frames closer than a GIF can show take one slot, which ends with the newest picture.
    if (last && time - last.time < 0.02) {
      last.indices = frame.indices;
      return;
    }
    if (gif.bytes + frame.indices.length > gifBudget) {
      gif.end = time;
      return say('the GIF is as long as it gets: stop the recording to download it');
    }
    gif.frames.push(frame);
    gif.bytes += frame.indices.length;
  });
  $('gif-toggle').addEventListener('click', () => {
    const button = $('gif-toggle');
    if (!gif) {
      gif = { frames: [], bytes: 0, end: null };
      button.textContent = 'Stop and download GIF';
      button.classList.add('on');
      return;
    }
    const { frames, end } = gif;
    gif = null;
    button.textContent = 'Record GIF';
    button.classList.remove('on');
    if (!frames.length) return say('no frame changed while recording');
    say('');
    download(new Blob([encodeGif(frames, end !== null ? end : live.state.frameTime)], { type: 'image/gif' }), 'session.gif');
  });

  // --- playback --------------------------------------------------------------------------------

  const playback = { lines: [], next: 0, booted: false, running: false };
  const waited = new Map();
  live.on('waited', (m) => { const r = waited.get(m.line); if (r) { waited.delete(m.line); r(!m.dropped); } });

  $('scn-file').addEventListener('change', async () => {
    const file = $('scn-file').files[0];
    if (!file) return;
    if (file.size > 1 << 20) return say('a scenario is at most 1 MiB');
    loadScenario(await file.text());
  });

  function loadScenario(text) {
    playback.lines = text.replace(/^\uFEFF/, '').split(/\r?\n/);
    playback.next = 0;
    playback.booted = false;
    const list = $('play-lines');
    list.replaceChildren(...playback.lines.map((l) => {
      const li = document.createElement('li');
      li.textContent = l || ' ';
      return li;
    }));
  }

  const isComment = (l) => /^\s*(#|$)/.test(l);
  const setupWord = /^\s*(device|missing-class|apps|name|front|playing|orientation-lock|brightness|torch|file)\b/;

  function mark(i, cls, attr, value) {
    const li = $('play-lines').children[i];
    if (!li) return;
    li.classList.remove('pass', 'fail', 'error', 'current');
    if (cls) li.classList.add(cls);
    if (attr) li.setAttribute(attr, value);
    li.scrollIntoView({ block: 'nearest' });
  }

  // The setup lines at the top become one boot, as `run` does: the same default device when they
  // name none, and the clock held between the lines that follow, so they run at `run`'s instants.
  async function bootScenario() {
    const setup = [];
    let i = 0;
    for (; i < playback.lines.length; i++) {
      const l = playback.lines[i];
      if (isComment(l)) continue;
      if (!setupWord.test(l)) break;
      setup.push(l.trim());
    }
    const reply = await reboot({ setup, playback: true });
    for (let j = 0; j < i; j++) if (!isComment(playback.lines[j])) mark(j, reply.type === 'error' ? 'error' : 'pass',
      'data-error', reply.message || '');
    playback.next = i;
    playback.booted = true;
    return reply.type !== 'error';
  }

  // The playback ends with the file or at a line that cannot run; the clock runs freely again.
  function endPlayback() { request({ type: 'clock', playback: false }); }

  async function stepLine() {
    if (!playback.booted && !(await bootScenario())) return false;
    while (playback.next < playback.lines.length && isComment(playback.lines[playback.next])) playback.next++;
    if (playback.next >= playback.lines.length) {
      endPlayback();
      return false;
    }
    const i = playback.next++;
    mark(i, 'current');
    const reply = await request({ type: 'line', text: playback.lines[i], line: i + 1 });
    if (reply.type === 'error') {
      mark(i, 'error', 'data-error', reply.message);
      endPlayback();
      return false;
    }
    if (reply.waiting && !(await new Promise((resolve) => waited.set(i + 1, resolve)))) {
      mark(i, 'error', 'data-error', 'the wait was cut short: the device was touched, rebooted or stopped');
      return false;
    }
    if (reply.expect) mark(i, reply.expect.passed ? 'pass' : 'fail', 'data-found', 'found ' + reply.expect.found);
    else mark(i, null);
    afterAction(reply);
    return true;
  }

  $('play-step').addEventListener('click', () => { if (!playback.running) stepLine(); });
  $('play').addEventListener('click', async () => {
    if (playback.running) return;
    playback.running = true;
    $('play').classList.add('on');
    $('play-step').disabled = true;
    try { while (await stepLine()); } finally {
      playback.running = false;
      $('play').classList.remove('on');
      $('play-step').disabled = false;
    }
  });

  // --- inspector -------------------------------------------------------------------------------

  let dump = null;
  let selected = null;
  const inspector = document.querySelector('#inspector').closest('details');

  // A view's frame on the screen: its frame and translation, in its superview's coordinates,
  // less the scroll offsets it sits in.
  function screenRect(id) {
    const v = dump.views[id];
    let [x, y, w, h] = v.frame;
    x += v.transform[4]; y += v.transform[5];
    for (let p = v.superview; p; p = dump.views[p].superview) {
      const s = dump.views[p];
      x += s.frame[0] + s.transform[4] - (s.contentOffset ? s.contentOffset[0] : 0);
      y += s.frame[1] + s.transform[5] - (s.contentOffset ? s.contentOffset[1] : 0);
    }
    return [x, y, w, h];
  }

  function select(id) {
    selected = id;
    for (const s of document.querySelectorAll('#tree span')) s.classList.toggle('selected', s.dataset.id === id);
    $('record').textContent = id && dump.views[id] ? id + ' ' + JSON.stringify(dump.views[id], null, 1) : '';
    live.showFingers([]);
  }

  live.on('overlay', (octx) => {
    if (!selected || !dump || !dump.views[selected]) return;
    const scale = live.state.status.screen.scale;
    const [x, y, w, h] = screenRect(selected);
    octx.strokeStyle = '#ffd60a';
    octx.lineWidth = 2 * scale;
    octx.strokeRect(x * scale, y * scale, w * scale, h * scale);
  });

  function tree(id) {
    const v = dump.views[id];
    const li = document.createElement('li');
    const span = document.createElement('span');
    span.dataset.id = id;
    span.textContent = `${id} ${v.class}` + (v.text ? ` “${v.text}”` : '') + (v.hidden ? ' (hidden)' : '');
    span.addEventListener('click', () => select(id));
    li.appendChild(span);
    if (v.subviews.length) {
      const ul = document.createElement('ul');
      for (const s of v.subviews) if (dump.views[s]) ul.appendChild(tree(s));
      li.appendChild(ul);
    }
    return li;
  }

  let refreshing = false;
  async function refresh() {
    refreshing = true;
    const reply = await request({ type: 'dump' }).finally(() => { refreshing = false; });
    if (reply.type !== 'dump') return;
    dump = reply.dump;
    $('tree').replaceChildren(...dump.windows.map(tree));
    $('controller').textContent = JSON.stringify(dump.controller, null, 1);
    $('alerts').textContent = JSON.stringify(dump.alerts, null, 1);
    select(selected && dump.views[selected] ? selected : null);
  }

  // A played `dump` is read in the inspector.
  function afterAction(reply) {
    if (reply && reply.dumped) inspector.open = true;
    if (inspector.open) refresh();
  }
  $('refresh-dump').addEventListener('click', refresh);
  inspector.addEventListener('toggle', () => afterAction());
  // What touches and the running clock change shows too, a few times a second at most.
  let refreshedAt = 0;
  live.on('frame', () => {
    const now = performance.now();
    if (!inspector.open || refreshing || now - refreshedAt < 250) return;
    refreshedAt = now;
    refresh();
  });

  // Shift-click: the frontmost view under the point, as a hit test would find it.
  live.on('pick', async ([x, y]) => {
    inspector.open = true;
    await refresh();
    let found = null;
    const visit = (id) => {
      const v = dump.views[id];
      if (v.hidden) return;
      const [rx, ry, rw, rh] = screenRect(id);
      if (x < rx || y < ry || x > rx + rw || y > ry + rh) return;
      found = id;
      for (const s of v.subviews) if (dump.views[s]) visit(s);
    };
    for (const w of dump.windows) visit(w);
    select(found);
    if (!found) say('no window view there: SpringBoard draws what lies under the windows');
  });

  // --- the event log ---------------------------------------------------------------------------

  const log = $('log');
  const logLines = [];
  function addToLog(lines) {
    logLines.push(...lines);
    if (logLines.length > 500) logLines.splice(0, logLines.length - 500);
    log.textContent = logLines.join('\n');
    log.scrollTop = log.scrollHeight;
  }
  live.on('log', (m) => addToLog(m.lines));
  live.on('warning', (m) => {
    say('warning: ' + m.message);
    addToLog(['warning: ' + m.message]);
  });

  window.playback = { loadScenario, stepLine };
})();

// The panels beside the device: buttons that play scenario lines, the device and its setup,
// downloads, playback of a scenario file, the inspector and the event log.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const { request, say } = live;
  const versions = ['5.0', '5.0.1', '5.1', '5.1.1', '6.0', '6.0.1', '6.1', '6.1.2', '6.1.3'];
  // Setup lines that the device panel's own controls stand for.
  const controlled = /^(orientation-lock|brightness|torch)\b/;

  function quote(text) { return '"' + text.replace(/[\\"]/g, (c) => '\\' + c) + '"'; }

  async function line(text) {
    const reply = await request({ type: 'line', text });
    if (reply.type !== 'error') say('');
    afterAction();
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
  live.on('status', (s) => home.classList.toggle('hidden', !s.home));

  // --- the device and its setup ----------------------------------------------------------------

  let shownSetup = null;
  live.on('status', (s) => {
    const key = JSON.stringify([s.device, s.ios, s.setup]);
    if (key === shownSetup) return;
    shownSetup = key;
    const profile = $('profile');
    profile.replaceChildren(...s.profiles.map((p) => new Option(p, p, false, p === s.device)));
    const ios = $('ios');
    const list = versions.includes(s.ios) ? versions : [...versions, s.ios];
    ios.replaceChildren(...list.map((v) => new Option(v, v, false, v === s.ios)));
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

  function setupLines() {
    const lines = $('setup').value.split('\n').map((l) => l.trim()).filter((l) => l && !controlled.test(l));
    lines.push(`orientation-lock ${$('orientation-lock').checked ? 'on' : 'off'}`);
    lines.push(`brightness ${$('brightness').value}`);
    lines.push(`torch ${$('torch').value}`);
    return lines;
  }

  async function reboot(device, ios, setup) {
    const reply = await request({ type: 'boot', device, ios, setup });
    if (reply.type !== 'error') say('');
    afterAction();
    return reply;
  }
  const rebootHere = () => reboot($('profile').value, $('ios').value, setupLines());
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
  let gifFrames = null;
  live.on('frame', ({ time }) => {
    if (!gifFrames || gifFrames.length >= 600) return;
    const c = live.screenCanvas;
    gifFrames.push({ time, pixels: c.getContext('2d').getImageData(0, 0, c.width, c.height) });
  });
  $('gif-toggle').addEventListener('click', () => {
    const button = $('gif-toggle');
    if (!gifFrames) {
      gifFrames = [];
      button.textContent = 'Stop and download GIF';
      button.classList.add('on');
      return;
    }
    const frames = gifFrames;
    gifFrames = null;
    button.textContent = 'Record GIF';
    button.classList.remove('on');
    if (!frames.length) return say('no frame changed while recording');
    download(new Blob([encodeGif(frames, live.state.frameTime)], { type: 'image/gif' }), 'session.gif');
  });

  // --- playback --------------------------------------------------------------------------------

  const playback = { lines: [], next: 0, booted: false, running: false };
  const waited = new Map();
  live.on('waited', (m) => { const r = waited.get(m.line); if (r) { waited.delete(m.line); r(); } });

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

  // The setup lines at the top become one boot, as `run` does.
  async function bootScenario() {
    let device = live.state.status.device, ios = live.state.status.ios;
    const setup = [];
    let i = 0;
    for (; i < playback.lines.length; i++) {
      const l = playback.lines[i];
      if (isComment(l)) continue;
      if (!setupWord.test(l)) break;
      const d = /^\s*device\s+("([^"]*)"|\S+)(\s+ios\s+("([^"]*)"|\S+))?/.exec(l);
      if (d) {
        device = d[2] !== undefined ? d[2] : d[1];
        if (d[3]) ios = d[5] !== undefined ? d[5] : d[4];
      } else {
        setup.push(l.trim());
      }
    }
    const reply = await reboot(device, ios, setup);
    for (let j = 0; j < i; j++) if (!isComment(playback.lines[j])) mark(j, reply.type === 'error' ? 'error' : 'pass',
      'data-error', reply.message || '');
    playback.next = i;
    playback.booted = true;
    return reply.type !== 'error';
  }

  async function stepLine() {
    if (!playback.booted && !(await bootScenario())) return false;
    while (playback.next < playback.lines.length && isComment(playback.lines[playback.next])) playback.next++;
    if (playback.next >= playback.lines.length) return false;
    const i = playback.next++;
    mark(i, 'current');
    const reply = await request({ type: 'line', text: playback.lines[i], line: i + 1 });
    if (reply.type === 'error') {
      mark(i, 'error', 'data-error', reply.message);
      return false;
    }
    if (reply.waiting) await new Promise((resolve) => waited.set(i + 1, resolve));
    if (reply.expect) mark(i, reply.expect.passed ? 'pass' : 'fail', 'data-found', 'found ' + reply.expect.found);
    else mark(i, null);
    afterAction();
    return true;
  }

  $('play-step').addEventListener('click', stepLine);
  $('play').addEventListener('click', async () => {
    if (playback.running) return;
    playback.running = true;
    $('play').classList.add('on');
    try { while (await stepLine()); } finally {
      playback.running = false;
      $('play').classList.remove('on');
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

  async function refresh() {
    const reply = await request({ type: 'dump' });
    if (reply.type !== 'dump') return;
    dump = reply.dump;
    $('tree').replaceChildren(...dump.windows.map(tree));
    $('controller').textContent = JSON.stringify(dump.controller, null, 1);
    $('alerts').textContent = JSON.stringify(dump.alerts, null, 1);
    select(selected && dump.views[selected] ? selected : null);
  }

  function afterAction() { if (inspector.open) refresh(); }
  $('refresh-dump').addEventListener('click', refresh);
  inspector.addEventListener('toggle', afterAction);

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
  live.on('log', (m) => {
    logLines.push(...m.lines);
    if (logLines.length > 500) logLines.splice(0, logLines.length - 500);
    log.textContent = logLines.join('\n');
    log.scrollTop = log.scrollHeight;
  });

  window.playback = { loadScenario, stepLine };
})();

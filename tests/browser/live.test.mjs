// The live page in a real browser: the page is driven with the mouse and its buttons, and what it
// did is checked against the device's state dump and against the command line's own output.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import path from 'node:path';
import { startServer, startBrowser, openPage, tempDir, tool } from './harness.mjs';

let server, browser;
before(async () => {
  server = await startServer();
  browser = await startBrowser();
});
after(async () => {
  await browser?.close();
  if (server) {
    const { code } = await server.stop();
    assert.equal(code, 0, 'serve stops cleanly on SIGINT: ' + server.output());
  }
});

// --- helpers that read the device through the page's own connection ----------------------------

const dumpOf = (page) => page.evaluate(async () => (await live.request({ type: 'dump' })).dump);
const line = (page, text) => page.evaluate((t) => live.request({ type: 'line', text: t }), text);

// A view's centre on the screen, in points, from the dump (frames, translations, scroll offsets).
function centre(dump, id) {
  const v = dump.views[id];
  let x = v.frame[0] + v.transform[4], y = v.frame[1] + v.transform[5];
  for (let p = v.superview; p; p = dump.views[p].superview) {
    const s = dump.views[p];
    x += s.frame[0] + s.transform[4] - (s.contentOffset ? s.contentOffset[0] : 0);
    y += s.frame[1] + s.transform[5] - (s.contentOffset ? s.contentOffset[1] : 0);
  }
  return [x + v.frame[2] / 2, y + v.frame[3] / 2];
}

// Where a point of the device's screen is in the page.
async function pagePoint(page, [x, y]) {
  const box = await page.locator('#screen').boundingBox();
  const s = await page.evaluate(() => live.state.status.screen);
  return [box.x + x * box.width / s.width, box.y + y * box.height / s.height];
}

async function until(page, what, predicate, ms = 10000) {
  const end = Date.now() + ms;
  let dump;
  while (Date.now() < end) {
    dump = await dumpOf(page);
    if (predicate(dump)) return dump;
    await page.waitForTimeout(50);
  }
  assert.fail(`${what} (last dump: ${JSON.stringify({ controller: dump.controller, springboard: dump.springboard })})`);
}

// A fresh device for each case, so none depends on another's leftovers.
async function freshPage(setup) {
  const page = await openPage(browser.context, server.url);
  const reply = await page.evaluate((s) => live.request({ type: 'boot', device: 'iPhone 5', ios: '6.0', setup: s }), setup);
  assert.equal(reply.type, 'status', JSON.stringify(reply));
  await page.evaluate(() => live.request({ type: 'clock', speed: 1, paused: false }));
  return page;
}

const apps = 'apps com.apple.mobilesafari com.apple.MobileSMS com.apple.mobilemail com.apple.Music com.apple.Maps';

// ---------------------------------------------------------------------------------------------------

test('the Activator button opens the panel, and a click on a column icon launches its app', async () => {
  const page = await freshPage([apps, 'front com.apple.mobilesafari']);
  await page.click('#btn-activate');
  const open = await until(page, 'the panel opens and settles', (d) => d.controller.open && !d.controller.animating &&
    d.controller._icons.length > 0);
  const icon = open.controller._icons[1];
  const app = open.views[icon].icon;
  assert.ok(app, 'a column icon names its app');
  const [x, y] = await pagePoint(page, centre(open, icon));
  await page.mouse.click(x, y);
  await until(page, `${app} comes to the front`, (d) => d.springboard.front === app);
  await page.close();
});

test('holding the date view closes the apps', async () => {
  const page = await freshPage([apps, 'front none']);
  await page.click('#btn-activate');
  const open = await until(page, 'the panel settles', (d) => d.controller.open && !d.controller.animating);
  assert.ok(open.springboard.running.length > 0);
  const [x, y] = await pagePoint(page, centre(open, open.controller._dateView));
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.waitForTimeout(1200);  // a press lasts as long as the button is down
  await page.mouse.up();
  await until(page, 'every app is closed', (d) => d.springboard.running.length === 0);
  await page.close();
});

test('an Alt-click is a two-finger tap, mirrored, and it dismisses the panel', async () => {
  const page = await freshPage([apps, 'front none']);
  await page.click('#btn-activate');
  await until(page, 'the panel settles', (d) => d.controller.open && !d.controller.animating);
  const touches = [];
  await page.exposeFunction('noteTouch', (t) => touches.push(t));
  await page.evaluate(() => live.on('touch', (t) => window.noteTouch(t)));
  const [x, y] = await pagePoint(page, [160, 420]);
  await page.keyboard.down('Alt');
  await page.mouse.click(x, y);
  await page.keyboard.up('Alt');
  await until(page, 'the panel is dismissed', (d) => !d.controller.open);
  const down = touches.find((t) => t.phase === 'down');
  assert.deepEqual(down.points.map((p) => p.map(Math.round)), [[160, 420], [160, 148]],
    'the second finger mirrors the first about the centre of the 320×568 screen');
  await page.close();
});

test('a recorded session downloads, and `run` replays it to the same state dump', async () => {
  const page = await freshPage([apps, 'front com.apple.mobilesafari']);
  await page.click('#btn-activate');
  await page.waitForTimeout(700);  // mid-animation, in real time: the transcript keeps the waits
  const open = await until(page, 'the panel settles', (d) => d.controller.open && !d.controller.animating);
  // A drag on the column, then a tap on an icon, with the mouse.
  const [cx, cy] = await pagePoint(page, centre(open, open.controller._iconScrollView));
  await page.mouse.move(cx, cy);
  await page.mouse.down();
  for (let i = 1; i <= 5; i++) await page.mouse.move(cx, cy - i * 12);
  await page.mouse.up();
  await page.click('#btn-lock');
  await page.waitForTimeout(300);
  await page.click('#speeds button[data-speed="0.5"]');
  await page.waitForTimeout(300);
  await page.click('#pause');
  await page.waitForFunction(() => live.state.status.paused);

  const download = page.waitForEvent('download');
  await page.click('#download-scn');
  const dir = tempDir();
  const file = path.join(dir, 'session.scn');
  await (await download).saveAs(file);
  const text = readFileSync(file, 'utf8');
  assert.match(text, /^device "iPhone 5" ios "6.0"$/m);
  assert.match(text, /^touch down [\d.]+,[\d.]+$/m);
  assert.match(text, /^touch move /m);
  assert.match(text, /^lock$/m);

  const live = await dumpOf(page);
  writeFileSync(file, text + 'dump\n');
  const replayed = JSON.parse(execFileSync(tool, ['run', file, '--quiet', '--out', dir], { encoding: 'utf8' }));
  assert.deepEqual(replayed, live);
  await page.close();
});

test('bad messages get errors and the device keeps running', async () => {
  const page = await freshPage([apps]);
  const replies = await page.evaluate(async () => {
    const ws = new WebSocket(`ws://${location.host}/ws`);
    const texts = [];
    ws.onmessage = (e) => { if (typeof e.data === 'string') texts.push(JSON.parse(e.data)); };
    await new Promise((r) => { ws.onopen = r; });
    const bad = [
      'not json',
      '[1,2,3]',
      '{"type":"explode"}',
      '{"id":1}',
      '{"type":"touch","phase":"down","points":[[1e9,5]]}',
      '{"type":"touch","phase":"down","points":[["a",5]]}',
      '{"type":"touch","phase":"sideways","points":[[5,5]]}',
      '{"type":"touch","phase":"down","points":[[1,1],[2,2],[3,3],[4,4],[5,5],[6,6]]}',
      '{"type":"clock","speed":3}',
      '{"type":"clock","paused":"yes"}',
      '{"type":"line","text":"screenshot /etc/x.png"}',
      '{"type":"line","text":"dump /tmp/x.json"}',
      '{"type":"line","text":"apps com.apple.Maps"}',
      '{"type":"line","text":"fly away"}',
      '{"type":"line","text":"touch move 3,4"}',
      '{"type":"boot","device":"Toaster","ios":"6.0","setup":[]}',
      '{"type":"boot","device":"iPhone 5","ios":"6.0","setup":["file /etc/passwd /etc/passwd"]}',
      '{"type":"line","text":"' + 'x'.repeat(70000) + '"}',
    ];
    for (const m of bad) ws.send(m);
    ws.send('{"type":"status","id":99}');
    const end = Date.now() + 10000;
    while (Date.now() < end && !texts.some((t) => t.id === 99)) await new Promise((r) => setTimeout(r, 20));
    // A message too large to read at all closes that connection, and only that one.
    const closed = new Promise((r) => { ws.onclose = () => r(true); });
    ws.send('x'.repeat(2 * 1024 * 1024));
    return { texts, closed: await Promise.race([closed, new Promise((r) => setTimeout(() => r(false), 5000))]) };
  });
  const errors = replies.texts.filter((t) => t.type === 'error');
  assert.equal(errors.length, 18, JSON.stringify(errors.map((e) => e.message)));
  for (const e of errors) assert.ok(e.message.length > 0);
  assert.ok(replies.texts.some((t) => t.id === 99 && t.type === 'status'), 'the same connection still answers');
  assert.ok(replies.closed, 'a message over a MiB closes its connection');

  // The page's own connection and the device are untouched.
  const status = await page.evaluate(() => live.request({ type: 'status' }));
  assert.equal(status.type, 'status');
  assert.equal(status.device, 'iPhone 5');
  assert.equal((await line(page, 'activate')).type, 'done');
  await until(page, 'the device still answers', (d) => d.controller.open);
  await page.close();
});

test('requests and WebSockets from other origins are refused', async () => {
  const { port } = new URL(server.url);
  const get = (headers) => new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: headers.Upgrade ? '/ws' : '/', headers }, (res) => {
      res.resume();
      resolve(res.statusCode);
    });
    req.on('upgrade', (res, socket) => { socket.destroy(); resolve(101); });
    req.on('error', reject);
    req.end();
  });
  const upgrade = { Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Version': '13',
    'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==' };
  const cases = [
    [{ Host: `127.0.0.1:${port}` }, 200],
    [{ Host: `localhost:${port}` }, 200],
    [{ Host: `rebound.example:${port}` }, 403],
    [{ Host: `127.0.0.1:${Number(port) + 1}` }, 403],
    [{ Host: `127.0.0.1:${port}`, Origin: 'http://evil.example' }, 403],
    [{ ...upgrade, Host: `127.0.0.1:${port}`, Origin: `http://127.0.0.1:${port}` }, 101],
    [{ ...upgrade, Host: `127.0.0.1:${port}`, Origin: 'http://evil.example' }, 403],
    [{ ...upgrade, Host: `127.0.0.1:${port}` }, 403],
    [{ ...upgrade, Host: `rebound.example:${port}`, Origin: `http://rebound.example:${port}` }, 403],
  ];
  for (const [headers, expected] of cases)
    assert.equal(await get(headers), expected, JSON.stringify(headers));

  // A page of another origin in the same browser cannot reach the device.
  const page = await browser.context.newPage();
  await page.goto('about:blank');
  const outcome = await page.evaluate((p) => new Promise((resolve) => {
    const ws = new WebSocket(`ws://127.0.0.1:${p}/ws`);
    ws.onopen = () => resolve('open');
    ws.onerror = () => resolve('refused');
  }), port);
  assert.equal(outcome, 'refused');
  await page.close();

  // Only the page's own files are served.
  for (const p of ['/../../etc/passwd', '/%2e%2e/etc/passwd', '/page.js/..', '/index.html/x'])
    assert.equal(await new Promise((resolve) => http.get({ host: '127.0.0.1', port, path: p },
      (res) => { res.resume(); resolve(res.statusCode); })), 404, p);
});

// A raw connection to a server: what it was sent, and whether the server closed it.
function rawConnection(port) {
  const socket = net.connect(port, '127.0.0.1');
  const c = { socket, text: '', closed: false };
  socket.on('data', (d) => { c.text += d; });
  socket.on('close', () => { c.closed = true; });
  socket.on('error', () => {});
  c.answers = () => [...c.text.matchAll(/^HTTP\/1\.1 (\d{3}) /gm)].map((m) => Number(m[1]));
  return c;
}

async function waitFor(what, predicate, ms = 20000) {
  const end = Date.now() + ms;
  while (!predicate()) {
    if (Date.now() > end) assert.fail(what);
    await new Promise((r) => setTimeout(r, 20));
  }
}

const head = (port, close = false) =>
  `HEAD / HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n${close ? 'Connection: close\r\n' : ''}\r\n`;

test('requests sent together on one connection each get their answer', async () => {
  const port = Number(new URL(server.url).port);
  const c = rawConnection(port);
  c.socket.write(head(port) + `GET /page.css HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nConnection: close\r\n\r\n`);
  await waitFor('the connection closes after its last answer: ' + c.text, () => c.closed);
  assert.deepEqual(c.answers(), [200, 200], c.text);
  assert.match(c.text, /text\/css/);
});

test('idle connections cannot use up the server: those over its limit are closed at once', async () => {
  const roomy = await startServer();
  try {
    const port = Number(new URL(roomy.url).port);
    const idle = Array.from({ length: 70 }, () => rawConnection(port));
    await waitFor('six connections closed', () => idle.filter((c) => c.closed).length === 6);
    const kept = idle.filter((c) => !c.closed);
    for (const c of kept) c.socket.write(head(port));
    await waitFor('the kept connections answer', () => kept.every((c) => c.answers().length === 1));
    for (const c of idle) c.socket.destroy();
  } finally {
    assert.equal((await roomy.stop()).code, 0, roomy.output());
  }
});

// The sanitizers' own checks need a descriptor now and then, so they fail where the server is out
// of them.
test('out of descriptors, the server takes no connection, and takes them again once some are free',
  { skip: process.env.SPRINGBOARD_SIM_SANITIZED === '1' && 'not under the sanitizers' }, async () => {
  const tight = await startServer([], { descriptors: 40 });
  try {
    const port = Number(new URL(tight.url).port);
    const open = () => readdirSync(`/proc/${tight.child.pid}/fd`).length;
    const idle = Array.from({ length: 40 }, () => rawConnection(port));
    await waitFor('the server runs out of descriptors', () => open() >= 40);
    const late = rawConnection(port);
    late.socket.write(head(port, true));
    for (const c of idle) c.socket.destroy();
    await waitFor('the late connection is answered: ' + tight.output(), () => late.closed);
    assert.deepEqual(late.answers(), [200]);
  } finally {
    assert.equal((await tight.stop()).code, 0, tight.output());
  }
});

test("the page's canvas is the tool's own screenshot at the same virtual time", async () => {
  const page = await freshPage([apps, 'front com.apple.mobilesafari', 'playing com.apple.Music title "Canvas" artwork builtin']);
  await page.click('#btn-activate');
  await page.waitForTimeout(250);  // mid-animation
  await page.click('#pause');
  await page.waitForFunction(() => live.state.status.paused);
  await page.waitForTimeout(300);  // the frame of the paused instant arrives
  const { text, dump } = await page.evaluate(() => live.request({ type: 'transcript' }));
  const dir = tempDir();
  writeFileSync(path.join(dir, 's.scn'), text + 'screenshot shot.png\n');
  execFileSync(tool, ['run', path.join(dir, 's.scn'), '--quiet', '--out', dir]);
  const png = readFileSync(path.join(dir, 'shot.png')).toString('base64');
  const result = await page.evaluate(async (b64) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const c = document.createElement('canvas');
    c.width = bitmap.width; c.height = bitmap.height;
    const x = c.getContext('2d');
    x.drawImage(bitmap, 0, 0);
    const want = x.getImageData(0, 0, c.width, c.height).data;
    const s = live.screenCanvas;
    const got = s.getContext('2d').getImageData(0, 0, s.width, s.height).data;
    let differing = 0;
    if (got.length === want.length) for (let i = 0; i < got.length; i++) if (got[i] !== want[i]) differing++;
    return { size: [s.width, s.height, c.width, c.height], differing, frameTime: live.state.frameTime };
  }, png);
  assert.deepEqual(result.size, [640, 1136, 640, 1136], 'the canvas holds the device pixels');
  assert.equal(result.differing, 0);
  assert.ok(Math.abs(result.frameTime - dump.time) < 1e-6 || result.frameTime <= dump.time);
  await page.close();
});

test('the home button: a press goes home, a double press is recorded as one', async () => {
  const page = await freshPage([apps, 'front com.apple.mobilesafari']);
  await page.waitForSelector('#home-button', { state: 'visible' });
  await page.click('#home-button');
  await until(page, 'the front app resigns', (d) => d.springboard.front === null);
  await page.dblclick('#home-button');
  await page.waitForTimeout(600);
  const { text } = await page.evaluate(() => live.request({ type: 'transcript' }));
  assert.deepEqual(text.split('\n').filter((l) => l.startsWith('home')), ['home', 'home double']);
  await page.close();
});

test('a scenario played in the page marks each expectation as `run` finds it', async () => {
  const page = await openPage(browser.context, server.url);
  // Real time between the lines and in the page's round trips must not reach the device: the
  // expectations hold only at `run`'s exact instants, and one is meant to fail.
  const scenario = [
    'apps com.apple.mobilesafari com.apple.MobileSMS com.apple.Maps',
    'front com.apple.mobilesafari',
    'activate',
    'wait 0.2',
    'expect time == 0.2',
    'expect controller.animating == true',
    'wait 1.3',
    'expect controller.open == true',
    'expect device.profile == "iPad 2"',
  ].join('\n') + '\n';
  const dir = tempDir();
  const file = path.join(dir, 'played.scn');
  writeFileSync(file, scenario);
  await page.evaluate(() => { document.querySelector('#play').closest('details').open = true; });
  await page.setInputFiles('#scn-file', file);
  await page.click('#play');
  await page.waitForFunction(() => !document.querySelector('#play').classList.contains('on'), null, { timeout: 15000 });
  const marks = await page.$$eval('#play-lines li', (items) => items.map((li) => li.className.trim()));
  assert.deepEqual(marks.slice(4, 9), ['pass', 'pass', '', 'pass', 'fail'], JSON.stringify(marks));
  const found = await page.$eval('#play-lines li:nth-child(9)', (li) => li.getAttribute('data-found'));
  assert.equal(found, 'found "iPhone 5"', 'a file without a device line plays on the default device, as `run` does');
  const status = await page.evaluate(() => live.request({ type: 'status' }));
  assert.equal(status.playback, false, 'the clock runs freely again after the last line');
  await page.close();
});

test('a recorded GIF downloads and shows the screen at one pixel per point', async () => {
  const page = await freshPage([apps, 'front none']);
  await page.click('#gif-toggle');
  await page.click('#btn-activate');
  await page.waitForTimeout(1200);
  const download = page.waitForEvent('download');
  await page.click('#gif-toggle');
  const file = path.join(tempDir(), 'session.gif');
  await (await download).saveAs(file);
  const bytes = readFileSync(file);
  assert.equal(bytes.subarray(0, 6).toString('latin1'), 'GIF89a');
  assert.deepEqual([bytes.readUInt16LE(6), bytes.readUInt16LE(8)], [320, 568]);
  assert.equal(bytes[bytes.length - 1], 0x3b, 'the GIF is complete');
  const size = await page.evaluate(async (b64) => {
    const data = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([data], { type: 'image/gif' }));
    return [bitmap.width, bitmap.height];
  }, bytes.toString('base64'));
  assert.deepEqual(size, [320, 568], 'chromium decodes it');
  await page.close();
});

// --- a touch screen --------------------------------------------------------------------------------

// Two fingers on the open panel's background, below the sliders and clear of both scroll views,
// far enough apart that putting one in the other's place is a movement no tap survives.
const background = [[40, 550], [120, 550]];

// Touches as a touch screen reports them, through the browser's own input (a pointer each), and
// what the page sends and which pointers lift, in order.
async function touchScreen(page) {
  const cdp = await page.context().newCDPSession(page);
  const at = await Promise.all(background.map((p) => pagePoint(page, p)));
  const points = (fingers, dy = 0) => fingers.map((i) => ({ x: at[i][0], y: at[i][1] + dy, id: i + 1 }));
  const seen = { touches: [], lifted: [] };
  await page.exposeFunction('noteTouch', (t) => seen.touches.push(t));
  await page.exposeFunction('noteLift', (x) => seen.lifted.push(at.findIndex((p) => Math.abs(p[0] - x) < 1)));
  await page.evaluate(() => {
    live.on('touch', (t) => window.noteTouch(t));
    live.screenCanvas.addEventListener('pointerup', (e) => window.noteLift(e.clientX));
    window.pointerIds = [];
    live.screenCanvas.addEventListener('pointerdown', (e) => window.pointerIds.push(e.pointerId));
  });
  return {
    seen,
    start: (fingers) => cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points(fingers) }),
    move: (fingers, dy) =>
      cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: points(fingers, dy) }),
    // Chromium lifts the points named, or every one still down when none is.
    end: (fingers) => cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: points(fingers) }),
    cancel: () => cdp.send('Input.dispatchTouchEvent', { type: 'touchCancel', touchPoints: [] }),
  };
}

// The panel open and settled, its clock paused so that a tap's fingers are quick on the virtual
// clock however slow the machine.
async function openPanelPaused() {
  const page = await freshPage([apps, 'front none']);
  await page.click('#btn-activate');
  await until(page, 'the panel settles', (d) => d.controller.open && !d.controller.animating);
  await page.evaluate(() => live.request({ type: 'clock', paused: true }));
  return page;
}

// What the page sent comes back to the test a little later.
async function sent(screen, phase) {
  const end = Date.now() + 5000;
  while (Date.now() < end && !screen.seen.touches.some((t) => t.phase === phase))
    await new Promise((r) => setTimeout(r, 20));
  await new Promise((r) => setTimeout(r, 100));  // and nothing after it
}

const run = (page) => page.evaluate(() => live.request({ type: 'clock', paused: false }));
const rounded = (touches) => touches.map((t) => [t.phase, t.points.map((p) => p.map(Math.round))]);

test('a two-finger tap on a touch screen dismisses the panel whichever finger lifts first', async () => {
  for (const order of [[0, 1], [1, 0]]) {
    const page = await openPanelPaused();
    const screen = await touchScreen(page);
    await screen.start([0, 1]);
    await screen.end([order[0]]);
    await screen.end([]);
    await sent(screen, 'up');
    assert.deepEqual(screen.seen.lifted, order, 'the fingers lift in the order asked');
    // The finger that stays keeps its place; the one lifted first stays where it left the glass.
    assert.deepEqual(rounded(screen.seen.touches), [
      ['down', [background[0]]],
      ['move', background],
      ['up', background],
    ], `lifted ${order}`);
    await run(page);
    await until(page, `the panel is dismissed (lifted ${order})`, (d) => !d.controller.open);
    await page.close();
  }
});

test('a touch the browser takes away is cancelled, not lifted, and replays so', async () => {
  const ways = {
    pointercancel: (screen) => screen.cancel(),
    'a lost pointer capture': async (screen, page) => {
      // A capture is in force from the pointer's next event on.
      await screen.move([0, 1], -2);
      await page.evaluate(() => live.screenCanvas.releasePointerCapture(window.pointerIds[0]));
      await screen.end([]);
    },
    'the window losing focus': async (screen, page) => {
      await page.evaluate(() => window.dispatchEvent(new Event('blur')));
      await screen.end([]);
    },
  };
  for (const [way, takeAway] of Object.entries(ways)) {
    const page = await openPanelPaused();
    const screen = await touchScreen(page);
    await screen.start([0, 1]);
    await takeAway(screen, page);
    await sent(screen, 'cancel');
    assert.deepEqual(screen.seen.touches.map((t) => t.phase).filter((p) => p !== 'move'), ['down', 'cancel'],
      `${way}: the fingers are forgotten, and their lifting sends nothing`);
    await run(page);
    await page.waitForTimeout(500);
    const { text, dump } = await page.evaluate(() => live.request({ type: 'transcript' }));
    assert.deepEqual([dump.controller.open, dump.controller.animating], [true, false],
      `${way}: no tap came of the cancelled fingers`);
    assert.match(text, /^touch move [\d.]+,[\d.]+ [\d.]+,[\d.]+\n(wait [\d.]+\n)?touch cancel$/m, way);

    const dir = tempDir();
    writeFileSync(path.join(dir, 'cancel.scn'), text + 'dump\n');
    const replayed = JSON.parse(execFileSync(tool, ['run', path.join(dir, 'cancel.scn'), '--quiet', '--out', dir],
      { encoding: 'utf8' }));
    assert.deepEqual(replayed, dump, `${way}: run replays the cancel`);

    // The next touch starts afresh, and its tap dismisses the panel.
    await page.evaluate(() => live.request({ type: 'clock', paused: true }));
    await screen.start([0, 1]);
    await screen.end([]);
    await run(page);
    await until(page, `${way}: a tap after the cancel dismisses the panel`, (d) => !d.controller.open);
    await page.close();
  }
});

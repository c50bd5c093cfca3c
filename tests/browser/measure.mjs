// The live page's figures, measured in the system's chromium (not a test: timings belong here,
// never in a test that passes or fails). Usage:
//   SPRINGBOARD_SIM=build/tools/springboard-sim/springboard-sim node tests/browser/measure.mjs [minutes]
// Prints frames a second while the panel animates, input-to-frame latency, the server's CPU while
// idle, and its resident memory over a session of repeated opening and closing.
import { readFileSync } from 'node:fs';
import { startServer, startBrowser, openPage } from './harness.mjs';

const minutes = Number(process.argv[2] || 3);
const server = await startServer();
const browser = await startBrowser();
const page = await openPage(browser.context, server.url);
const pid = server.child.pid;

function cpuSeconds() {
  const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100;  // utime + stime, in clock ticks of 1/100 s
}
const rssMiB = () => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]) / 1024;
const median = (a) => { const s = [...a].sort((x, y) => x - y); return s[Math.floor(s.length / 2)]; };
const line = (text) => page.evaluate((t) => live.request({ type: 'line', text: t }), text);

// 1. Frames a second at device pixels while the panel opens at a tenth of its speed: every
//    frame differs from the one before, so each tick is a frame if the pipeline keeps up.
//    Besides the frames drawn, count the display's refreshes and those that had a new frame to
//    show, and time the browser's decoding of each frame.
await page.evaluate(() => {
  window.measured = { refreshes: 0, fresh: 0, seen: 0, decodes: [] };
  const refresh = () => {
    measured.refreshes++;
    if (live.stats.frames !== measured.seen) { measured.fresh++; measured.seen = live.stats.frames; }
    requestAnimationFrame(refresh);
  };
  requestAnimationFrame(refresh);
  const decode = window.createImageBitmap;
  window.createImageBitmap = async (...args) => {
    const t = performance.now();
    const bitmap = await decode(...args);
    measured.decodes.push(performance.now() - t);
    return bitmap;
  };
});
const counts = () => page.evaluate(() => [live.stats.frames, measured.refreshes, measured.fresh]);
await page.evaluate(() => live.request({ type: 'clock', speed: 0.1 }));
const fps = [], fresh = [];
for (let run = 0; run < 3; run++) {
  await line('activate');
  const start = await counts();
  await page.waitForTimeout(3000);
  const end = await counts();
  fps.push((end[0] - start[0]) / 3);
  fresh.push(`${end[2] - start[2]}/${end[1] - start[1]}`);
  await page.evaluate(() => live.request({ type: 'clock', speed: 1 }));
  await page.waitForTimeout(1500);
  await line('deactivate');
  await page.waitForTimeout(1500);
  await page.evaluate(() => live.request({ type: 'clock', speed: 0.1 }));
}
await page.evaluate(() => live.request({ type: 'clock', speed: 1 }));
const size = await page.evaluate(() => [live.screenCanvas.width, live.screenCanvas.height]);
const decodes = await page.evaluate(() => measured.decodes);
console.log(`frames drawn per second, panel opening, ${size[0]}x${size[1]}: ${fps.map((f) => f.toFixed(1)).join(', ')}`);
console.log(`display refreshes with a new frame: ${fresh.join(', ')}; decoding a frame: median ` +
  `${median(decodes).toFixed(1)} ms over ${decodes.length}`);

// 2. Input to the frame that shows it: with the panel open and settled nothing is sent, so the
//    first frame after a finger moves on the column is the one that shows the move.
await line('activate');
await page.waitForTimeout(1500);
const opened = await page.evaluate(async () => (await live.request({ type: 'dump' })).dump.controller.open);
if (!opened) throw new Error('the panel should be open');
const box = await page.locator('#screen').boundingBox();
const status = await page.evaluate(() => live.state.status.screen);
const px = (x, y) => [box.x + x * box.width / status.width, box.y + y * box.height / status.height];
const latencies = [];
let missed = 0;
for (let i = 0; i < 15; i++) {
  // Short drags up the column, each snapping back to its first page.
  const dir = -1;
  const [x, y] = px(280, 300);
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x, y + dir * 10);  // the pan begins: what follows moves the column
  await page.waitForTimeout(150);
  for (let step = 2; step <= 4; step++) {
    await page.evaluate(() => { live.stats.latencies.length = 0; });
    await page.mouse.move(x, y + dir * 10 * step);
    try {
      await page.waitForFunction(() => live.stats.latencies.length > 0, null, { timeout: 2000 });
      latencies.push(await page.evaluate(() => live.stats.latencies[0]));
    } catch { missed++; }
    await page.waitForTimeout(150);
  }
  await page.mouse.up();
  await page.waitForTimeout(800);
}
console.log(`input to frame, ms: median ${median(latencies).toFixed(1)}, max ${Math.max(...latencies).toFixed(1)} (${latencies.length} moves, ${missed} showed nothing)`);

// 3. Idle: the page open, nothing changing.
await page.waitForTimeout(2000);
const framesBefore = await page.evaluate(() => live.stats.frames);
const cpu0 = cpuSeconds();
await page.waitForTimeout(20000);
const idleCpu = (cpuSeconds() - cpu0) / 20 * 100;
const idleFrames = (await page.evaluate(() => live.stats.frames)) - framesBefore;
console.log(`idle for 20 s: server CPU ${idleCpu.toFixed(2)} %, frames sent ${idleFrames}`);

// 4. Memory over a session of opening and closing the panel, a tap on the screen each time.
const samples = [];
const end = Date.now() + minutes * 60000;
let cycles = 0;
while (Date.now() < end) {
  await line('activate');
  await page.waitForTimeout(700);
  const [x, y] = px(100, 300);
  await page.mouse.click(x, y);
  await line('deactivate');
  await page.waitForTimeout(700);
  cycles++;
  if (cycles % 10 === 0) samples.push(rssMiB());
}
console.log(`resident memory over ${minutes} min (${cycles} open/close cycles), MiB every 10 cycles: ` +
  samples.map((s) => s.toFixed(1)).join(' '));

await browser.close();
await server.stop();

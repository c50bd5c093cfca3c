// Starts `springboard-sim serve` on a free port and the system's chromium, headless, on its page.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

export const tool = process.env.SPRINGBOARD_SIM;
if (!tool) throw new Error('SPRINGBOARD_SIM names the springboard-sim binary to test');

const chromiumFlags = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

// `descriptors` limits the files the server may have open (ulimit -n).
export async function startServer(args = [], { descriptors } = {}) {
  const argv = ['serve', '--port', '0', ...args];
  const child = descriptors
    ? spawn('sh', ['-c', `ulimit -n ${descriptors} && exec "$0" "$@"`, tool, ...argv], { stdio: ['ignore', 'pipe', 'pipe'] })
    : spawn(tool, argv, { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('no address printed: ' + output)), 30000);
    child.stdout.on('data', (d) => {
      output += d;
      const m = /live at (http:\/\/\S+)/.exec(output);
      if (m) { clearTimeout(timer); resolve(m[1]); }
    });
    child.stderr.on('data', (d) => { output += d; });
    child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`serve exited ${code}: ${output}`)); });
  });
  child.removeAllListeners('exit');
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  return {
    url, child,
    output: () => output,
    async stop() {
      child.kill('SIGINT');
      return exited;
    },
  };
}

export async function startBrowser() {
  const profile = mkdtempSync(path.join(tmpdir(), 'tandro-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: chromiumFlags,
    acceptDownloads: true,
    viewport: { width: 1200, height: 1400 },
  });
  return {
    context,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// The page open on the server with its first frame drawn.
export async function openPage(context, url) {
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.live && window.live.stats.frames > 0 && window.live.state.status);
  return page;
}

export function tempDir() {
  return mkdtempSync(path.join(tmpdir(), 'tandro-browser-'));
}

// What the browser test and the frame-time measurement share: a static server
// for build/web/ on the loopback address, headless Chromium from the machine
// (never a browser of Playwright's own), a phone-shaped page with the game on
// it, and readers of the game's state dump.
import { access } from 'node:fs/promises';
import { constants } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { startServer as serveDirectory } from '../../scripts/web_server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, '..', '..');
export const webRoot = process.env.GS_WEB_DIR || path.join(repoRoot, 'build', 'web');

// The data directory the web program mounts its storage at: the desktop's
// default path under emscripten's home folder.
export const dataDir = '/home/web_user/.local/share/ghostsweep';
export const savePath = `${dataDir}/playerData.dat`;
export const outboxPath = `${dataDir}/analytics.jsonl`;

// A phone: 390x844 CSS pixels at device pixel ratio 3.
export const phone = { width: 390, height: 844, deviceScaleFactor: 3 };

// Serves build/web/ (or `root`) on 127.0.0.1 at a free port until close().
export const startServer = (root = webRoot) => serveDirectory(root);

// Chromium from $CHROMIUM, else the first chromium on PATH.
export async function findChromium() {
  const candidates = process.env.CHROMIUM ? [process.env.CHROMIUM] : [];
  for (const dir of (process.env.PATH || '').split(path.delimiter).filter(Boolean))
    for (const name of ['chromium', 'chromium-browser']) candidates.push(path.join(dir, name));
  for (const c of candidates) {
    try {
      await access(c, constants.X_OK);
      return c;
    } catch { /* the next one */ }
  }
  throw new Error('no chromium on PATH (install Debian\'s chromium: scripts/setup), or set CHROMIUM');
}

// Headless, and quiet on a machine with no network: no background
// connections, no component or sync updates. Playwright adds --no-sandbox.
export async function launchBrowser() {
  return chromium.launch({
    executablePath: await findChromium(),
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
}

// A touch phone's context with the game's page open and its first frame run.
// `lines` collects the console, `problems` console errors, page errors and
// failed requests.
export async function openGame(browser, baseUrl, size = phone) {
  const context = await browser.newContext({
    viewport: { width: size.width, height: size.height },
    deviceScaleFactor: size.deviceScaleFactor,
    hasTouch: true,
    isMobile: true,
  });
  const page = await context.newPage();
  const lines = [];
  const problems = [];
  page.on('console', (m) => {
    lines.push(m.text());
    if (m.type() === 'error') problems.push(`console error: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()} ${r.failure()?.errorText}`));
  page.on('response', (r) => { if (r.status() >= 400) problems.push(`HTTP ${r.status()}: ${r.url()}`); });
  await page.goto(baseUrl);
  await waitForGame(page);
  return { context, page, lines, problems };
}

// Until the game runs and has drawn a frame.
export async function waitForGame(page) {
  await page.waitForFunction(() => window.ghostsweep && window.ghostsweep.started &&
    window.ghostsweep.frameStats().frames > 0, null, { timeout: 60000 });
}

// Until `predicate(text)` holds for a console line, which it returns.
export async function waitForConsole(lines, predicate, timeout = 20000) {
  const end = Date.now() + timeout;
  for (;;) {
    const hit = lines.find(predicate);
    if (hit !== undefined) return hit;
    if (Date.now() > end) throw new Error('no such console line; the last ones:\n' + lines.slice(-15).join('\n'));
    await new Promise((r) => setTimeout(r, 50));
  }
}

export const dump = (page) => page.evaluate(() => window.ghostsweep.dump());
export const entity = (d, p) => d.entities.find((e) => e.path === p);
export const component = (e, type) => e && e.components.find((c) => c.type === type);
export async function playerData(page) {
  return component(entity(await dump(page), 'SaveLoadManager'), 'SaveLoadManager').fields.playerData;
}

// A file of the game's file system, as bytes.
export async function gameFile(page, file) {
  return Buffer.from(await page.evaluate((f) => window.ghostsweep.readFile(f), file));
}

// The centre (in CSS pixels) and count of a screenshot's pixels whose colour
// passes `test`, a [min, max] range per channel; decoded in the page.
export async function colourCentre(page, png, ranges) {
  return page.evaluate(async ({ b64, ranges, scale }) => {
    const blob = await (await fetch('data:image/png;base64,' + b64)).blob();
    const bmp = await createImageBitmap(blob);
    const c = new OffscreenCanvas(bmp.width, bmp.height).getContext('2d');
    c.drawImage(bmp, 0, 0);
    const px = c.getImageData(0, 0, bmp.width, bmp.height).data;
    let n = 0, sx = 0, sy = 0;
    for (let i = 0; i < px.length; i += 4) {
      let ok = true;
      for (let ch = 0; ch < 3 && ok; ++ch) ok = px[i + ch] >= ranges[ch][0] && px[i + ch] <= ranges[ch][1];
      if (!ok) continue;
      const p = i / 4;
      sx += p % bmp.width;
      sy += Math.floor(p / bmp.width);
      ++n;
    }
    return n ? { x: sx / n / scale, y: sy / n / scale, count: n } : { x: NaN, y: NaN, count: 0 };
  }, { b64: png.toString('base64'), ranges, scale: await page.evaluate(() => window.devicePixelRatio) });
}

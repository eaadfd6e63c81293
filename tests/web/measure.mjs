// Frame time of the browser build in headless Chromium (software WebGL), for
// scene 0 after the first tap, at a phone's 390x844 CSS pixels at ratio 3
// (1170x2532 pixels) and at 540x960 pixels. Not a test: it prints figures.
//
//   cd tests/web && node measure.mjs [SECONDS]
//
// Three figures per size, each over the frames of SECONDS (default 4):
//   interval  time between animation frames as the page runs (what a player sees)
//   tick      the program's own work per frame (simulation and GL calls)
//   synced    tick plus waiting for the frame to be drawn (a 1-pixel read-back)
import { launchBrowser, openGame, startServer } from './support.mjs';

const seconds = Number(process.argv[2] || 4);
const sizes = [
  { name: '390x844 css at ratio 3 (1170x2532 px)', width: 390, height: 844, deviceScaleFactor: 3 },
  { name: '540x960 px', width: 540, height: 960, deviceScaleFactor: 1 },
];

const server = await startServer();
const browser = await launchBrowser();
try {
  for (const size of sizes) {
    const { context, page, problems } = await openGame(browser, server.url, size);
    await page.touchscreen.tap(size.width / 2, size.height * 0.7);
    const run = async (synced) => {
      await page.evaluate((s) => window.ghostsweep.setSyncedTiming(s), synced);
      await page.waitForTimeout(seconds * 1000);
      return page.evaluate(() => window.ghostsweep.frameStats());
    };
    const free = await run(false);
    const synced = await run(true);
    console.log(`${size.name}: drawing buffer ${free.width}x${free.height}`);
    console.log(`  interval ${free.intervalMs.toFixed(1)} ms (${(1000 / free.intervalMs).toFixed(1)} fps), ` +
      `tick ${free.tickMs.toFixed(2)} ms, synced ${synced.tickMs.toFixed(1)} ms ` +
      `(interval while synced ${synced.intervalMs.toFixed(1)} ms), over ${free.kept} and ${synced.kept} frames`);
    if (problems.length) console.log('  problems: ' + problems.join('; '));
    await context.close();
  }
} finally {
  await browser.close();
  await server.close();
}

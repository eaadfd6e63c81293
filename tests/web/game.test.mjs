// The game in a phone's browser: headless Chromium with a touch screen of
// 390x844 CSS pixels at device pixel ratio 3, on the page that build/web/
// serves. The tests run in order on one page, as one player would: load, tap,
// drag, leave the page and come back, use the development keys, reload.
//
//   cd tests/web && node --test        (after scripts/web; scripts/test runs it)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { access, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import {
  colourCentre, component, dataDir, dump, entity, gameFile, launchBrowser, openGame, outboxPath, phone,
  playerData, repoRoot, savePath, startServer, waitForConsole, waitForGame, webRoot,
} from './support.mjs';

let server, browser, game, page;
// The hook's yellow ring (#FFB703, lit): no other yellow thing is in the first level.
const hookYellow = [[170, 255], [110, 215], [0, 60]];

before(async () => {
  await access(path.join(webRoot, 'index.html')).catch(() => {
    throw new Error(`no ${webRoot}/index.html: build the browser version first (scripts/web)`);
  });
  server = await startServer();
  browser = await launchBrowser();
  game = await openGame(browser, server.url);
  page = game.page;
});

after(async () => {
  await browser?.close();
  await server?.close();
});

test('the page loads and runs the game on a canvas at the phone\'s pixel ratio, with no console error', async () => {
  assert.equal(await page.title(), 'Ghost Sweep');
  const size = () => page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  assert.deepEqual(await size(), [1170, 2532]);
  const first = (await dump(page)).frame;
  await page.waitForFunction((f) => window.ghostsweep.dump().frame > f + 5, first);
  // The loading cover has gone and nothing on the page scrolls or zooms.
  const page_ = await page.evaluate(() => ({
    cover: getComputedStyle(document.getElementById('cover')).pointerEvents,
    touchAction: getComputedStyle(document.body).touchAction,
    userSelect: getComputedStyle(document.body).userSelect,
    viewport: document.querySelector('meta[name=viewport]').content,
  }));
  assert.equal(page_.cover, 'none');
  assert.equal(page_.touchAction, 'none');
  assert.equal(page_.userSelect, 'none');
  assert.match(page_.viewport, /user-scalable=no/);
  // The drawing buffer follows the page's size.
  await page.setViewportSize({ width: 360, height: 740 });
  await page.waitForFunction(() => document.getElementById('canvas').width === 1080);
  assert.deepEqual(await size(), [1080, 2220]);
  await page.setViewportSize({ width: phone.width, height: phone.height });
  await page.waitForFunction(() => document.getElementById('canvas').width === 1170);
  assert.deepEqual(game.problems, []);
});

test('a tap starts the level', async () => {
  assert.ok(!game.lines.some((l) => l.includes('Evento: level started')), 'the level started before the tap');
  await page.touchscreen.tap(195, 600);
  await waitForConsole(game.lines, (l) => l === 'info: Evento: level started 0');
});

test('a drag walks the character forward, and the world passes under it on screen', async () => {
  const before = await dump(page);
  const shotBefore = await page.screenshot();
  const hookBefore = await colourCentre(page, shotBefore, hookYellow);
  assert.ok(hookBefore.count > 100, 'the hook is on screen before the walk');

  // A finger pressed low on the screen and pushed up: the stick says "forward".
  const cdp = await game.context.newCDPSession(page);
  const touch = (type, y) => cdp.send('Input.dispatchTouchEvent',
    { type, touchPoints: y === undefined ? [] : [{ x: 195, y, id: 1 }] });
  await touch('touchStart', 650);
  for (let i = 1; i <= 8; ++i) {
    await touch('touchMove', 650 - 10 * i);
    await page.waitForTimeout(20);
  }
  const startZ = entity(before, 'Player').position[2];
  await page.waitForFunction((z) => {
    const p = window.ghostsweep.dump().entities.find((e) => e.path === 'Player');
    return p.position[2] > z + 3;
  }, startZ, { timeout: 20000 });
  const held = await dump(page);
  const shotHeld = await page.screenshot();
  await touch('touchEnd');

  // The stick's handle sits above its base, where the finger is.
  const base = entity(held, 'Interface/Canvas/Joystick/Background').position;
  const handle = entity(held, 'Interface/Canvas/Joystick/Background/Handle').position;
  assert.ok(handle[1] > base[1] + 50, `handle ${handle} above base ${base}`);
  // The character walked forward (+z), hardly sideways.
  const [x0, , z0] = entity(before, 'Player').position;
  const [x1, , z1] = entity(held, 'Player').position;
  assert.ok(z1 - z0 > 3 && Math.abs(x1 - x0) < 1, `walked from ${[x0, z0]} to ${[x1, z1]}`);
  // The camera follows it, so the hook, which stays where it is in the
  // world, moved down the screen, and not sideways.
  const hookHeld = await colourCentre(page, shotHeld, hookYellow);
  assert.ok(hookHeld.count > 100, 'the hook is still on screen');
  assert.ok(hookHeld.y - hookBefore.y > 60, `hook from y ${hookBefore.y} to ${hookHeld.y} (CSS px)`);
  // Not sideways: the camera did not turn. (Read from the dump: the level's
  // sell pad and the money icon are gold too, so the yellow pixels' centre
  // drifts sideways as the pad comes into view.)
  const turn = (d) => entity(d, 'CameraRig/Main Camera').rotation;
  const [r0, r1] = [turn(before), turn(held)];
  assert.ok(r0.every((v, i) => Math.abs(v - r1[i]) < 1e-3), `camera turned from ${r0} to ${r1}`);
  assert.deepEqual(game.problems, []);
});

test('a mouse drag walks it too, and a release off the canvas still ends the drag', async () => {
  const z0 = entity(await dump(page), 'Player').position[2];
  await page.mouse.move(195, 650);
  await page.mouse.down();
  await page.mouse.move(195, 560, { steps: 8 });
  await page.waitForFunction((z) => window.ghostsweep.dump().entities
    .find((e) => e.path === 'Player').position[2] > z + 1, z0, { timeout: 20000 });
  // Out of the page's canvas box is not possible on a phone-sized page, so
  // the release comes after the pointer left the window's bottom edge.
  await page.mouse.move(195, 900);
  await page.mouse.up();
  await page.waitForFunction(() => {
    const d = window.ghostsweep.dump();
    const base = d.entities.find((e) => e.path === 'Interface/Canvas/Joystick/Background').position;
    const handle = d.entities.find((e) => e.path === 'Interface/Canvas/Joystick/Background/Handle').position;
    return Math.abs(handle[0] - base[0]) < 1 && Math.abs(handle[1] - base[1]) < 1;
  }, null, { timeout: 10000 });
  assert.deepEqual(game.problems, []);
});

// The page's visibility, as a phone's browser reports it when the player
// switches away and back; the real page stays visible in a headless browser.
const setHidden = (hidden) => page.evaluate((h) => {
  if (h) {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
  } else {
    delete document.visibilityState;
    delete document.hidden;
  }
  document.dispatchEvent(new Event('visibilitychange'));
}, hidden);

const storedFile = (file) => page.evaluate(async ({ dir, file }) => {
  const db = await new Promise((resolve, reject) => {
    const r = indexedDB.open(dir);
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
  try {
    const entry = await new Promise((resolve, reject) => {
      const g = db.transaction(['FILE_DATA']).objectStore('FILE_DATA').get(file);
      g.onsuccess = () => resolve(g.result);
      g.onerror = () => reject(g.error);
    });
    return entry && entry.contents ? Array.from(entry.contents) : null;
  } finally {
    db.close();
  }
}, { dir: dataDir, file });

test('leaving the page pauses the game and saves into the browser\'s storage; coming back resumes it', async () => {
  // Five coins more, for now only in memory. The walks before may have caught
  // and sold ghosts, and a slow machine walks longer: counted from what is held.
  const money = () => window.ghostsweep.dump().entities
    .find((e) => e.path === 'SaveLoadManager').components[0].fields.playerData.currentMoney;
  const before = await page.evaluate(money);
  await page.keyboard.press('KeyG');
  await page.waitForFunction(`(${money})() >= ${before + 5}`);
  const copies = await page.evaluate(() => window.ghostsweep.storageCopies());
  await setHidden(true);
  await page.waitForFunction((n) => window.ghostsweep.storageCopies() > n, copies);
  // The save written at the pause is in storage, byte for byte.
  const saved = await gameFile(page, savePath);
  assert.deepEqual(Buffer.from(await storedFile(savePath)), saved);
  const frame = (await dump(page)).frame;
  await page.waitForTimeout(300);
  assert.equal((await dump(page)).frame, frame, 'no frame runs while the page is hidden');
  await setHidden(false);
  await page.waitForFunction((f) => window.ghostsweep.dump().frame > f + 2, frame);
  assert.deepEqual(game.problems, []);
});

// The desktop game's save and outbox after the same play: a tap, five coins
// twice (G, G) and the level completed at once (F).
async function desktopRun() {
  const candidates = [process.env.GS_DESKTOP_EXE, path.join(repoRoot, 'build/debug/src/ghostsweep'),
    path.join(repoRoot, 'build/release/src/ghostsweep')].filter(Boolean);
  let exe;
  for (const c of candidates) if (!exe && await access(c).then(() => true, () => false)) exe = c;
  assert.ok(exe, `no desktop ghostsweep to compare with (looked for ${candidates.join(', ')}); build it first`);
  const dir = await mkdtemp(path.join(os.tmpdir(), 'ghostsweep-web-test-'));
  try {
    const script = path.join(dir, 'input.txt');
    await writeFile(script, ['at 5 pointer down 270 300', 'at 6 pointer up', 'at 30 key down G', 'at 31 key up G',
      'at 40 key down G', 'at 41 key up G', 'at 50 key down F', 'at 51 key up F', ''].join('\n'));
    await promisify(execFile)(exe, ['--headless', '--frames', '80', '--script', script, '--data-dir', path.join(dir, 'data')]);
    return {
      save: await readFile(path.join(dir, 'data', 'playerData.dat')),
      outbox: (await readFile(path.join(dir, 'data', 'analytics.jsonl'), 'utf8')).trim().split('\n').map((l) => JSON.parse(l)),
    };
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}

test('a reload keeps the progress: the save file with the desktop\'s bytes, and the analytics outbox', async () => {
  // A first visit of its own, playing what the desktop run plays: the
  // earlier tests' walks may have caught and sold ghosts on the shared page.
  const visit = await openGame(browser, server.url);
  const p = visit.page;
  try {
    await p.touchscreen.tap(195, 600);  // the first touch starts the level
    await waitForConsole(visit.lines, (l) => l === 'info: Evento: level started 0');
    await p.keyboard.press('KeyG');
    await p.keyboard.press('KeyG');
    await p.keyboard.press('KeyF');  // the level is complete: the next one is level 1
    await waitForConsole(visit.lines, (l) => l.startsWith('info: Evento: level complete0'));
    const progress = await playerData(p);
    assert.equal(progress.currentLevel, 1);
    assert.equal(progress.currentMoney, 10);

    visit.lines.length = 0;
    await p.reload();
    await waitForGame(p);
    const reloaded = await playerData(p);
    assert.equal(reloaded.currentLevel, progress.currentLevel);
    assert.equal(reloaded.currentMoney, progress.currentMoney);

    const desktop = await desktopRun();
    assert.deepEqual(await gameFile(p, savePath), desktop.save, 'the save file has the desktop\'s bytes');

    // The outbox kept the first visit's lines and has the new visit's start.
    const outbox = (await gameFile(p, outboxPath)).toString('utf8').trim().split('\n').map((l) => JSON.parse(l));
    const shape = (r) => [Object.keys(r).join(','), r.event, r.level, r.score];
    assert.deepEqual(outbox.slice(0, 3).map(shape), desktop.outbox.map(shape));
    assert.deepEqual(outbox.slice(3).map(shape), [['time,session,event', 'init', undefined, undefined]]);
    assert.notEqual(outbox[3].session, outbox[0].session, 'a reload is a new session');
    assert.deepEqual(visit.problems, []);
  } finally {
    await visit.context.close();
  }
});

test('a browser without WebGL 2 gets a message saying so, not a blank page', async () => {
  const context = await browser.newContext({ viewport: { width: phone.width, height: phone.height },
    deviceScaleFactor: phone.deviceScaleFactor, hasTouch: true, isMobile: true });
  await context.addInitScript(() => {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : getContext.call(this, kind, ...rest);
    };
  });
  const p = await context.newPage();
  await p.goto(server.url);
  await p.waitForFunction(() => /WebGL 2/.test(document.getElementById('status').textContent));
  assert.equal(await p.evaluate(() => window.ghostsweep === undefined), true, 'the game was not loaded');
  await context.close();
});

// The browser tests of the web build: the test site (build/web/dist-test) in Debian's
// Chromium, driven by Playwright, as phones, tablets and a desktop see it.
//
//   node web/tests/run.mjs [--site build/web/dist-test] [--native build/release/gadget-clinic]
//                          [--only WORDS]
//
// Each test gets a fresh browser context (no storage, no service worker) unless it says
// otherwise. One line per test, then the figures measured, and last the summary line
// "web: N passed, N failed" (skipped tests, which wait for parts of the game that are not
// there yet, are named and counted apart). The exit status is 1 when a test failed.
//
// The scenario tests play each scenario of scenarios/demo.list in the page
// (?scenario=NAME) and natively headless (--native), and compare the two state dumps;
// after a whole path (laptop, phone) they read the heap, which must stay in its budget,
// and the first test reads it at the menu.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { option, site, native, comparable, decodePng, firstDifference, launchBrowser, serve } from './browser.mjs';

const data = join(site, '..', 'data');  // the data the site was packed from
const only = option('only', '');

const PHONE = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const PHONE_PORTRAIT = { ...PHONE, viewport: { width: 390, height: 844 } };
const TABLET = { viewport: { width: 1024, height: 768 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const DESKTOP = { viewport: { width: 1280, height: 720 } };
// The scenario runs' screen, the page's and the native headless run's alike. The world is
// the same at any size of one shape (only the screen rectangles scale); a small one keeps
// software rendering from taking minutes over a whole path.
const REFERENCE = { viewport: { width: 640, height: 360 }, deviceScaleFactor: 1 };
const REFERENCE_SCREEN = `${REFERENCE.viewport.width}x${REFERENCE.viewport.height}`;

const hasScene = (name) => existsSync(join(data, 'scenes', name + '.json'));
const firstScene = () => (hasScene('MainMenu') ? 'MainMenu' : 'Demo');

class Skip extends Error {}
const skip = (why) => {
  throw new Skip(why);
};
function check(ok, what) {
  if (!ok) throw new Error(what);
}

const tests = [];
const test = (name, fn) => tests.push({ name, fn });
const figures = [];

// ---- helpers ----

let browser, server, base;

// A page of the test site in a fresh context; console errors, page errors and the game's
// "error:" lines are collected in page.problems.
async function openGame(device, query = '', context = null) {
  context ??= await browser.newContext(device);
  const page = await context.newPage();
  page.problems = [];
  page.on('console', (m) => {
    const text = m.text();
    if (m.type() === 'error' || /^(gc: )?error:/.test(text)) page.problems.push(`console ${m.type()}: ${text}`);
  });
  page.on('pageerror', (e) => page.problems.push('page error: ' + e.message));
  await page.goto(base + query);
  return page;
}

const waitFor = (page, fn, arg, timeout = 15000) => page.waitForFunction(fn, arg, { timeout, polling: 50 });
const presented = (page, scene) => waitFor(page, (s) => window.gadget && s in window.gadget.presented, scene);
const dump = (page) => page.evaluate(() => window.gadget.dump());
const activeScene = (page, scene) => waitFor(page, (s) => window.gadget.dump().scene === s, scene);

// The object whose button is bound to that operation (the scenes name their buttons as
// they like; the operation is the game's).
async function buttonFor(page, op) {
  const d = await dump(page);
  const o = d.objects.find((x) => x.activeInHierarchy && x.button && x.button.onClick.some((b) => b.includes(op)));
  return o ? o.name : null;
}

// The first run shows the note for grown-ups; one tap on Accept answers it and closes it.
async function answerNote(page) {
  let accept = null;
  for (let i = 0; i < 60 && !(accept = await buttonFor(page, 'ConcentAndPolicy.Accept')); ++i) await page.waitForTimeout(50);
  if (!accept) return;
  await touchTap(page, accept);
  for (let i = 0; i < 60 && (await buttonFor(page, 'ConcentAndPolicy.Accept')); ++i) await page.waitForTimeout(50);
  check(!(await buttonFor(page, 'ConcentAndPolicy.Accept')), 'the note for grown-ups stays after Accept');
}

async function touchTap(page, name) {
  const at = await page.evaluate((n) => window.gadget.locate(n), name);
  check(at, `no active object "${name}" to tap`);
  await page.touchscreen.tap(at.x, at.y);
}

// A real touch drag: touchstart, moves a frame apart, touchend, through the browser's
// own input pipeline.
async function touchDrag(page, from, to, steps = 12) {
  const cdp = await page.context().newCDPSession(page);
  const point = (t) => [{ x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t, id: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(0) });
  for (let i = 1; i <= steps; ++i) {
    await page.waitForTimeout(20);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(i / steps) });
  }
  return async () => {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await cdp.detach();
  };
}

// The desktop build's frame of a scene (offscreen, after half a second), as PNG bytes.
function nativeScreenshot(scene, size) {
  check(existsSync(native), `no native program at ${native} (build the release preset)`);
  const dir = mkdtempSync(join(tmpdir(), 'gc-web-'));
  try {
    const shot = join(dir, 'shot.png'), script = join(dir, 'shot.txt');
    writeFileSync(script, `await-scene ${scene}\nwait 0.5\nscreenshot ${shot}\n`);
    execFileSync(native, ['--offscreen', '--data', data, '--scene', scene, '--scenario', script, '--seed', '1',
                          '--prefs', dir, '--screen', `${size.width}x${size.height}`], { stdio: ['ignore', 'ignore', 'pipe'] });
    return readFileSync(shot);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The share of sampled pixels (every 8th row and column) that differ clearly.
function compareFrames(a, b) {
  check(a.width === b.width && a.height === b.height, `frames of ${a.width}x${a.height} and ${b.width}x${b.height}`);
  let samples = 0, differ = 0;
  for (let y = 4; y < a.height; y += 8)
    for (let x = 4; x < a.width; x += 8) {
      const p = a.pixel(x, y), q = b.pixel(x, y);
      ++samples;
      if (Math.abs(p[0] - q[0]) + Math.abs(p[1] - q[1]) + Math.abs(p[2] - q[2]) > 24) ++differ;
    }
  return differ / samples;
}

// The program's memory (the WebAssembly heap, which grows and never shrinks: its size is
// the run's peak), in MB.
async function heapMb(page) {
  return page.evaluate(() => wasmMemory.buffer.byteLength / 2 ** 20);
}
// What a phone's browser may hold for the game without risking the tab, after both paths.
const HEAP_BUDGET_MB = 96;

function noProblems(page) {
  check(page.problems.length === 0, 'the page reported problems:\n    ' + page.problems.join('\n    '));
}

// ---- the page ----

test('the page loads without console errors and draws the first scene', async () => {
  const page = await openGame(DESKTOP);
  const scene = firstScene();
  await presented(page, scene);
  const ms = await page.evaluate((s) => window.gadget.presented[s], scene);
  figures.push(`first drawn frame of ${scene}, first visit: ${Math.round(ms)} ms after navigation`);
  figures.push(`heap at ${scene}: ${(await heapMb(page)).toFixed(1)} MB`);
  await page.waitForTimeout(500);
  // The frame matches what the desktop renderer draws of the same scene at the same size.
  const shot = decodePng(await page.screenshot());
  const reference = decodePng(nativeScreenshot(scene, DESKTOP.viewport));
  const mismatch = compareFrames(shot, reference);
  check(mismatch < 0.1, `${Math.round(mismatch * 100)} % of the sampled pixels differ from the desktop's frame`);
  check(await page.locator('#loading').isHidden(), 'the loading screen is still shown');
  noProblems(page);
  // A second visit starts from the service worker's copy.
  await waitFor(page, () => navigator.serviceWorker.controller || navigator.serviceWorker.ready.then(() => true));
  await page.reload();
  await presented(page, scene);
  const again = await page.evaluate((s) => window.gadget.presented[s], scene);
  figures.push(`first drawn frame of ${scene}, second visit: ${Math.round(again)} ms after navigation`);
  noProblems(page);
});

test('without WebGL the page says so and loads nothing more', async () => {
  const context = await browser.newContext(DESKTOP);
  await context.addInitScript(() => {
    HTMLCanvasElement.prototype.getContext = () => null;
  });
  const page = await openGame(DESKTOP, '', context);
  await page.waitForTimeout(300);
  check(await page.locator('#nowebgl').isVisible(), 'no message about WebGL');
  check(await page.evaluate(() => !window.gadget), 'the program was started anyway');
});

test('the manifest makes the game installable: its icons and start page exist', async () => {
  const page = await openGame(DESKTOP);
  const manifest = await (await page.request.get(base + 'manifest.webmanifest')).json();
  check(manifest.display === 'fullscreen' && manifest.orientation === 'landscape', 'not a landscape, full-screen app');
  const sizes = manifest.icons.map((i) => i.sizes);
  check(sizes.includes('192x192') && sizes.includes('512x512'), `icon sizes ${sizes}`);
  for (const icon of manifest.icons) {
    const r = await page.request.get(base + icon.src);
    check(r.ok(), `${icon.src}: ${r.status()}`);
  }
  check((await page.request.get(new URL(manifest.start_url, base).href)).ok(), 'no start page');
});

test('sound starts with the first touch', async () => {
  const page = await openGame(PHONE);
  await presented(page, firstScene());
  // The sound device opens once the first frame is drawn.
  await waitFor(page, () => typeof AL !== 'undefined' && Object.keys(AL.contexts).length > 0);
  // Headless Chromium lets sound start unasked; a suspended context stands for a
  // browser that waits for a gesture.
  await page.evaluate(() => Promise.all(Object.values(AL.contexts).map((c) => c.audioCtx.suspend())));
  const state = () => page.evaluate(() => Object.values(AL.contexts).map((c) => c.audioCtx.state).join());
  check((await state()) === 'suspended', `the sound is ${await state()}`);
  await page.touchscreen.tap(200, 200);
  await waitFor(page, () => Object.values(AL.contexts).every((c) => c.audioCtx.state === 'running'));
  noProblems(page);
});

for (const [device, label] of [[PHONE, 'phone in landscape (844 x 390, touch)'], [TABLET, 'tablet (1024 x 768, touch)']]) {
  test(`${label}: a tap on Play reaches the selection scene`, async () => {
    if (!hasScene('MainMenu')) skip('no MainMenu scene in the data yet');
    const page = await openGame(device);
    await presented(page, 'MainMenu');
    await answerNote(page);
    const play = await buttonFor(page, 'PlayBtn');
    check(play, 'no button of the main menu is bound to PlayBtn');
    await touchTap(page, play);
    await activeScene(page, 'SelectionScene');
    noProblems(page);
  });
}

test('desktop (1280 x 720, mouse): an instantaneous click on Play reaches the selection scene', async () => {
  if (!hasScene('MainMenu')) skip('no MainMenu scene in the data yet');
  const page = await openGame({ ...DESKTOP, hasTouch: true });  // touch only for the note
  await presented(page, 'MainMenu');
  await answerNote(page);
  const play = await buttonFor(page, 'PlayBtn');
  check(play, 'no button of the main menu is bound to PlayBtn');
  const at = await page.evaluate((n) => window.gadget.locate(n), play);
  // The press and the release in one task, so both come before the next frame.
  await page.evaluate(({ x, y }) => {
    const canvas = document.getElementById('canvas');
    for (const type of ['mousedown', 'mouseup'])
      canvas.dispatchEvent(new MouseEvent(type, { clientX: x, clientY: y, button: 0, buttons: type === 'mousedown' ? 1 : 0, bubbles: true }));
  }, at);
  await activeScene(page, 'SelectionScene');
  noProblems(page);
});

test('phone in portrait (390 x 844): the turn picture shows and the game waits until turned', async () => {
  const page = await openGame(PHONE_PORTRAIT);
  await waitFor(page, () => window.gadget && window.gadget.dump && Object.keys(window.gadget.presented).length > 0);
  check(await page.locator('#turn').isVisible(), 'the turn picture is not shown in portrait');
  await waitFor(page, () => window.gadget.dump().paused === true);
  const frame = (await dump(page)).time;
  await page.waitForTimeout(300);
  check((await dump(page)).time === frame, 'game time went on in portrait');
  await page.setViewportSize(PHONE.viewport);
  await waitFor(page, () => window.gadget.dump().paused === false);
  check(await page.locator('#turn').isHidden(), 'the turn picture stays after turning to landscape');
  noProblems(page);
});

test('a touch tap on a button of the first scene reaches it', async () => {
  const page = await openGame(PHONE);
  await presented(page, firstScene());
  await answerNote(page);
  // A button that stays where it is and keeps the scene (the menu's privacy button), else
  // the first one.
  const d = await dump(page);
  const buttons = d.objects.filter((o) => o.activeInHierarchy && o.button && o.button.interactable);
  const button = buttons.find((o) => o.button.onClick.some((b) => b.includes('PrivacyBtn'))) ?? buttons[0];
  check(button, 'the first scene has no button');
  await touchTap(page, button.name);
  await waitFor(page, (n) => (window.gadget.dump().input.selected || '') === n, button.name);
  noProblems(page);
});

test('a real touch drag moves a tool', async () => {
  const page = await openGame(PHONE, hasScene('LaptopScene1') ? '?scene=LaptopScene1' : '');
  if (hasScene('LaptopScene1')) {
    // The brush flies in when its button is tapped; then it follows the finger.
    await waitFor(page, () => window.gadget && window.gadget.locate('BrushBtn'));
    await touchTap(page, 'BrushBtn');
    await waitFor(page, () => {
      const b = window.gadget.dump().objects.find((o) => o.name === 'Brush');
      return b && b.behaviours.some((x) => x.type === 'LaptopScene1Drag');
    });
    const from = await page.evaluate(() => window.gadget.locate('Brush'));
    const to = { x: from.x - 120, y: from.y - 60 };
    const lift = await touchDrag(page, from, to);
    await page.waitForTimeout(100);
    const now = await page.evaluate(() => window.gadget.locate('Brush'));
    check(Math.hypot(now.x - to.x, now.y - to.y) < 8, `the brush is at ${now.x}, ${now.y}, not under the finger at ${to.x}, ${to.y}`);
    await lift();
  } else {
    // Until the stages are in the data: the drag reaches the game as a held press on
    // the object under the finger, with the pointer following it.
    await presented(page, firstScene());
    const d = await dump(page);
    const target = d.objects.find((o) => o.activeInHierarchy && o.colliders);
    check(target, 'no object with a collider to drag in the first scene');
    const from = await page.evaluate((n) => window.gadget.locate(n), target.name);
    const to = { x: from.x + 100, y: from.y + 40 };
    const lift = await touchDrag(page, from, to);
    await page.waitForTimeout(100);
    const input = (await dump(page)).input;
    check(input.held && input.pressed === target.path, `the press went to ${input.pressed}, not ${target.path}`);
    const px = to.x * PHONE.deviceScaleFactor, py = (PHONE.viewport.height - to.y) * PHONE.deviceScaleFactor;
    check(Math.hypot(input.pointer[0] - px, input.pointer[1] - py) < 4, `the pointer is at ${input.pointer}, not ${px}, ${py}`);
    await lift();
    await waitFor(page, () => !window.gadget.dump().input.held);
  }
  noProblems(page);
});

// ---- a tool caught as it lands ----
// The finger comes down on the brush while it still flies in and stays down; once the
// brush has arrived it follows that same touch, with no second press. Whether a touch
// catches the brush in flight depends on how fast the page runs: an attempt that
// touches it too late (or misses it) is tried again on a fresh page.
test('a tool touched while it flies in follows that touch once it lands', async () => {
  if (!hasScene('LaptopScene1')) skip('no cleaning stage in the data yet');
  const brushDrag = () => {
    const b = window.gadget.dump().objects.find((o) => o.name === 'Brush');
    return !!b && b.behaviours.some((x) => x.type === 'LaptopScene1Drag');
  };
  const tries = [];
  for (let attempt = 0; attempt < 4; ++attempt) {
    const page = await openGame(PHONE, '?scene=LaptopScene1');
    await waitFor(page, () => window.gadget && window.gadget.locate('BrushBtn'));
    await touchTap(page, 'BrushBtn');
    // Late in its one-second flight, when it has all but settled where it will wait (it
    // moves less than a pixel and a half in a frame), and before its drag takes it.
    const caught = await page.evaluate(
      () =>
        new Promise((done) => {
          const began = performance.now();
          let last = null;
          const look = () => {
            const at = window.gadget.locate('Brush');
            if (at && last && performance.now() - began > 400 && Math.hypot(at.x - last.x, at.y - last.y) < 1.5)
              return done(at);
            last = at;
            requestAnimationFrame(look);
          };
          requestAnimationFrame(look);
        }),
    );
    const cdp = await page.context().newCDPSession(page);
    const touch = (type, p) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: p ? [{ ...p, id: 1 }] : [] });
    await touch('touchStart', caught);
    await waitFor(page, () => window.gadget.dump().input.held);
    // The press has reached the game: it is the brush's, and the brush has no drag yet.
    const state = await page.evaluate(() => {
      const d = window.gadget.dump();
      const b = d.objects.find((o) => o.name === 'Brush');
      return { pressed: d.input.pressed, landed: !!b && b.behaviours.some((x) => x.type === 'LaptopScene1Drag') };
    });
    if (!state.pressed || !state.pressed.endsWith('Brush') || state.landed) {
      tries.push(state.landed ? 'the brush had landed' : `the touch went to ${state.pressed}`);
      await touch('touchEnd');
      await cdp.detach();
      await page.context().close();
      continue;
    }
    await waitFor(page, brushDrag);
    await page.waitForTimeout(100);
    const landed = await page.evaluate(() => window.gadget.locate('Brush'));
    const by = { x: -120, y: -60 };
    for (let i = 1; i <= 12; ++i) {
      await page.waitForTimeout(20);
      await touch('touchMove', { x: caught.x + (by.x * i) / 12, y: caught.y + (by.y * i) / 12 });
    }
    await page.waitForTimeout(100);
    const now = await page.evaluate(() => window.gadget.locate('Brush'));
    const want = { x: landed.x + by.x, y: landed.y + by.y };
    check(Math.hypot(now.x - want.x, now.y - want.y) < 8,
      `the brush is at ${now.x}, ${now.y}, not at ${want.x}, ${want.y} where the touch carried it`);
    await touch('touchEnd');
    await cdp.detach();
    await waitFor(page, () => !window.gadget.dump().input.held);
    noProblems(page);
    return;
  }
  check(false, `no touch caught the brush in flight: ${tries.join('; ')}`);
});
// ---- end of: a tool caught as it lands ----

test('a stored setting is still there after a reload', async () => {
  const page = await openGame(DESKTOP);
  await presented(page, firstScene());
  check(await page.evaluate(() => window.gadget.setSetting('BGSoundStatusIsOff', 1)), 'the setting was not stored');
  const stored = await page.evaluate(() => localStorage.getItem('gadget-clinic.settings'));
  check(stored && JSON.parse(stored).BGSoundStatusIsOff === 1, `local storage holds ${stored}`);
  await page.reload();
  await presented(page, firstScene());
  const prefs = (await dump(page)).prefs;
  check(prefs.BGSoundStatusIsOff === 1, `after the reload the settings are ${JSON.stringify(prefs)}`);
  noProblems(page);
});

test('unreadable stored settings are set aside and the game starts', async () => {
  const context = await browser.newContext(DESKTOP);
  await context.addInitScript(() => {
    if (!sessionStorage.getItem('seeded')) {
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem('gadget-clinic.settings.bad', 'an earlier copy');
      // A zero and a lone surrogate: the set-aside copy keeps them exactly.
      localStorage.setItem('gadget-clinic.settings', '{"Privacy": 1, "\u0000\ud800": 2,');
    }
  });
  const page = await openGame(DESKTOP, '', context);
  await presented(page, firstScene());
  const [earlier, aside] = await page.evaluate(() =>
    ['', '.1'].map((n) => localStorage.getItem('gadget-clinic.settings.bad' + n)));
  check(earlier === 'an earlier copy', `the earlier set-aside copy became: ${earlier}`);
  check(aside === '{"Privacy": 1, "\u0000\ud800": 2,', `set aside: ${JSON.stringify(aside)}`);
  check((await dump(page)).prefs.Privacy === undefined, 'the broken settings were used');
});

test('back (the browser button or gesture) stays in the game', async () => {
  const page = await openGame(PHONE);
  await presented(page, firstScene());
  const url = page.url();
  await page.goBack();
  await page.goBack();
  await page.waitForTimeout(200);
  check(page.url() === url, `back left the game for ${page.url()}`);
  check(await page.evaluate(() => window.gadget.ended === null), 'the run ended');
  noProblems(page);
});

test('a hidden page pauses the game and its sound until it is shown again', async () => {
  const page = await openGame(DESKTOP);
  await presented(page, firstScene());
  const setHidden = (hidden) =>
    page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
  await setHidden(true);
  let d = await dump(page);
  check(d.paused && d.audio.paused, `hidden: engine paused ${d.paused}, sound paused ${d.audio.paused}`);
  await setHidden(false);
  await waitFor(page, () => !window.gadget.dump().paused);
  d = await dump(page);
  check(!d.audio.paused, 'the sound stays paused after the page is shown again');
  noProblems(page);
});

test('quitting from the exit prompt shows the goodbye screen', async () => {
  if (!hasScene('MainMenu')) skip('no MainMenu scene in the data yet');
  const page = await openGame(PHONE);
  await presented(page, 'MainMenu');
  await answerNote(page);
  await page.waitForTimeout(100);
  await page.keyboard.press('Escape');
  let yes = null;
  for (let i = 0; i < 50 && !(yes = await buttonFor(page, 'YesButton')); ++i) await page.waitForTimeout(50);
  check(yes, 'Escape did not open the exit prompt');
  await touchTap(page, yes);
  await waitFor(page, () => window.gadget.ended !== null);
  check(await page.locator('#goodbye').isVisible(), 'no goodbye screen after quitting');
  noProblems(page);
});

test('a tap on the star opens no tab until the grown-ups\' gate is answered', async () => {
  if (!hasScene('MainMenu')) skip('no MainMenu scene in the data yet');
  const context = await browser.newContext(PHONE);
  // Nothing leaves the machine: any address but the test site's gets a local stand-in.
  await context.route((url) => !url.href.startsWith(base), (route) => route.fulfill({ body: 'a store page' }));
  const tabs = [];
  context.on('page', (p) => tabs.push(p));
  const page = await openGame(PHONE, '', context);
  await presented(page, 'MainMenu');
  await answerNote(page);
  const star = await buttonFor(page, 'MainMenu.RateBtn');
  check(star, 'the menu has no star');
  await touchTap(page, star);
  await waitFor(page, () => window.gadget.locate('GateCard') !== null);
  await page.waitForTimeout(500);
  const links = (await dump(page)).links;
  check(links.length === 1 && links[0].state === 'waiting', 'the star\'s link is not waiting: ' + JSON.stringify(links));
  check(tabs.length === 1, `${tabs.length - 1} tab(s) opened before the gate was answered`);

  // A grown-up reads the sum and taps it.
  const text = (d, name) => d.objects.find((o) => o.path.endsWith(name)).text.text;
  const d = await dump(page);
  const words = ['zero', 'one', 'two', 'three', 'four', 'five', 'six', 'seven', 'eight', 'nine'];
  const [, a, b] = text(d, 'GateQuestion').match(/of (\w+) and (\w+)/);
  const sum = String(words.indexOf(a) + words.indexOf(b));
  const right = [1, 2, 3, 4].map((i) => 'GateAnswer' + i).find((n) => text(d, n + '/Label') === sum);
  check(right, `no answer shows ${sum}`);
  const opened = context.waitForEvent('page', { timeout: 5000 });
  await touchTap(page, right);
  const tab = await opened;
  check(tab.url().includes('details?id='), 'the new tab is not the store page: ' + tab.url());
  const after = (await dump(page)).links;
  check(after.length === 1 && after[0].state === 'opened', 'the link is not opened: ' + JSON.stringify(after));
  noProblems(page);
});

test('the service worker serves the game with the network cut', async () => {
  const context = await browser.newContext(DESKTOP);
  const page = await openGame(DESKTOP, '', context);
  await presented(page, firstScene());
  await waitFor(page, async () => {
    const r = await navigator.serviceWorker.ready;
    return r.active && r.active.state === 'activated' && (await caches.keys()).length > 0;
  });
  // Cut the network: the server goes away and the browser is offline.
  await new Promise((ok) => server.close(ok));
  server.closeAllConnections?.();
  await context.setOffline(true);
  try {
    await page.reload();
    await presented(page, firstScene());
    noProblems(page);
  } finally {
    await context.setOffline(false);
    server = await serve(site, server.port);
  }
});

// ---- scenarios ----

const demoList = join(data, 'scenarios', 'demo.list');
const scenarios = existsSync(demoList)
  ? readFileSync(demoList, 'utf8').split('\n').map((l) => l.replace(/#.*/, '').trim().split(/\s+/)).filter((w) => w[0])
  : [];

// Plays scenarios/NAME.txt natively headless and in the page; both must end well with the
// same state dump, which is returned (the headless one) and kept in playedBothWays.
const playedBothWays = new Map();
async function playBothWays(name, scene) {
  check(existsSync(native), `no native program at ${native} (build the release preset)`);
  const dir = mkdtempSync(join(tmpdir(), 'gc-web-'));
  try {
    const args = ['--headless', '--data', data, '--autoplay', name, '--seed', '1', '--prefs', dir, '--dump', join(dir, 'dump.json'),
                  '--screen', REFERENCE_SCREEN];
    if (scene) args.push('--scene', scene);
    execFileSync(native, args, { stdio: ['ignore', 'ignore', 'pipe'] });
    const expected = JSON.parse(readFileSync(join(dir, 'dump.json'), 'utf8'));
    const page = await openGame(REFERENCE, `?scenario=${name}&seed=1` + (scene ? `&scene=${scene}` : ''));
    // The whole laptop path is some 9000 frames; at 1920 x 1080 the page took nine minutes
    // for it on two cores while builds ran.
    await waitFor(page, () => window.gadget && window.gadget.ended, null, 20 * 60 * 1000);
    const ended = await page.evaluate(() => window.gadget.ended);
    check(ended.status === 0, `the scenario failed in the page (status ${ended.status}): ${page.problems.join('; ')}`);
    const diff = firstDifference(comparable(await dump(page)), comparable(expected));
    check(!diff, 'the dumps differ at ' + diff);
    // A whole path (the laptop's, the phone's): memory must come back at every stage.
    if (name === 'laptop' || name === 'phone') {
      const heap = await heapMb(page);
      figures.push(`heap after the ${name} path: ${heap.toFixed(1)} MB (budget ${HEAP_BUDGET_MB} MB)`);
      check(heap <= HEAP_BUDGET_MB, `the heap grew to ${heap.toFixed(1)} MB over the ${name} path`);
    }
    noProblems(page);
    playedBothWays.set(name, expected);
    return expected;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

for (const [name, scene] of scenarios) {
  test(`scenario ${name} reaches the same end in the page as headless`, async () => {
    await playBothWays(name, scene);
  });
}

// The laptop path from the menu through every stage to the end screen, whose Done stores
// "Select", and Home back to the menu. The demo's scenarios above include it; played there
// already, its end is not played again (the path takes minutes in the page).
test('the whole laptop path plays to the end screen in the page as headless', async () => {
  const path = join(data, 'scenarios', 'laptop.txt');
  if (!existsSync(path) || !readFileSync(path, 'utf8').includes('await-scene LaptopScene7'))
    skip('the laptop scenario does not reach the end screen yet');
  const end = playedBothWays.get('laptop') ?? (await playBothWays('laptop'));
  check(end.prefs?.Select === 1, `the end screen's Done was not reached ("Select" is ${end.prefs?.Select})`);
  check(end.scene === 'MainMenu', `the path ends in ${end.scene}, not back at the menu`);
});

// The phone path from the menu through every stage, the tools and meter stages twice, to
// the boxed phone's end screen and Home back to the menu; played with the demo's scenarios.
test('the whole phone path, both visits included, plays to the end screen in the page as headless', async () => {
  const end = playedBothWays.get('phone') ?? (await playBothWays('phone'));
  check(end.statics?.['SelectionScene.MobileCheking'] === 2, 'the path did not reach the second visits');
  check(end.scene === 'MainMenu', `the path ends in ${end.scene}, not back at the menu`);
});

// ---- the stage frame's buttons under a real finger ----
// One touch on Home in a stage only asks (its tick leaves), and a quick double tap on
// the cover stage's Done does not press the Next that comes up in the same place.

const objectActive = (page, name) => page.evaluate((n) => !!window.gadget.locate(n), name);

test('a touch on Home in a stage asks first; only its tick leaves for the menu', async () => {
  if (!hasScene('LaptopScene2')) skip('no LaptopScene2 scene in the data yet');
  const page = await openGame(PHONE, '?scene=LaptopScene2');
  await presented(page, 'LaptopScene2');
  await page.waitForTimeout(600);
  await touchTap(page, 'HomeBtn');
  await page.waitForTimeout(300);
  check((await dump(page)).scene === 'LaptopScene2', 'one touch on Home left the stage');
  check(await objectActive(page, 'HomeTick'), 'Home shows no tick');
  await touchTap(page, 'HomeTick');
  await activeScene(page, 'MainMenu');
  noProblems(page);
});

test('a quick double tap on Done in the cover stage does not press the Next under it', async () => {
  if (!hasScene('MobileProcessScene5')) skip('no MobileProcessScene5 scene in the data yet');
  const page = await openGame(PHONE, '?scene=MobileProcessScene5');
  await presented(page, 'MobileProcessScene5');
  await page.waitForTimeout(600);
  await touchTap(page, 'CoverBtn2');
  await waitFor(page, () => !!window.gadget.locate('DoneBtn'));
  await page.waitForTimeout(300);
  const done = await page.evaluate(() => window.gadget.locate('DoneBtn'));
  await page.touchscreen.tap(done.x, done.y);
  await page.waitForTimeout(60);
  await page.touchscreen.tap(done.x, done.y);
  await page.waitForTimeout(700);
  check((await dump(page)).scene === 'MobileProcessScene5', 'the second tap pressed Next and left the stage');
  check(await objectActive(page, 'NextBtn'), 'no Next after Done');
  await touchTap(page, 'NextBtn');
  await activeScene(page, 'LoadingScene');
  noProblems(page);
});

// ---- the run ----

check(existsSync(join(site, 'index.html')), `no site at ${site}: build the web preset first`);
server = await serve(site, 0);
base = `http://127.0.0.1:${server.port}/`;
browser = await launchBrowser();
{
  // The first WebGL context of a browser starts its GPU process, which a phone's running
  // browser has long done: do it before the pages are timed, and say what it took.
  const page = await browser.newPage();
  const ms = await page.evaluate(() => {
    const t = performance.now();
    document.createElement('canvas').getContext('webgl');
    return performance.now() - t;
  });
  figures.push(`the browser's first WebGL context (its GPU process starting): ${Math.round(ms)} ms`);
  await page.context().close();
}
let passed = 0, failed = 0;
const skipped = [];
for (const t of tests) {
  if (only && !t.name.includes(only)) continue;
  const started = Date.now();
  try {
    await t.fn();
    ++passed;
    console.log(`  ok    ${t.name} (${Date.now() - started} ms)`);
  } catch (e) {
    if (e instanceof Skip) {
      skipped.push(`${t.name}: ${e.message}`);
      console.log(`  skip  ${t.name}: ${e.message}`);
    } else {
      ++failed;
      console.log(`  FAIL  ${t.name}\n    ${String(e.message).split('\n').join('\n    ')}`);
    }
  } finally {
    for (const c of browser.contexts()) await c.close();
  }
}
await browser.close();
server.close();
for (const f of figures) console.log('  ' + f);
console.log(`web: ${passed} passed, ${failed} failed` + (skipped.length ? `, ${skipped.length} skipped` : ''));
process.exit(failed ? 1 : 0);

// Browser tests of the streamed site: the data that comes after the menu, the loading
// screen that waits for it, offline play from the service worker's copy, updates that
// replace the site while it is being copied, the build's same files from the same
// sources, and a start that fails.
//
//   node web/tests/stream.mjs [--site build/web/dist-test] [--played build/web/dist]
//                             [--only WORDS]
//
// The test site (dist-test) has the debug bridge (window.gadget); the played site (dist)
// is used where only the page's own signals are needed. Run after a web build.
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { cpSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { option, repo, site, launchBrowser, serve } from './browser.mjs';

const played = resolve(option('played', join(repo, 'build/web/dist')));
const only = option('only', '');

const PHONE = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

function check(ok, what) {
  if (!ok) throw new Error(what);
}
const tests = [];
const test = (name, fn) => tests.push({ name, fn });

let browser;

// A page in a fresh context (or the one given); console errors, page errors and the game's
// "error:" and unreadable-art lines are collected in page.problems.
async function open(url, context = null, device = PHONE) {
  context ??= await browser.newContext(device);
  const page = await context.newPage();
  watch(page);
  if (url) await page.goto(url);
  return page;
}
function watch(page) {
  page.problems = [];
  page.on('console', (m) => {
    const text = m.text();
    if (/^Failed to load resource: net::ERR_INTERNET_DISCONNECTED/.test(text)) return;  // a cut, as meant
    if (m.type() === 'error' || /^(gc: )?error:|cannot read sprite sheet|no such scene/.test(text))
      page.problems.push(`console ${m.type()}: ${text}`);
  });
  page.on('pageerror', (e) => page.problems.push('page error: ' + e.message));
}
const noProblems = (page) => check(page.problems.length === 0, 'the page reported problems:\n    ' + page.problems.join('\n    '));
const waitFor = (page, fn, arg, timeout = 20000) => page.waitForFunction(fn, arg, { timeout, polling: 50 });
// The same for a test that must wait on promises in the page (waitForFunction takes a
// returned promise for a true value).
async function until(page, fn, arg, timeout = 20000) {
  for (const end = Date.now() + timeout; ; await page.waitForTimeout(100)) {
    if (await page.evaluate(fn, arg).catch(() => false)) return;
    if (Date.now() > end) throw new Error('timed out waiting for ' + String(fn).slice(0, 120));
  }
}
const presentedMark = (page, scene) => waitFor(page, (s) => performance.getEntriesByName('gc-presented:' + s).length > 0, scene);
const dump = (page) => page.evaluate(() => window.gadget.dump());
const activeScene = (page, scene, timeout) => waitFor(page, (s) => window.gadget.dump()?.scene === s, scene, timeout);
const object = (d, name) => d.objects.find((o) => o.name === name);

async function buttonFor(page, op) {
  const d = await dump(page);
  const o = d.objects.find((x) => x.activeInHierarchy && x.button && x.button.onClick.some((b) => b.includes(op)));
  return o ? o.name : null;
}
async function tap(page, name) {
  const at = await page.evaluate((n) => window.gadget.locate(n), name);
  check(at, `no active object "${name}" to tap`);
  await page.touchscreen.tap(at.x, at.y);
}
// From a fresh start, once the menu is drawn: Accept on the note for grown-ups, then Play.
async function acceptAndPlay(page) {
  await presentedMark(page, 'MainMenu');
  let accept = null;
  for (let i = 0; i < 60 && !(accept = await buttonFor(page, 'ConcentAndPolicy.Accept')); ++i) await page.waitForTimeout(50);
  if (accept) await tap(page, accept);
  await waitFor(page, () => window.gadget.locate('PlayBtn'));
  await page.waitForTimeout(300);
  await tap(page, 'PlayBtn');
}

// From a fresh start to the laptop's loading screen: the note for grown-ups, Play, the laptop.
async function toLaptopLoading(page) {
  await acceptAndPlay(page);
  await activeScene(page, 'SelectionScene');
  await page.waitForTimeout(300);
  await tap(page, 'LaptopBtn');
  await activeScene(page, 'LoadingScene');
}

// The worker of this page's version has copied the site and controls the page.
const offlineCopyReady = (page) =>
  until(page, async () => {
    const r = await navigator.serviceWorker.getRegistration();
    return !!(r && r.active && r.active.state === 'activated' && navigator.serviceWorker.controller) &&
      (await caches.keys()).length > 0;
  }, null, 30000);

const sha = (bytes) => createHash('sha256').update(bytes).digest('hex');
const siteTable = (html) => JSON.parse(/<script id="site" type="application\/json">(.*?)<\/script>/s.exec(html)[1]);

// ---- waiting for data ----

test('a stage whose pack does not come waits at the loading screen, shows no connection, and plays once it comes', async () => {
  const context = await browser.newContext(PHONE);
  let mode = 'cut';
  await context.route(/LaptopScene1\.[0-9a-f]{10}\.pack$/, async (route) => {
    if (mode === 'cut') return route.abort('internetdisconnected');
    await new Promise((ok) => setTimeout(ok, 1500));  // then slow
    return route.continue();
  });
  const page = await open(server.url, context);
  await toLaptopLoading(page);
  // Past the usual 3.4 s: still loading, the bar short of its end, the picture up.
  await page.waitForTimeout(5000);
  let d = await dump(page);
  check(d.scene === 'LoadingScene', `the stage started without its data (scene ${d.scene})`);
  check(object(d, 'NoConnection')?.activeInHierarchy, 'the no-connection picture is not shown');
  const bar = object(d, 'FillingBar').sprite.size[0];
  check(bar < 10.09 * 0.98, `the bar reached ${bar} with nothing fetched`);
  mode = 'slow';
  // Once in, the bar ends with the advertisement this pass shows: a tap closes it.
  await waitFor(page, () => ['LaptopScene1', 'advertisement'].some((s) => {
    const d = window.gadget.dump();
    return d.scene === s || d.pausedFor.includes(s);
  }), null, 30000);
  if ((await dump(page)).scene !== 'LaptopScene1') {
    await page.waitForTimeout(1200);
    await page.touchscreen.tap(422, 195);
  }
  await activeScene(page, 'LaptopScene1');
  d = await dump(page);
  check(d.objects.some((o) => o.activeInHierarchy && o.sprite && o.sprite.name && o.scene === 'LaptopScene1'),
        'the stage shows no sprite');
  noProblems(page);
});

test('Play waits on the menu until the rest of the shell\'s art is in, then opens the selection with it', async () => {
  const context = await browser.newContext(PHONE);
  let release;
  const held = new Promise((ok) => (release = ok));
  await context.route(/shell\.[0-9a-f]{10}\.pack$/, async (route) => {
    await held;
    return route.continue();
  });
  const page = await open(server.url, context);
  await acceptAndPlay(page);
  await page.waitForTimeout(1500);
  check((await dump(page)).scene === 'MainMenu', 'the selection opened before its art came');
  release();
  await activeScene(page, 'SelectionScene');
  await page.waitForTimeout(300);
  const d = await dump(page);
  for (const name of ['LaptopBtn', 'MobileBtn'])
    check(object(d, name)?.activeInHierarchy, `the selection shows no ${name}`);
  check(d.objects.some((o) => o.activeInHierarchy && o.sprite?.name === 'bench'), 'the selection shows no bench');
  noProblems(page);
});

test('the menu does not wait for the sounds: with them held back it draws, and a tap is silent, never an error', async () => {
  const context = await browser.newContext(PHONE);
  await context.route(/sounds\.[0-9a-f]{10}\.pack$/, (route) => route.abort('internetdisconnected'));
  const page = await open(playedServer.url, context);
  await presentedMark(page, 'MainMenu');
  for (const [x, y] of [[422, 300], [300, 200], [600, 250]]) {
    await page.touchscreen.tap(x, y);
    await page.waitForTimeout(300);
  }
  check(await page.locator('#failed').isHidden(), 'the failure screen shows');
  noProblems(page);
});

// ---- offline ----

test('offline after a first visit: every stage starts, and both paths\' end stages play to their end screens', async () => {
  const context = await browser.newContext(PHONE);
  const page = await open(server.url, context);
  await presentedMark(page, 'MainMenu');
  await offlineCopyReady(page);
  const packs = JSON.parse(await page.evaluate(() => new TextDecoder().decode(FS.readFile('/data/packs.json'))));
  await context.setOffline(true);
  try {
    const stages = Object.keys(packs.scenes ?? {}).filter((s) => !['Demo', 'SelectionScene', 'LoadingScene'].includes(s));
    check(stages.length >= 12, `only ${stages.length} stages in packs.json`);
    for (const stage of stages) {
      await page.goto(server.url + '?scene=' + stage);
      await waitFor(page, (s) => window.gadget && s in window.gadget.presented, stage);
    }
    for (const end of ['LaptopScene7', 'MobileProcessScene6']) {
      await page.goto(server.url + `?scenario=${end}&scene=${end}&seed=1`);
      await waitFor(page, () => window.gadget && window.gadget.ended, null, 120000);
      const ended = await page.evaluate(() => window.gadget.ended);
      check(ended.status === 0, `${end} failed offline (status ${ended.status})`);
      check((await dump(page)).scene === 'MainMenu', `${end}'s end screen did not lead home`);
    }
  } finally {
    await context.setOffline(false);
  }
  noProblems(page);
});

// ---- updates ----

// A copy of the site as another build would make it: its first pack differs (so it has
// another name), and so do the page (marked `tag`) and the worker's version and hashes.
function otherVersion(from, tag) {
  const to = mkdtempSync(join(tmpdir(), 'gc-version-'));
  cpSync(from, to, { recursive: true });
  const indexOf = (dir) => readFileSync(join(dir, 'index.html'), 'utf8');
  const oldHtml = indexOf(from), table = siteTable(oldHtml), first = table.packs[0];
  const bytes = Buffer.concat([readFileSync(join(from, first.file)), Buffer.alloc(16)]);
  const name = `first.${sha(bytes).slice(0, 10)}.pack`;
  for (const ending of ['', '.gz', '.br']) rmSync(join(to, first.file + ending), { force: true });
  writeFileSync(join(to, name), bytes);
  const html = oldHtml.replaceAll(first.file, name)
    .replace(`"file":"${name}","size":${first.size}`, `"file":"${name}","size":${bytes.length}`)
    .replace('</body>', `<!-- ${tag} -->\n</body>`);
  writeFileSync(join(to, 'index.html'), html);
  let sw = readFileSync(join(from, 'sw.js'), 'utf8');
  const oldVersion = /VERSION\s*=\s*["']([0-9a-f]{16})["']/.exec(sw)[1];
  sw = sw.replaceAll(oldVersion, sha(tag).slice(0, 16))
    .replaceAll(sha(Buffer.from(oldHtml)), sha(Buffer.from(html)))
    .replaceAll(first.file, name).replaceAll(sha(readFileSync(join(from, first.file))), sha(bytes));
  writeFileSync(join(to, 'sw.js'), sw);
  for (const f of ['index.html', 'sw.js']) for (const ending of ['.gz', '.br']) rmSync(join(to, f + ending), { force: true });
  return to;
}

// The site becomes `then` as soon as the worker starts copying (its first request after
// the worker's own script), and answers slowly from then on.
function replaceWhileCopying(srv, then) {
  let copying = false, switched = false;
  srv.onRequest = async (req) => {
    if (req.url.startsWith('/sw.js')) {
      copying = true;
      return;
    }
    if (!copying) return;
    if (!switched) {
      switched = true;
      srv.root = then;
    }
    await new Promise((ok) => setTimeout(ok, 100));
  };
  return () => switched;
}

// What a worker's cache holds is one version whole: its page's table names files that are all there.
async function cachesWhole(page) {
  return page.evaluate(async () => {
    const out = [];
    for (const key of await caches.keys()) {
      const cache = await caches.open(key);
      const html = await (await cache.match('./'))?.text();
      if (!html) { out.push(`${key}: no page`); continue; }
      const table = JSON.parse(/<script id="site" type="application\/json">(.*?)<\/script>/s.exec(html)[1]);
      for (const f of [table.wasm, table.page, ...table.packs.map((p) => p.file)])
        if (!(await cache.match(f))) out.push(`${key}: ${f} is missing`);
    }
    return out;
  });
}
const pageTag = (page) => page.evaluate(() => (/<!-- (version-\w+) -->/.exec(document.documentElement.outerHTML) || [])[1] || 'version-a');

test('a site replaced while the worker copies it never gives a mixed or broken start', async () => {
  const b = otherVersion(site, 'version-b'), c = otherVersion(site, 'version-c');
  const srv = await serve(site, 0);
  const url = `http://127.0.0.1:${srv.port}/`;
  try {
    // A first visit whose copy meets the deploy of b: no mixed copy is kept.
    let switched = replaceWhileCopying(srv, b);
    const context = await browser.newContext(PHONE);
    const page = await open(url, context);
    await presentedMark(page, 'MainMenu');
    await waitFor(page, () => false, null, 3000).catch(() => {});
    check(switched(), 'the site was not replaced during the copy');
    let broken = await cachesWhole(page);
    check(broken.length === 0, 'a mixed copy was kept: ' + broken.join('; '));
    // Online again: b starts whole and is copied.
    srv.onRequest = null;
    await page.reload();
    await presentedMark(page, 'MainMenu');
    await offlineCopyReady(page);
    check((await pageTag(page)) === 'version-b', `the page is ${await pageTag(page)}, not version-b`);

    // A returning player: c lands while b's worker copies it, and then b is back: the copy of c
    // fails, and b stays, whole, offline too.
    srv.root = c;
    switched = replaceWhileCopying(srv, b);
    await page.reload();
    await presentedMark(page, 'MainMenu');
    await waitFor(page, () => false, null, 3000).catch(() => {});
    broken = await cachesWhole(page);
    check(broken.length === 0, 'a mixed copy was kept: ' + broken.join('; '));
    await context.setOffline(true);
    await page.reload();
    await presentedMark(page, 'MainMenu');
    check((await pageTag(page)) === 'version-b', `offline, the page is ${await pageTag(page)}, not version-b`);
    await context.setOffline(false);

    // c deployed for good: the next visit copies it, the one after starts it, offline too.
    srv.onRequest = null;
    srv.root = c;
    await page.reload();
    await presentedMark(page, 'MainMenu');
    await until(page, async () => {
      const r = await navigator.serviceWorker.getRegistration(), keys = await caches.keys();
      return r?.active?.state === 'activated' && keys.length === 1 &&
        (await (await (await caches.open(keys[0])).match('./')).text()).includes('version-c');
    }, null, 30000);
    await context.setOffline(true);
    await page.reload();
    await presentedMark(page, 'MainMenu');
    check((await pageTag(page)) === 'version-c', `offline after the update, the page is ${await pageTag(page)}, not version-c`);
    await context.setOffline(false);
    noProblems(page);
  } finally {
    srv.close();
    rmSync(b, { recursive: true, force: true });
    rmSync(c, { recursive: true, force: true });
  }
});

// ---- the build ----

test('the same sources give the same files, version included', async () => {
  const out = mkdtempSync(join(tmpdir(), 'gc-assemble-'));
  try {
    const build = resolve(site, '..');
    // The brotli copies are kept by content; let this run make its own.
    execFileSync('python3', [join(repo, 'web/assemble.py'), '--page', join(repo, 'web/page'), '--program', join(build, 'program'),
                             '--data', join(build, 'data'), '--rsvg', 'rsvg-convert', '--version', '0', '--out', out],
                 { stdio: ['ignore', 'ignore', 'inherit'] });
    for (const s of ['dist', 'dist-test']) {
      const mine = readdirSync(join(build, s)).sort(), again = readdirSync(join(out, s)).sort();
      check(JSON.stringify(mine) === JSON.stringify(again), `${s}: other files: ${again.filter((f) => !mine.includes(f)).join(', ')}`);
      for (const f of mine)
        check(readFileSync(join(build, s, f)).equals(readFileSync(join(out, s, f))), `${s}/${f} differs between two builds`);
    }
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
});

test('a first visit with no connection shows the no-connection picture and starts once the data comes', async () => {
  const context = await browser.newContext(PHONE);
  let cut = true;
  await context.route(/first\.[0-9a-f]{10}\.pack$/, (route) => (cut ? route.abort('internetdisconnected') : route.continue()));
  const page = await open(playedServer.url, context);
  await page.locator('#offline').waitFor({ state: 'visible' });
  cut = false;
  await presentedMark(page, 'MainMenu');
  check(await page.locator('#loading').isHidden(), 'the loading screen stays over the menu');
  noProblems(page);
});

// ---- a start that fails ----

test('a data error in the first scene shows the failure screen with a retry', async () => {
  const context = await browser.newContext(PHONE);
  await context.route(/first\.[0-9a-f]{10}\.pack$/, async (route) => {
    const body = Buffer.from(await (await route.fetch()).body());
    const length = body.readUInt32LE(0), header = JSON.parse(body.subarray(4, 4 + length).toString());
    let at = 4 + length;
    for (const [path, size] of header.files) {
      if (path === 'scenes/MainMenu.json') body.fill(0x20, at + 1, at + size), body.write('{', at);
      at += size;
    }
    return route.fulfill({ body, contentType: 'application/octet-stream' });
  });
  const page = await open(null, context);
  const problems = [];
  page.on('console', (m) => problems.push(m.text()));
  await page.goto(server.url);
  await waitFor(page, () => document.getElementById('failed').classList.contains('shown'));
  check(await page.locator('#retry').isVisible(), 'the failure screen has no retry');
  check(problems.some((t) => /MainMenu\.json/.test(t)), 'nothing says which file is at fault');
  // The retry starts again (here: the same fault, the same screen).
  await page.locator('#retry').click();
  await waitFor(page, () => document.getElementById('failed').classList.contains('shown'));
});

// ---- the run ----

check(existsSync(join(site, 'index.html')) && existsSync(join(played, 'index.html')), 'build the web preset first');
const server = await serve(site, 0);
server.url = `http://127.0.0.1:${server.port}/`;
const playedServer = await serve(played, 0);
playedServer.url = `http://127.0.0.1:${playedServer.port}/`;
browser = await launchBrowser();
let passed = 0, failed = 0;
for (const t of tests) {
  if (only && !t.name.includes(only)) continue;
  const started = Date.now();
  try {
    await t.fn();
    ++passed;
    console.log(`  ok    ${t.name} (${Date.now() - started} ms)`);
  } catch (e) {
    ++failed;
    console.log(`  FAIL  ${t.name}\n    ${String(e.message).split('\n').join('\n    ')}`);
  } finally {
    for (const c of browser.contexts()) await c.close();
  }
}
await browser.close();
server.close();
playedServer.close();
console.log(`stream: ${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);

// The test site in the three browser engines a phone runs: Chromium (Debian's, through
// playwright-core), Gecko (Debian's firefox-esr, in a window under Xvfb, through its own
// Marionette protocol) and WebKit (Debian's WebKitGTK, through its WebKitWebDriver). None
// of them is a browser of a test tool's own. In each engine:
//
//   - the first visit draws the first scene with no console error or warning of the
//     game's own making, and its service worker activates;
//   - the game starts again with the server gone (offline);
//   - a click on Accept, then on Play, reaches the selection scene, and the sound runs
//     after that first press;
//   - the demo scenario ends in the same state dump as natively headless;
//   - the played site (whose code, unlike the test site's, has been through the closure
//     compiler) draws its first visit with no problem either, and its worker activates;
//   - with --long, the whole paths (laptop, phone) too.
//
//   node web/tests/engines.mjs [--site build/web/dist-test] [--played build/web/dist]
//                              [--native build/release/gadget-clinic]
//                              [--engines chromium,firefox,webkit] [--long]
//
// One line per engine and check, the figures, then "engines: N passed, N failed". An
// engine that cannot start here fails, saying why.
//
// A few things an engine says are no fault of the game's (NOTICES below): they are
// counted among the figures. Any other error or warning fails, WebGL's among them (the
// renderer creates every texture with its pixels, so no engine has a partial upload into
// an uninitialised texture to warn of).
import { execFileSync, spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createServer, request as httpRequest } from 'node:http';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { argv, option, repo, site, native, comparable, decodePng, firstDifference, launchBrowser, serve } from './browser.mjs';

const data = join(site, '..', 'data');
const played = resolve(option('played', join(repo, 'build/web/dist')));
const engines = option('engines', 'chromium,firefox,webkit').split(',');
const long = argv.includes('--long');
const WINDOW = { width: 1024, height: 640 };
// Scenario runs draw every frame; a small window keeps software rendering quick.
const SMALL = { width: 640, height: 400 };

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
function check(ok, what) {
  if (!ok) throw new Error(what);
}
const work = mkdtempSync(join(tmpdir(), 'gc-engines-'));
const children = [];
function start(command, args, env = {}) {
  const child = spawn(command, args, { env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'pipe'] });
  child.output = '';
  const keep = (d) => (child.output = (child.output + d).slice(-20000));
  child.stdout.on('data', keep);
  child.stderr.on('data', keep);
  children.push(child);
  return child;
}
async function freePort() {
  const s = createServer().listen(0, '127.0.0.1');
  await new Promise((ok) => s.once('listening', ok));
  const { port } = s.address();
  await new Promise((ok) => s.close(ok));
  return port;
}
async function until(what, fn, timeout) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await fn();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out after ${timeout / 1000} s waiting for ${what}`);
    await sleep(100);
  }
}

// ---- the site, with a probe ----

// The page is served with a first script that keeps every console error and warning,
// uncaught error and failed load of the page in window.gcProblems: the one way to see
// them in every engine (WebKit's driver passes no console on, Firefox's parent process
// sees no console calls of a page). The service worker keeps that page too, so an
// offline start is watched the same way. The other files are served as they are.
const PROBE = `<script>(() => {
  const seen = (window.gcProblems = []);
  for (const level of ['error', 'warn']) {
    const original = console[level];
    console[level] = function (...args) {
      seen.push('console ' + level + ': ' + args.map(String).join(' '));
      return original.apply(this, args);
    };
  }
  addEventListener('error', (e) => seen.push(e.target && e.target !== window
    ? 'failed to load ' + (e.target.src || e.target.href) : 'page error: ' + e.message), true);
  addEventListener('unhandledrejection', (e) => seen.push('unhandled rejection: ' + e.reason));
})();</script>`;

// The worker copies the page only if it has the hash in its table: the served worker
// has the probed page's hash in place of the page's.
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');
let files, front, port;
async function startSite(root = site) {
  const original = readFileSync(join(root, 'index.html'));
  check(/<head>/i.test(original.toString('utf8')), 'the page has no <head> to put the probe in');
  const page = Buffer.from(original.toString('utf8').replace(/<head>/i, (h) => h + PROBE), 'utf8');
  const worker = readFileSync(join(root, 'sw.js'), 'utf8');
  check(worker.split(sha256(original)).length === 2, 'the service worker has no hash of the page');
  const probedWorker = worker.replace(sha256(original), sha256(page));
  files = await serve(root, 0);
  front = createServer((req, res) => {
    const url = new URL(req.url, 'http://x');
    if (url.pathname === '/' || url.pathname === '/index.html') {
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-cache' }).end(page);
      return;
    }
    if (url.pathname === '/sw.js') {
      res.writeHead(200, { 'Content-Type': 'text/javascript; charset=utf-8', 'Cache-Control': 'no-cache' }).end(probedWorker);
      return;
    }
    const upstream = httpRequest({ port: files.port, host: '127.0.0.1', path: req.url, method: req.method, headers: req.headers },
                                 (r) => {
                                   res.writeHead(r.statusCode, r.headers);
                                   r.pipe(res);
                                 });
    upstream.on('error', () => res.destroy());
    req.pipe(upstream);
  });
  await new Promise((ok) => front.listen(port ?? 0, '127.0.0.1', ok));
  port = front.address().port;
}
async function stopSite() {
  await new Promise((ok) => front.close(ok));
  front.closeAllConnections?.();
  files.close();
  files.closeAllConnections?.();
}
const base = () => `http://127.0.0.1:${port}/`;

// ---- a display and a sound sink for the engines that need them ----

async function startDisplay() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                     { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  children.push(xvfb);
  let text = '';
  xvfb.stdio[3].on('data', (d) => (text += d));
  await until('Xvfb to start', () => /\n/.test(text), 20000);
  return ':' + text.trim();
}

// A null sink, so that the engines open a real sound device (none is on the machine).
async function startSound() {
  const dir = join(work, 'pulse');
  const socket = join(dir, 'native');
  const pulse = start('pulseaudio', ['-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no',
                                     '--load=module-null-sink', `--load=module-native-protocol-unix socket=${socket} auth-anonymous=1`],
                      { HOME: dir, XDG_RUNTIME_DIR: dir });
  try {
    await until('pulseaudio to start', () => existsSync(socket), 10000);
  } catch (e) {
    throw new Error(e.message + ': ' + pulse.output.slice(-500));
  }
  return 'unix:' + socket;
}

// ---- the engines: each open(url), run(fn, arg) (an async function's source, run in the
// page, its result returned), click(x, y) in CSS pixels, screenshot() (PNG bytes),
// problems() (what the engine itself reported since the last call) and close() ----

async function chromium() {
  const browser = await launchBrowser();
  const context = await browser.newContext({ viewport: WINDOW });
  const page = await context.newPage();
  const seen = [];
  page.on('console', (m) => {
    if (m.type() === 'error' || m.type() === 'warning') seen.push(`console ${m.type()}: ${m.text()}`);
  });
  page.on('pageerror', (e) => seen.push('page error: ' + e.message));
  return {
    version: browser.version(),
    open: (url) => page.goto(url),
    run: (fn, arg) => page.evaluate(`(${fn})(${JSON.stringify(arg)})`),
    click: (x, y) => page.mouse.click(x, y),
    resize: (size) => page.setViewportSize(size),
    screenshot: () => page.screenshot(),
    problems: async () => seen.splice(0),
    close: () => browser.close(),
  };
}

// Marionette: length-prefixed JSON, [0, id, command, parameters] answered by
// [1, id, error, result].
async function marionette(port) {
  const socket = connect(port, '127.0.0.1');
  socket.setEncoding('utf8');
  let buffer = '', next = 0;
  const waiting = new Map();
  let hello;
  const greeted = new Promise((ok) => (hello = ok));
  socket.on('data', (d) => {
    buffer += d;
    for (;;) {
      const colon = buffer.indexOf(':');
      if (colon < 0) return;
      const length = Number(buffer.slice(0, colon));
      // Lengths count bytes; the buffer holds characters.
      const bytes = Buffer.from(buffer.slice(colon + 1), 'utf8');
      if (bytes.length < length) return;
      const message = JSON.parse(bytes.subarray(0, length).toString('utf8'));
      buffer = bytes.subarray(length).toString('utf8');
      if (!Array.isArray(message)) hello();
      else {
        const [, id, error, result] = message;
        const w = waiting.get(id);
        waiting.delete(id);
        if (error) w.fail(new Error(`${error.error}: ${error.message}`));
        else w.ok(result);
      }
    }
  });
  await new Promise((ok, fail) => socket.once('connect', ok).once('error', fail));
  await greeted;
  const send = (command, parameters = {}) =>
    new Promise((ok, fail) => {
      const id = ++next;
      waiting.set(id, { ok, fail });
      const text = JSON.stringify([0, id, command, parameters]);
      socket.write(Buffer.byteLength(text) + ':' + text);
    });
  return { send, close: () => socket.end() };
}

async function firefox(display, sound) {
  const profile = join(work, 'firefox');
  rmSync(profile, { recursive: true, force: true });
  const prefs = {
    'marionette.port': 0,  // any free port, written to MarionetteActivePort
    'browser.shell.checkDefaultBrowser': false,
    'browser.startup.homepage_override.mstone': 'ignore',
    'browser.startup.page': 0,
    'app.update.disabledForTesting': true,
    'datareporting.policy.dataSubmissionEnabled': false,
    'datareporting.healthreport.uploadEnabled': false,
    'toolkit.telemetry.enabled': false,
    'network.captive-portal-service.enabled': false,
    'network.connectivity-service.enabled': false,
    'extensions.update.enabled': false,
    'browser.safebrowsing.malware.enabled': false,
    'browser.safebrowsing.phishing.enabled': false,
    'browser.safebrowsing.downloads.enabled': false,
    'browser.region.update.enabled': false,
    'browser.search.update': false,
    // As on a phone: sound waits for a first press.
    'media.autoplay.default': 1,
    'media.autoplay.block-webaudio': true,
  };
  mkdirSync(profile, { recursive: true });
  writeFileSync(join(profile, 'user.js'),
                Object.entries(prefs).map(([k, v]) => `user_pref(${JSON.stringify(k)}, ${JSON.stringify(v)});\n`).join(''));
  const binary = ['firefox-esr', 'firefox'].find((b) => {
    try {
      execFileSync('sh', ['-c', `command -v ${b}`], { stdio: 'ignore' });
      return true;
    } catch {
      return false;
    }
  });
  check(binary, 'no firefox-esr on PATH: run script/bootstrap');
  const fx = start(binary, ['--marionette', '-remote-allow-system-access', '--no-remote', '--profile', profile,
                            '--width', String(WINDOW.width), '--height', String(WINDOW.height), 'about:blank'],
                   { DISPLAY: display, PULSE_SERVER: sound, MOZ_CRASHREPORTER_DISABLE: '1' });
  const portFile = join(profile, 'MarionetteActivePort');
  try {
    await until('Firefox to open Marionette', () => existsSync(portFile) && readFileSync(portFile, 'utf8').trim(), 60000);
  } catch (e) {
    throw new Error(e.message + ': ' + fx.output.slice(-800));
  }
  const m = await marionette(Number(readFileSync(portFile, 'utf8')));
  const session = await m.send('WebDriver:NewSession', { capabilities: { alwaysMatch: { pageLoadStrategy: 'eager' } } });
  await m.send('WebDriver:SetWindowRect', { width: WINDOW.width, height: WINDOW.height });
  const inChrome = async (script, args = []) => {
    await m.send('Marionette:SetContext', { value: 'chrome' });
    try {
      return (await m.send('WebDriver:ExecuteScript', { script, args })).value;
    } finally {
      await m.send('Marionette:SetContext', { value: 'content' });
    }
  };
  return {
    version: session.capabilities.browserVersion,
    open: (url) => m.send('WebDriver:Navigate', { url }),
    run: async (fn, arg) => {
      const r = await m.send('WebDriver:ExecuteAsyncScript', {
        script: `const done = arguments[1];
                 Promise.resolve().then(() => (${fn})(arguments[0])).then((v) => done({ v }), (e) => done({ e: String(e) }));`,
        args: [arg], scriptTimeout: 600000,
      });
      if (r.value.e) throw new Error(r.value.e);
      return r.value.v;
    },
    click: (x, y) => pointerClick((actions) => m.send('WebDriver:PerformActions', { actions }), x, y)
      .then(() => m.send('WebDriver:ReleaseActions')),
    resize: (size) => m.send('WebDriver:SetWindowRect', size),
    screenshot: async () => Buffer.from((await m.send('WebDriver:TakeScreenshot', { full: false })).value, 'base64'),
    // The browser's console: the errors and warnings of the site's pages and worker,
    // WebGL's among them (console calls are the probe's); then cleared.
    problems: () => inChrome(`
      const site = arguments[0], out = [];
      for (const m of Services.console.getMessageArray()) {
        // The browser's own pages aside, all there is is the site (WebGL's warnings and
        // WebAssembly's name no file).
        if (!(m instanceof Ci.nsIScriptError) || m.isFromChromeContext) continue;
        if (m.sourceName && !m.sourceName.startsWith(site)) continue;
        if (m.flags & Ci.nsIScriptError.infoFlag) continue;
        out.push((m.flags & Ci.nsIScriptError.warningFlag ? 'warning' : 'error') + ' [' + m.category + ']: ' + m.errorMessage);
      }
      Services.console.reset();
      return out;`, [base()]),
    close: async () => {
      await m.send('Marionette:Quit').catch(() => {});
      m.close();
      fx.kill();
    },
  };
}

function pointerClick(perform, x, y) {
  return perform([{
    type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
    actions: [
      { type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport', duration: 0 },
      { type: 'pointerDown', button: 0 }, { type: 'pause', duration: 50 }, { type: 'pointerUp', button: 0 },
    ],
  }]);
}

function miniBrowser() {
  for (const dir of readdirSync('/usr/lib')) {
    for (const version of ['webkit2gtk-4.1', 'webkit2gtk-4.0', 'webkitgtk-6.0']) {
      const path = join('/usr/lib', dir, version, 'MiniBrowser');
      if (existsSync(path)) return path;
    }
  }
  return null;
}

// WebDriver over HTTP, as WebKitWebDriver speaks it.
async function webkit(display, sound) {
  const binary = miniBrowser();
  check(binary, 'no WebKitGTK MiniBrowser: run script/bootstrap (webkit2gtk-driver)');
  const driverPort = await freePort();
  const driver = start('WebKitWebDriver', [`--port=${driverPort}`], { DISPLAY: display, PULSE_SERVER: sound });
  const call = async (method, path, body) => {
    const r = await fetch(`http://127.0.0.1:${driverPort}${path}`, {
      method, headers: { 'Content-Type': 'application/json' }, body: body && JSON.stringify(body),
    });
    const answer = await r.json();
    if (answer.value && answer.value.error) throw new Error(`${answer.value.error}: ${answer.value.message}`);
    return answer.value;
  };
  try {
    await until('WebKitWebDriver to listen', () => call('GET', '/status').then((s) => s.ready, () => false), 20000);
  } catch (e) {
    throw new Error(e.message + ': ' + driver.output.slice(-800));
  }
  const session = await call('POST', '/session', {
    capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: ['--automation'] } } },
  });
  const s = `/session/${session.sessionId}`;
  await call('POST', s + '/timeouts', { script: 600000 });
  await call('POST', s + '/window/rect', { width: WINDOW.width, height: WINDOW.height });
  return {
    version: session.capabilities.browserVersion,
    open: (url) => call('POST', s + '/url', { url }),
    run: async (fn, arg) => {
      const r = await call('POST', s + '/execute/async', {
        script: `const done = arguments[1];
                 Promise.resolve().then(() => (${fn})(arguments[0])).then((v) => done({ v }), (e) => done({ e: String(e) }));`,
        args: [arg],
      });
      if (r.e) throw new Error(r.e);
      return r.v;
    },
    click: (x, y) => pointerClick((actions) => call('POST', s + '/actions', { actions }), x, y)
      .then(() => call('DELETE', s + '/actions')),
    resize: (size) => call('POST', s + '/window/rect', size),
    screenshot: async () => Buffer.from(await call('GET', s + '/screenshot'), 'base64'),
    problems: async () => [],  // the driver passes no console on: the probe sees it
    close: async () => {
      await call('DELETE', s).catch(() => {});
      driver.kill();
    },
  };
}

// ---- what each engine is asked ----

const hasScene = (name) => existsSync(join(data, 'scenes', name + '.json'));
const firstScene = () => (hasScene('MainMenu') ? 'MainMenu' : 'Demo');
const figures = [];

// What an engine says that is no fault of the game's: each is counted among the figures.
const NOTICES = [
  // The engine holding the sound until a first press, which is what a phone does and
  // what the Accept check below sees released.
  ['sound held until a press', /AudioContext was prevented from starting automatically/],
  // Firefox on WebAssembly's first form of exceptions, the one this Emscripten makes
  // and the phones of a few years ago run.
  ['first-form WebAssembly exceptions', /WebAssembly exception handling 'try' instruction is deprecated/],
];

// The page's and the engine's problems since the last look: any but the notices fails.
async function noProblems(b, where) {
  const page = (await b.run(() => (window.gcProblems || []).splice(0))) ?? [];
  const rest = [];
  const counted = new Map();
  for (const p of [...page, ...(await b.problems())]) {
    const notice = NOTICES.find(([, pattern]) => pattern.test(p));
    if (notice) counted.set(notice[0], (counted.get(notice[0]) ?? 0) + 1);
    else rest.push(p);
  }
  for (const [what, n] of counted) b.notices.set(what, (b.notices.get(what) ?? 0) + n);
  check(rest.length === 0, `${where}: the page reported problems:\n    ` + rest.join('\n    '));
}

// The page's mark of a scene's first frame: the test site and the played one both make it.
const presented = (b, scene, timeout = 120000) =>
  until(`the first frame of ${scene}`, () => b.run((s) => performance.getEntriesByName('gc-presented:' + s).length > 0, scene), timeout);
const dump = (b) => b.run(() => window.gadget.dump());

async function buttonFor(b, op) {
  const d = await dump(b);
  const o = d.objects.find((x) => x.activeInHierarchy && x.button && x.button.onClick.some((c) => c.includes(op)));
  return o ? o.name : null;
}
async function clickObject(b, name) {
  const at = await b.run((n) => window.gadget.locate(n), name);
  check(at, `no active object "${name}" to click`);
  await b.click(at.x, at.y);
}

// Sampled pixels of a drawn frame: a blank or one-colour canvas has a handful of colours.
function colours(png) {
  const image = decodePng(png), seen = new Set();
  for (let y = 4; y < image.height; y += 16)
    for (let x = 4; x < image.width; x += 16) seen.add(image.pixel(x, y).slice(0, 3).map((c) => c >> 3).join());
  return seen.size;
}

// Whether the page's element of that id takes up room on the screen (a function's source,
// run in the page).
const shown = (id) => {
  const e = document.getElementById(id);
  return !!e && e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
};

async function firstVisit(b) {
  await b.open(base());
  const scene = firstScene();
  await presented(b, scene);
  await sleep(500);
  check(!(await b.run(shown, 'loading')), 'the loading screen is still shown');
  const n = colours(await b.screenshot());
  check(n >= 16, `the frame of ${scene} has ${n} colours: not drawn`);
  await noProblems(b, 'first visit');
  // Once every pack is in, the page starts the worker, which copies this version whole
  // and takes over the page.
  try {
    await until('the service worker to activate with this version copied whole', () => b.run(offlineCopyReady), 120000);
  } catch (e) {
    throw new Error(e.message + ': ' + (await b.run(workerState)));
  }
  await noProblems(b, 'first visit, once the worker has copied the site');
}

// Whether the worker is active and controls the page, and its copy holds this page's
// version whole: the page and every file its table names (a function's source, run in
// the page).
const offlineCopyReady = async () => {
  const r = await navigator.serviceWorker.getRegistration();
  if (!(r && r.active && r.active.state === 'activated' && navigator.serviceWorker.controller)) return false;
  const table = document.getElementById('site').textContent;
  for (const key of await caches.keys()) {
    const cache = await caches.open(key);
    const html = await (await cache.match('./'))?.text();
    const copied = html && /<script id="site" type="application\/json">(.*?)<\/script>/s.exec(html);
    if (!copied || copied[1] !== table) continue;
    const names = JSON.parse(table);
    const wanted = [names.wasm, names.page, ...names.packs.map((p) => p.file)];
    if ((await Promise.all(wanted.map((f) => cache.match(f)))).every((hit) => hit)) return true;
  }
  return false;
};
const workerState = async () => {
  const r = await navigator.serviceWorker.getRegistration();
  if (!r) return 'no worker registered (not every pack is in?)';
  const w = (x) => x && x.state;
  return `worker installing ${w(r.installing)}, waiting ${w(r.waiting)}, active ${w(r.active)}, ` +
    `controller ${!!navigator.serviceWorker.controller}, caches ${JSON.stringify(await caches.keys())}`;
};

// Whether the page holds every pack of its version (a function's source, run in the page).
// A page left while it still fetches packs from the worker's copy has those requests cut
// short, which Firefox reports as the worker's error on the next page.
const everyPackIn = () =>
  JSON.parse(document.getElementById('site').textContent).packs.every((p) => Module.gcPack(p.name)[0] === 1);

async function offlineStart(b) {
  await stopSite();
  try {
    await b.open(base());
    await presented(b, firstScene());
    check(!(await b.run(shown, 'failed')), 'the failure screen is shown');
    await until('every pack from the copy', () => b.run(everyPackIn), 60000);
    await noProblems(b, 'offline start');
  } finally {
    await startSite();
  }
}

async function acceptAndPlay(b) {
  check(hasScene('MainMenu'), 'no MainMenu scene in the data');
  await b.run(() => localStorage.clear());
  await b.open(base());
  await presented(b, 'MainMenu');
  await until('the sound device', () => b.run(() => typeof AL !== 'undefined' && Object.keys(AL.contexts).length > 0), 30000);
  const before = await b.run(() => Object.values(AL.contexts).map((c) => c.audioCtx.state).join());
  const accept = await until('the Accept button', () => buttonFor(b, 'ConcentAndPolicy.Accept'), 30000);
  await clickObject(b, accept);
  const after = await until('the sound to run after the first press',
                            () => b.run(() => Object.values(AL.contexts).every((c) => c.audioCtx.state === 'running')), 10000)
    .then(() => 'running', () => b.run(() => Object.values(AL.contexts).map((c) => c.audioCtx.state).join()));
  check(after === 'running', `after the first press the sound is ${after}`);
  figures.push(`${b.name}: sound ${before} before the first press, ${after} after it`);
  await until('the note for grown-ups to close', async () => !(await buttonFor(b, 'ConcentAndPolicy.Accept')), 10000);
  const play = await until('the Play button', () => buttonFor(b, 'PlayBtn'), 10000);
  await clickObject(b, play);
  await until('the selection scene', () => b.run(() => window.gadget.dump().scene === 'SelectionScene'), 30000);
  await until('every pack', () => b.run(everyPackIn), 60000);
  await noProblems(b, 'Accept and Play');
}

// The played site's first visit, served on a port of its own (another origin, with its
// own worker and storage); the test site is served again after it.
async function playedFirstVisit(b) {
  await stopSite();
  const testPort = port;
  port = undefined;
  try {
    await startSite(played);
    await firstVisit(b);
  } finally {
    await stopSite();
    port = testPort;
    await startSite();
  }
}

// A scenario in the page and natively headless on a screen of the canvas's size.
async function scenario(b, name, timeout) {
  await b.run(() => localStorage.clear());
  await b.resize(SMALL);
  await b.open(base() + `?scenario=${name}&seed=1`);
  const started = Date.now();
  await until(`the ${name} scenario to end`, () => b.run(() => window.gadget && window.gadget.ended), timeout);
  const ended = await b.run(() => window.gadget.ended);
  check(ended.status === 0, `the ${name} scenario failed in the page (status ${ended.status})`);
  const page = await dump(b);
  const dir = mkdtempSync(join(work, 'native-'));
  const out = join(dir, 'dump.json');
  execFileSync(native, ['--headless', '--data', data, '--autoplay', name, '--seed', '1', '--prefs', dir, '--dump', out,
                        '--screen', page.camera.screen.join('x')], { stdio: ['ignore', 'ignore', 'pipe'] });
  const diff = firstDifference(comparable(page), comparable(JSON.parse(readFileSync(out, 'utf8'))));
  check(!diff, `the ${name} dumps differ at ${diff}`);
  figures.push(`${b.name}: the ${name} scenario at ${page.camera.screen.join(' x ')} in ${((Date.now() - started) / 1000).toFixed(0)} s`);
  await noProblems(b, `the ${name} scenario`);
}

const checks = [
  ['draws the first visit with no problems, and its service worker activates', firstVisit],
  ['starts again offline', offlineStart],
  ['a click on Accept and Play reaches the selection scene, with sound after the first press', acceptAndPlay],
  ['the demo ends in the same state dump as headless', (b) => scenario(b, 'demo', 10 * 60 * 1000)],
  ['the played site draws its first visit with no problems, and its service worker activates', playedFirstVisit],
];
if (long) {
  for (const path of ['laptop', 'phone'])
    checks.push([`the whole ${path} path ends in the same state dump as headless`, (b) => scenario(b, path, 60 * 60 * 1000)]);
}

// ---- the run ----

check(existsSync(join(site, 'index.html')), `no site at ${site}: build the web preset first`);
check(existsSync(join(played, 'index.html')), `no site at ${played}: build the web preset first`);
check(existsSync(native), `no native program at ${native}: build the release preset first`);
let passed = 0, failed = 0;
const finish = () => {
  for (const c of children) c.kill('SIGKILL');
  rmSync(work, { recursive: true, force: true });
};
process.on('exit', finish);
try {
  const display = engines.some((e) => e !== 'chromium') ? await startDisplay() : null;
  const sound = engines.some((e) => e !== 'chromium') ? await startSound() : null;
  const open = { chromium: () => chromium(), firefox: () => firefox(display, sound), webkit: () => webkit(display, sound) };
  const names = { chromium: 'Chromium', firefox: 'Firefox', webkit: 'WebKit' };
  for (const engine of engines) {
    check(open[engine], `no engine "${engine}" (chromium, firefox, webkit)`);
    port = undefined;
    await startSite();
    let b = null;
    try {
      b = await open[engine]();
      b.name = names[engine];
      b.notices = new Map();
      figures.push(`${b.name} ${b.version}`);
    } catch (e) {
      ++failed;
      console.log(`  FAIL  ${names[engine]}: cannot start it: ${e.message}`);
    }
    for (const [what, fn] of b ? checks : []) {
      const started = Date.now();
      try {
        await fn(b);
        ++passed;
        console.log(`  ok    ${b.name}: ${what} (${Date.now() - started} ms)`);
      } catch (e) {
        ++failed;
        console.log(`  FAIL  ${b.name}: ${what}\n    ${String(e.message).split('\n').join('\n    ')}`);
      }
    }
    for (const [what, n] of b?.notices ?? [])
      figures.push(`${b.name}: ${n} notice(s) of ${what}`);
    await b?.close().catch(() => {});
    await stopSite();
  }
} catch (e) {
  ++failed;
  console.log(`  FAIL  ${e.message}`);
}
for (const f of figures) console.log('  ' + f);
console.log(`engines: ${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);

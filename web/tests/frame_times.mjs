// How long the program's frame callback takes in the page while a child scrubs, on a cheap
// phone: the CPU slowed 6 times (CDP's Emulation.setCPUThrottlingRate) and a 2340 x 1080
// screen in landscape. Each scrubbing stage is played by its own scenario in the test
// site as a person watches it (?scenario=NAME&watch=1: one frame per animation frame, each
// of 1/60 s as in the headless run, so that the scenario plays the stage to its end; the
// stage's data fetched first); the CPU is slowed once the stage has drawn
// its first frame, and every animation-frame callback from then to the end of
// the stage is timed (performance.now() around the callback: the game's frame, its
// drawing calls included, not the browser's compositing). Prints the median, the 95th
// percentile and the longest callback of each stage, over several runs.
//
//   node web/tests/frame_times.mjs [--runs 3] [--cpu 6] [--site build/web/dist-test] [--profile N]
//                                  [STAGE ...] (default the dusty stages LaptopScene1 MobileProcessScene1)
//
// --profile N also samples the page's CPU (CDP's profiler) over the timed frames and
// prints the N functions with the most time of their own, per stage. The code has names
// in a build linked with --profiling-funcs.
import { argv, launchBrowser, option, serve, site } from './browser.mjs';

const runs = Math.max(1, parseInt(option('runs', '3'), 10) || 1);
const cpu = Math.max(1, Number(option('cpu', '6')) || 1);
const profileTop = parseInt(option('profile', '0'), 10) || 0;
const stages = argv.filter((a, i) => !a.startsWith('--') && !argv[i - 1]?.startsWith('--'));
if (!stages.length) stages.push('LaptopScene1', 'MobileProcessScene1');

const PHONE = { viewport: { width: 780, height: 360 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// Put in the page before its scripts: each animation-frame callback timed, once the test
// says so (window.gcTiming = true).
function timeFrames() {
  window.gcFrames = [];
  window.gcTiming = false;
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) =>
    request((now) => {
      if (!window.gcTiming) return callback(now);
      const start = performance.now();
      try {
        return callback(now);
      } finally {
        window.gcFrames.push(performance.now() - start);
      }
    });
}

const server = await serve(site, 0);
const browser = await launchBrowser();
const results = Object.fromEntries(stages.map((s) => [s, []]));
const selfTimes = Object.fromEntries(stages.map((s) => [s, new Map()]));

// Each function's own time (ms) in a CDP profile, added into a map by name.
function addSelfTimes(profile, into) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const counts = new Map();
  for (const id of profile.samples) counts.set(id, (counts.get(id) || 0) + 1);
  const perSample = (profile.endTime - profile.startTime) / 1000 / Math.max(1, profile.samples.length);
  for (const [id, n] of counts) {
    const f = byId.get(id).callFrame;
    const name = f.functionName || `(${f.url.split('/').pop() || 'program'})`;
    into.set(name, (into.get(name) || 0) + n * perSample);
  }
}
for (let run = 0; run < runs; ++run) {
  for (const stage of stages) {
    const context = await browser.newContext(PHONE);
    const page = await context.newPage();
    await page.addInitScript(timeFrames);
    await page.goto(`http://127.0.0.1:${server.port}/?scenario=${stage}&watch=1&dt=0.016666667&seed=1&scene=${stage}`);
    const wait = (fn, arg) => page.waitForFunction(fn, arg, { timeout: 120000, polling: 50 });
    await wait((s) => window.gadget && s in window.gadget.presented, stage);
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: cpu });
    if (profileTop) {
      await cdp.send('Profiler.enable');
      await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
      await cdp.send('Profiler.start');
    }
    await page.evaluate(() => (window.gcTiming = true));
    await wait(() => 'LoadingScene' in window.gadget.presented);
    if (profileTop) addSelfTimes((await cdp.send('Profiler.stop')).profile, selfTimes[stage]);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    results[stage].push(...(await page.evaluate(() => window.gcFrames)));
    await context.close();
  }
}
await browser.close();
server.close();

const at = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
console.log(`CPU x${cpu}, 2340 x 1080 landscape; ${runs} runs of each stage`);
for (const stage of stages) {
  const sorted = [...results[stage]].sort((a, b) => a - b);
  const ms = (v) => v.toFixed(1).padStart(6);
  console.log(`  ${stage.padEnd(20)} ${String(sorted.length).padStart(5)} frames: median ${ms(at(sorted, 0.5))} ms,` +
              ` p95 ${ms(at(sorted, 0.95))} ms, longest ${ms(sorted[sorted.length - 1])} ms`);
  if (!profileTop) continue;
  const top = [...selfTimes[stage]].sort((a, b) => b[1] - a[1]).slice(0, profileTop);
  for (const [name, t] of top) console.log(`      ${t.toFixed(0).padStart(7)} ms  ${name}`);
}

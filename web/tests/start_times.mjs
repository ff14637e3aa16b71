// How soon the menu's first frame is drawn, as the median of several loads (one figure
// says little on a shared machine), on a cheap phone: the CPU slowed 4 times (CDP's
// Emulation.setCPUThrottlingRate), a slow 4G link (1.6 Mbps down, 750 kbps up, 150 ms
// round trip) and a 2340 x 1080 screen in landscape. For each site: a first visit in a
// fresh browser context, then, once the service worker holds the site, a second visit
// from its copy; and the bytes that came before the first frame on the first visit (as
// sent, compressed). The browser's GPU process has started already, as a phone's running
// browser has. Sites given together are loaded in turns, so that they meet the same load.
//
//   node web/tests/start_times.mjs [--runs 5] [--cpu 4] [--unthrottled] [SITE ...]
//                                  (default build/web/dist, the site people play)
//
// The first frame is the page's mark of Module.onPresented("MainMenu") (gc-presented:MainMenu
// in the page's performance timeline). Where the time went is printed too, from the page's
// other marks: the code compiled (gc-compiled), the first pack's files written
// (gc-data), main() begun (gc-main).
import { join, resolve } from 'node:path';
import { launchBrowser, serve } from './browser.mjs';

const argv = process.argv.slice(2);
let runs = 5, cpu = 4, throttled = true;
const sites = [];
for (let i = 0; i < argv.length; ++i) {
  if (argv[i] === '--runs') runs = Math.max(1, parseInt(argv[++i], 10) || 1);
  else if (argv[i] === '--cpu') cpu = Math.max(1, Number(argv[++i]) || 1);
  else if (argv[i] === '--unthrottled') throttled = false;
  else sites.push(resolve(argv[i]));
}
if (!sites.length) sites.push(join(resolve(new URL('../..', import.meta.url).pathname), 'build/web/dist'));

const PHONE = { viewport: { width: 780, height: 360 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const SLOW_4G = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 };

const servers = await Promise.all(sites.map((site) => serve(site, 0)));
const browser = await launchBrowser();
{
  const page = await browser.newPage();
  await page.evaluate(() => document.createElement('canvas').getContext('webgl'));
  await page.context().close();
}

async function throttle(page) {
  if (!throttled) return;
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: cpu });
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', SLOW_4G);
}

// Milliseconds from navigation to the menu's first frame, and the bytes (bodies as sent)
// of what had come by then.
async function firstFrame(page) {
  const mark = 'gc-presented:MainMenu';
  await page.waitForFunction((m) => performance.getEntriesByName(m).length > 0, mark, { timeout: 60000, polling: 20 });
  return page.evaluate((m) => {
    const at = performance.getEntriesByName(m)[0].startTime;
    const entries = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
    const bytes = entries.filter((e) => e.responseEnd <= at).reduce((sum, e) => sum + (e.encodedBodySize || 0), 0);
    const marks = {};
    for (const m of ['gc-compiled', 'gc-data', 'gc-main']) {
      const e = performance.getEntriesByName(m)[0];
      if (e) marks[m] = e.startTime;
    }
    return { ms: at, bytes, marks };
  }, mark);
}

const times = sites.map(() => ({ first: [], second: [], bytes: [], firstMarks: [], secondMarks: [] }));
for (let run = 0; run < runs; ++run) {
  for (let i = 0; i < sites.length; ++i) {
    const context = await browser.newContext(PHONE);
    const page = await context.newPage();
    await throttle(page);
    await page.goto(`http://127.0.0.1:${servers[i].port}/`);
    const first = await firstFrame(page);
    times[i].first.push(first.ms);
    times[i].bytes.push(first.bytes);
    times[i].firstMarks.push(first.marks);
    // The worker starts once every pack is in, and copies the site.
    // (waitForFunction would take the returned promise for a true value.)
    for (const end = Date.now() + 120000; ; await page.waitForTimeout(250)) {
      const ready = await page.evaluate(async () => {
        const r = await navigator.serviceWorker.getRegistration();
        return !!(r && r.active && r.active.state === 'activated' && navigator.serviceWorker.controller) &&
          (await caches.keys()).length > 0;
      });
      if (ready) break;
      if (Date.now() > end) throw new Error('the service worker did not take over');
    }
    await page.reload();
    const second = await firstFrame(page);
    times[i].second.push(second.ms);
    times[i].secondMarks.push(second.marks);
    await context.close();
  }
}
await browser.close();
for (const s of servers) s.close();

const median = (list) => {
  const sorted = [...list].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const row = (list) => `${Math.round(median(list))} ms (${list.map(Math.round).join(', ')})`;
// The medians of the page's marks, in the order they came.
const steps = (list) => {
  const names = ['gc-compiled', 'gc-data', 'gc-main'].filter((m) => list.every((l) => m in l));
  return names.map((m) => [m, median(list.map((l) => l[m]))]).sort((a, b) => a[1] - b[1])
    .map(([m, ms]) => `${m.slice(3)} ${Math.round(ms)}`).join(', ');
};
console.log(throttled ? `CPU x${cpu}, 1.6 Mbps down, 150 ms round trip, 2340 x 1080 landscape; ${runs} runs`
                      : `unthrottled, 2340 x 1080 landscape; ${runs} runs`);
sites.forEach((site, i) => {
  console.log(site);
  console.log(`  menu's first frame, first visit:   ${row(times[i].first)}`);
  console.log(`  bytes before it, first visit:      ${(median(times[i].bytes) / 1000).toFixed(1)} kB`);
  console.log(`    on the way (ms):                 ${steps(times[i].firstMarks)}`);
  console.log(`  menu's first frame, second visit:  ${row(times[i].second)}`);
  console.log(`    on the way (ms):                 ${steps(times[i].secondMarks)}`);
});

// How soon the game's first frame is drawn, as the median of several loads (one figure
// says little on a shared machine): for each site, a first visit in a fresh context, then
// a second from the service worker's copy, in a browser whose GPU process has already
// started (as a phone's running browser has). Sites given together are loaded in turns, so
// that they meet the same load.
//
//   node web/tests/start_times.mjs [--runs 7] [SITE ...]    (default build/web/dist-test)
//
// A site must be a test site (its program tells window.gadget of the first frame).
import { join, resolve } from 'node:path';
import { launchBrowser, serve } from './browser.mjs';

const argv = process.argv.slice(2);
let runs = 7;
const sites = [];
for (let i = 0; i < argv.length; ++i) {
  if (argv[i] === '--runs') runs = Math.max(1, parseInt(argv[++i], 10) || 1);
  else sites.push(resolve(argv[i]));
}
if (!sites.length) sites.push(join(resolve(new URL('../..', import.meta.url).pathname), 'build/web/dist-test'));

const servers = await Promise.all(sites.map((site) => serve(site, 0)));
const browser = await launchBrowser();
{
  const page = await browser.newPage();
  await page.evaluate(() => document.createElement('canvas').getContext('webgl'));
  await page.context().close();
}

// Milliseconds from navigation to the first drawn frame of the first scene.
async function firstFrame(page) {
  await page.waitForFunction(() => window.gadget && Object.keys(window.gadget.presented).length > 0, null,
                             { timeout: 20000, polling: 20 });
  return page.evaluate(() => Math.min(...Object.values(window.gadget.presented)));
}

const times = sites.map(() => ({ first: [], second: [] }));
for (let run = 0; run < runs; ++run) {
  for (let i = 0; i < sites.length; ++i) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    const page = await context.newPage();
    await page.goto(`http://127.0.0.1:${servers[i].port}/`);
    times[i].first.push(await firstFrame(page));
    await page.waitForFunction(() => navigator.serviceWorker.controller || navigator.serviceWorker.ready.then(() => true));
    await page.reload();
    times[i].second.push(await firstFrame(page));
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
sites.forEach((site, i) => {
  console.log(site);
  console.log(`  first drawn frame, first visit:  ${row(times[i].first)}`);
  console.log(`  first drawn frame, second visit: ${row(times[i].second)}`);
});

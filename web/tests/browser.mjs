// What the browser tests share: Debian's Chromium found on PATH, driven by playwright-core
// (no browser of Playwright's own is ever downloaded), and a server for a built site.
//
//   const b = await launchBrowser();   ...   await b.close();
//   const site = await serve(root, 0);  `http://127.0.0.1:${site.port}/`
import { execFileSync } from 'node:child_process';
import { join, resolve } from 'node:path';
import { chromium } from 'playwright-core';

// The tests' command line: `option('site', fallback)` is the word after --site. The
// repository, and the test site and native program the tests use by default.
export const argv = process.argv.slice(2);
export const option = (name, fallback) => {
  const i = argv.indexOf('--' + name);
  return i >= 0 ? argv[i + 1] : fallback;
};
export const repo = resolve(new URL('../..', import.meta.url).pathname);
export const site = resolve(option('site', join(repo, 'build/web/dist-test')));
export const native = resolve(option('native', join(repo, 'build/release/gadget-clinic')));

export function chromiumPath() {
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {}
  }
  throw new Error('no Chromium on PATH: run script/bootstrap');
}

export async function launchBrowser() {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    // The machine has no network beyond the package registries: keep Chromium from
    // reaching out for updates, sync, field trials and the like.
    args: [
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--no-first-run', '--no-default-browser-check', '--disable-default-apps',
      '--disable-domain-reliability', '--metrics-recording-only', '--disable-features=Translate,OptimizationHints,MediaRouter',
      '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
      '--autoplay-policy=user-gesture-required',
    ],
  });
}

export { serve } from '../serve.mjs';

// Comparing a page's state dump with a native run's: what depends on the machine
// rather than on the play is left out, and the first difference is named.
export function comparable(d) {
  const c = structuredClone(d);
  delete c.audio?.mixer;
  return c;
}

// The same text for the same values, whatever the order of their keys (a driver may
// hand an object back with its keys reordered).
const sorted = (v) => JSON.stringify(v, (k, x) =>
  x && typeof x === 'object' && !Array.isArray(x) ? Object.fromEntries(Object.entries(x).sort(([p], [q]) => (p < q ? -1 : p > q))) : x);

export function firstDifference(a, b, path = '') {
  if (sorted(a) === sorted(b)) return null;
  if (a && b && typeof a === 'object' && typeof b === 'object') {
    for (const k of new Set([...Object.keys(a), ...Object.keys(b)])) {
      const d = firstDifference(a[k], b[k], path + '/' + k);
      if (d) return d;
    }
  }
  return `${path || '/'}: page ${JSON.stringify(a)?.slice(0, 200)}, headless ${JSON.stringify(b)?.slice(0, 200)}`;
}

// Decodes a PNG of 8-bit RGB or RGBA, not interlaced (what the engines' screenshots are):
// {width, height, pixel(x, y) -> [r, g, b, a]}.
import { inflateSync } from 'node:zlib';
export function decodePng(buffer) {
  let pos = 8, width = 0, height = 0, channels = 4;
  const idat = [];
  while (pos < buffer.length) {
    const length = buffer.readUInt32BE(pos), type = buffer.toString('latin1', pos + 4, pos + 8);
    const data = buffer.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0 || (data[9] !== 2 && data[9] !== 6)) throw new Error('unsupported PNG');
      channels = data[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') idat.push(data);
    pos += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat)), stride = width * channels;
  const out = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? out[y * stride + i - channels] : 0, b = y > 0 ? out[(y - 1) * stride + i] : 0;
      const c = i >= channels && y > 0 ? out[(y - 1) * stride + i - channels] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + i] = v & 255;
    }
  }
  return {
    width, height,
    pixel(x, y) {
      const o = y * stride + x * channels;
      return [out[o], out[o + 1], out[o + 2], channels === 4 ? out[o + 3] : 255];
    },
  };
}

// What the browser tests share: Debian's Chromium found on PATH, driven by playwright-core
// (no browser of Playwright's own is ever downloaded), and a server for a built site.
//
//   const b = await launchBrowser();   ...   await b.close();
//   const site = await serve(root, 0);  `http://127.0.0.1:${site.port}/`
import { execFileSync } from 'node:child_process';
import { chromium } from 'playwright-core';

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

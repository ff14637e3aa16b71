// The service worker: keeps a copy of one version of the site, so the game starts
// offline after the first visit. The build writes into this file the site's files with
// the SHA-256 of each and a version made from them: a new build is a new worker with a
// cache of its own.
//
// A version is kept whole or not at all: every file copied is checked against its hash
// (a site replaced while the copy is made gives files of another version, which do not
// match), and a copy that fails leaves the old version in place, to be tried again at the
// next visit. The code and the data are named by their content, so a page of one version
// can only ever load its own. A new version waits until no page of the old one runs, or
// until such a page says it holds all it needs ('take-over'); only then is the old copy
// removed.
'use strict';
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'gadget-clinic-' + VERSION;

async function hex(buffer) {
  const bytes = new Uint8Array(await crypto.subtle.digest('SHA-256', buffer));
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

// One file, checked. What the browser holds may do for a file named by its content; the
// page and the rest are asked of the server again.
async function copy(cache, name) {
  const named = /\.[0-9a-f]{10}\.[a-z]+$/.test(name);
  const response = await fetch(new Request(name, { cache: named ? 'default' : 'no-cache' }));
  if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
  const body = await response.clone().arrayBuffer();
  if ((await hex(body)) !== FILES[name]) throw new Error(name + ' is not of version ' + VERSION);
  await cache.put(name, response);
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    try {
      await Promise.all(Object.keys(FILES).map((name) => copy(cache, name)));
    } catch (e) {
      await caches.delete(CACHE);
      throw e;
    }
    // The first version a browser gets takes over at once; a later one waits (above).
    if (!self.registration.active) await self.skipWaiting();
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('gadget-clinic-') && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim())
  );
});

// The site's own files come from this version's copy (a page opened with a query,
// ?scenario=NAME, is the same page); anything else goes to the network as usual. The
// copy is opened once for every request of this worker's life.
let copyOpened = null;
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  const page = request.mode === 'navigate';
  if (!copyOpened) copyOpened = caches.open(CACHE);
  event.respondWith(
    copyOpened.then((cache) =>
      cache.match(page ? './' : request, { ignoreSearch: true }).then((hit) => hit || fetch(request))
    )
  );
});

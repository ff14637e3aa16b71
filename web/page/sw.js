// The service worker: keeps a copy of the whole site so the game starts offline after
// the first visit. The build writes the list of files and a version made from their
// contents into this file, so a new build is a new worker with a cache of its own; the
// old cache goes when the new worker takes over.
'use strict';
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'gadget-clinic-' + VERSION;

// The copy revalidates what the browser already holds (the page has just loaded it all).
self.addEventListener('install', (event) => {
  event.waitUntil(
    caches.open(CACHE).then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'no-cache' })))).then(() => self.skipWaiting())
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('gadget-clinic-') && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim())
  );
});

// The site's own files come from the cache (a page opened with a query, ?scenario=NAME,
// is the same page); anything else goes to the network as usual.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  const page = request.mode === 'navigate';
  event.respondWith(
    caches.open(CACHE).then((cache) =>
      cache.match(page ? './' : request, { ignoreSearch: true }).then((hit) => hit || fetch(request))
    )
  );
});

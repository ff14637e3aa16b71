// The page around the game: checks for WebGL, starts the service worker, loads the data
// package and the program with a loading bar, and shows the page's own screens (turn the
// device, goodbye, something went wrong). The program tells the page of the first frame
// of each scene (Module.onPresented) and of the end of its run (Module.onEnded).
'use strict';
(function () {
  const root = document.documentElement;
  const byId = (id) => document.getElementById(id);

  function showScreen(id) {
    for (const s of document.querySelectorAll('.screen')) s.classList.toggle('shown', s.id === id);
    // Over the game (goodbye, failure): the turn picture has nothing left to wait for.
    root.classList.toggle('over', id !== 'loading');
  }

  // The program's code compiles (away from the page's thread) while the page starts WebGL.
  const wasm = document.querySelector('link[rel=preload][type="application/wasm"]').href;
  const fetchWasm = () => fetch(wasm, { credentials: 'same-origin' });
  // The slower way, for a browser without streaming or a server that does not send the
  // code as application/wasm.
  const compileWhole = () =>
    fetchWasm()
      .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error(wasm + ': HTTP ' + r.status))))
      .then((bytes) => WebAssembly.compile(bytes));
  const compiled = WebAssembly.compileStreaming
    ? WebAssembly.compileStreaming(fetchWasm()).catch(compileWhole)
    : compileWhole();
  compiled.catch(() => {});  // reported when the program asks for it

  // The check makes the game's own context, with the settings the program asks for (an
  // opaque canvas, no depth, stencil or antialiasing), and at the size the program gives
  // it: the program then takes this one as it is, rather than making a second or
  // resizing it, which each cost about as much again.
  const canvas = byId('canvas');
  const box = canvas.getBoundingClientRect();
  canvas.width = Math.max(1, Math.round(box.width * devicePixelRatio));
  canvas.height = Math.max(1, Math.round(box.height * devicePixelRatio));
  if (!canvas.getContext('webgl', { alpha: false, depth: false, stencil: false, antialias: false })) {
    byId('loading').style.display = 'none';
    showScreen('nowebgl');
    return;
  }

  // Offline after the first visit. The worker starts once the game is drawn, so that its
  // copy of the site does not compete with the game's own start. A page opened from a
  // file has no worker.
  function keepOfflineCopy() {
    if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('no offline copy:', e.message));
  }

  const bar = byId('bar');
  let started = false;
  const again = () => location.reload();
  byId('again').addEventListener('click', again);
  byId('retry').addEventListener('click', again);

  function failed(why) {
    if (why) console.warn(why);
    byId('loading').style.display = 'none';
    showScreen('failed');
  }

  window.Module = {
    canvas,
    instantiateWasm(imports, receive) {
      compiled
        .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
        .catch((e) => failed('could not start the program: ' + e));
      return {};
    },
    arguments: ['--data', '/data'],
    // The data package reports "Downloading data... (loaded/total)".
    setStatus(text) {
      const m = /\((\d+)\/(\d+)\)/.exec(text || '');
      if (m && +m[2] > 0) bar.style.width = Math.min(100, 4 + (96 * m[1]) / m[2]) + '%';
    },
    onRuntimeInitialized() {
      bar.style.width = '100%';
    },
    onPresented(scene) {
      performance.mark('gc-presented:' + scene);
      if (started) return;
      started = true;
      byId('loading').style.display = 'none';
      keepOfflineCopy();
      root.classList.add('playing');
    },
    onEnded(status, quit) {
      if (status === 0 && quit) showScreen('goodbye');
      else if (status !== 0) failed('the game stopped (status ' + status + ')');
    },
    onAbort(what) {
      failed('the game stopped: ' + what);
    },
  };

  // The data package first: it queues its files for the program's start.
  for (const src of ['gadget-clinic-data.js', 'gadget-clinic.js']) {
    const s = document.createElement('script');
    s.src = src;
    s.async = false;
    s.onerror = () => failed('could not load ' + src);
    document.body.appendChild(s);
  }
})();

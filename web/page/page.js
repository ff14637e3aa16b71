// The page around the game: checks for WebGL, fetches the program's WebAssembly and the
// data with a loading bar, starts the program's JavaScript (which the page carries), and
// shows the page's own screens (turn the device, goodbye, something went wrong). The data
// comes in packs (see assemble.py): the first, with what the menu's first frame needs,
// before the program starts; the others one after another once the menu is drawn, each
// written into the program's files as it arrives. The program asks how a pack
// stands (Module.gcPack, from its loading screen), which also puts that pack first in the
// line. When every pack is in, the service worker is started, which keeps a copy of this
// version of the site for the next visits and for offline play. The program tells the
// page of the first frame of each scene (Module.onPresented) and of the end of its run
// (Module.onEnded).
'use strict';
(function () {
  const root = document.documentElement;
  const byId = (id) => document.getElementById(id);
  const site = JSON.parse(byId('site').textContent);

  function showScreen(id) {
    for (const s of document.querySelectorAll('.screen')) s.classList.toggle('shown', s.id === id);
    // Over the game (goodbye, failure): the turn picture has nothing left to wait for.
    root.classList.toggle('over', id !== 'loading');
  }

  // The program's code compiles (away from the page's thread) while the page starts WebGL.
  const wasm = site.wasm;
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
  compiled.then(() => performance.mark('gc-compiled'), () => {});  // a failure is reported when the program asks for it

  // ---- the data packs ----

  const packs = site.packs.map((p) => Object.assign({ arrived: false, loaded: 0, wanted: false }, p));
  const first = packs[0];
  const loading = byId('loading');
  const bar = byId('bar');
  let unreachable = false;  // the last try to fetch a pack failed
  let over = false;

  function failed(why) {
    if (why) console.warn(why);
    over = true;
    loading.style.display = 'none';
    showScreen('failed');
  }

  // One pack's bytes, counting them as they come; throws when they do not all come.
  async function download(pack) {
    const r = await fetch(pack.file, { credentials: 'same-origin' });
    if (!r.ok) throw Object.assign(new Error(pack.file + ': HTTP ' + r.status), { status: r.status });
    const bytes = new Uint8Array(pack.size);
    let at = 0;
    const take = (chunk) => {
      if (at + chunk.length > bytes.length) throw new Error(pack.file + ': longer than this version\'s pack');
      bytes.set(chunk, at);
      pack.loaded = at += chunk.length;
      if (pack === first) bar.style.width = 4 + (96 * at) / pack.size + '%';
    };
    if (r.body && r.body.getReader) {
      const reader = r.body.getReader();
      for (let part = await reader.read(); !part.done; part = await reader.read()) take(part.value);
    } else {
      take(new Uint8Array(await r.arrayBuffer()));
    }
    if (at !== pack.size) throw new Error(pack.file + ': ' + at + ' of ' + pack.size + ' bytes came');
    return bytes;
  }

  // Tries until the pack comes: a connection that fails is tried again, sooner when the
  // browser says it is back. A pack this version names that the server no longer has
  // means the site was replaced under this page: the page starts again, once, with the
  // new version (a second time it is a fault of the site's, and the game says so).
  async function fetchPack(pack) {
    for (let wait = 500; ; wait = Math.min(wait * 2, 8000)) {
      try {
        const bytes = await download(pack);
        setUnreachable(false);
        return bytes;
      } catch (e) {
        pack.loaded = 0;
        if (e.status === 404) {
          const key = 'gadget-clinic.replaced';
          if (sessionStorage.getItem(key) !== pack.file) {
            sessionStorage.setItem(key, pack.file);
            location.reload();
          } else {
            failed('this version of the game is no longer on the site: ' + pack.file);
          }
          return new Promise(() => {});
        }
        console.warn('could not fetch ' + pack.file + ' (' + e.message + '): trying again');
        setUnreachable(true);
        await new Promise((ok) => {
          const timer = setTimeout(ok, wait);
          window.addEventListener('online', () => (clearTimeout(timer), ok()), { once: true });
        });
      }
    }
  }

  function setUnreachable(value) {
    unreachable = value;
    loading.classList.toggle('offline', value);
  }

  // The pack's files into the program's file system, under /data.
  function unpack(pack, bytes) {
    const length = new DataView(bytes.buffer, bytes.byteOffset, 4).getUint32(0, true);
    const header = JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + length)));
    let at = 4 + length;
    for (const [path, size] of header.files) {
      const full = '/data/' + path, slash = full.lastIndexOf('/');
      Module.FS_createPath('/', full.slice(1, slash), true, true);
      Module.FS_createDataFile(full.slice(0, slash), full.slice(slash + 1), bytes.subarray(at, at + size), true, true, true);
      at += size;
    }
    pack.arrived = true;
  }

  const firstBytes = fetchPack(first);

  // After the menu is drawn: the other packs, one at a time, the one the game waits for
  // first, else in the build's order (the order a child meets them).
  let streaming = false;
  async function fetchTheRest() {
    if (streaming) return;
    streaming = true;
    for (;;) {
      const left = packs.filter((p) => !p.arrived);
      if (!left.length) break;
      const next = left.find((p) => p.wanted) || left[0];
      unpack(next, await fetchPack(next));
    }
    keepOfflineCopy();
  }

  // How a pack stands, for the program: [in, bytes come, bytes in all, unreachable]. Being
  // asked puts it first in the line.
  function Module_gcPack(name) {
    const pack = packs.find((p) => p.name === name);
    if (!pack || pack.arrived) return [1, 1, 1, 0];
    pack.wanted = true;
    return [0, pack.loaded, pack.size, unreachable ? 1 : 0];
  }

  // ---- offline ----

  // A copy of this version for the next visits and offline play, once this visit has
  // every pack. A newer version's worker that has copied all of its own waits while a
  // page of the older one runs; this page holds all it needs, so it lets that one take
  // over now (the next start is the new version, whole). A page opened from a file has
  // no worker.
  function keepOfflineCopy() {
    if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
    const takeOver = (w) => w && w.postMessage('take-over');
    navigator.serviceWorker.register('sw.js').then((r) => {
      takeOver(r.waiting);
      r.addEventListener('updatefound', () => {
        const w = r.installing;
        if (w) w.addEventListener('statechange', () => w.state === 'installed' && takeOver(w));
      });
    }).catch((e) => console.warn('no offline copy:', e.message));
  }

  // ---- the page ----

  // The check makes the game's own context, with the settings the program asks for (an
  // opaque canvas, no depth, stencil or antialiasing), and at the size the program gives
  // it: the program then takes this one as it is, rather than making a second or
  // resizing it, which each cost about as much again.
  const canvas = byId('canvas');
  const box = canvas.getBoundingClientRect();
  canvas.width = Math.max(1, Math.round(box.width * devicePixelRatio));
  canvas.height = Math.max(1, Math.round(box.height * devicePixelRatio));
  if (!canvas.getContext('webgl', { alpha: false, depth: false, stencil: false, antialias: false })) {
    loading.style.display = 'none';
    showScreen('nowebgl');
    return;
  }

  let started = false;
  const again = () => location.reload();
  byId('again').addEventListener('click', again);
  byId('retry').addEventListener('click', again);

  window.Module = {
    canvas,
    instantiateWasm(imports, receive) {
      compiled
        .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
        .catch((e) => failed('could not start the program: ' + e));
      return {};
    },
    arguments: ['--data', '/data'],
    // The first pack's files are there before main() starts; all of them for a run that
    // asks so (gcWholeFirst: the test build's scenario runs and starts in a stage).
    preRun: [() => {
      Module.addRunDependency('data');
      (async () => {
        unpack(first, await firstBytes);
        performance.mark('gc-data');
        if (Module.gcWholeFirst) for (const p of packs) if (!p.arrived) unpack(p, await fetchPack(p));
      })().then(() => Module.removeRunDependency('data'), (e) => failed('the game\'s data is unreadable: ' + e));
    }],
    onRuntimeInitialized() {
      performance.mark('gc-main');
      bar.style.width = '100%';
    },
    // main() has returned: either the frame loop took over (gcLooping), or the start
    // failed (the program has said why).
    postRun: [() => Module.gcLooping || over || failed('the game could not start')],
    gcPack: Module_gcPack,
    onPresented(scene) {
      performance.mark('gc-presented:' + scene);
      if (started) return;
      started = true;
      loading.style.display = 'none';
      root.classList.add('playing');
      fetchTheRest();
    },
    onEnded(status, quit) {
      if (status === 0 && quit) showScreen('goodbye');
      else if (status !== 0) failed('the game stopped (status ' + status + ')');
    },
    onAbort(what) {
      failed('the game stopped: ' + what);
    },
  };

  // The program's JavaScript is in the page (index.html): run now, as a script of its own.
  const s = document.createElement('script');
  s.textContent = byId('code').textContent;
  document.body.appendChild(s);
})();

// The test build's side of the page (a pre-js of gadget-clinic-test): the debug bridge
// window.gadget, and the query string as the program's options.
//
//   ?scenario=NAME   plays scenarios/NAME.txt with the headless rules (fixed frame time,
//                    the null mixer, links recorded but not opened), as the headless
//                    tests do; the run ends with the scenario (gadget.ended)
//   ?watch=1         with ?scenario: plays it as a person watches, one frame per animation
//                    frame in real time (the page's own frame loop; it does not end)
//   ?seed=N ?scene=NAME ?ads=house|none ?offline=1 ?verbose=1 ?dt=S   as on the command line
//   (with ?scenario or ?scene the page fetches all the data before the program starts)
//
//   gadget.locate(name)  -> {x, y} of the active object so named, in CSS pixels of the
//                           page (a UI element: its rectangle's centre), or null (also
//                           before the program has started)
//   gadget.dump()        -> the state dump (an object), or null before the start
//   gadget.setSetting(key, value)  stores a setting through the game's settings service
//   gadget.presented     -> {scene: milliseconds since navigation} of each scene's first frame
//   gadget.ended         -> null while the run goes on, then {status, quit}
(function () {
  const query = new URLSearchParams(location.search);
  const args = Module['arguments'] || (Module['arguments'] = []);
  if (query.has('scenario')) args.push('--autoplay', query.get('scenario'));
  if (query.has('scenario') && query.get('watch') !== '1') args.push('--headless');
  for (const name of ['seed', 'scene', 'ads', 'dt']) if (query.has(name)) args.push('--' + name, query.get(name));
  for (const flag of ['offline', 'verbose']) if (query.get(flag) === '1') args.push('--' + flag);
  // A scenario compares with a headless run, which has all the data from the start, and a
  // start in a stage needs its data before main(): such runs wait for every pack first.
  if (query.has('scenario') || query.has('scene')) Module['gcWholeFirst'] = true;

  const gadget = { 'presented': {}, 'ended': null };
  window['gadget'] = gadget;
  const pagePresented = Module['onPresented'];
  Module['onPresented'] = function (scene) {
    if (!(scene in gadget['presented'])) gadget['presented'][scene] = performance.now();
    if (pagePresented) pagePresented(scene);
  };
  const pageEnded = Module['onEnded'];
  Module['onEnded'] = function (status, quit) {
    gadget['ended'] = { 'status': status, 'quit': quit };
    if (pageEnded) pageEnded(status, quit);
  };

  // Before the program has started (the page may still be fetching its data) there is
  // nothing to ask: null.
  const running = () => !!Module['calledRun'];
  gadget['locate'] = function (name) {
    if (!running()) return null;
    const xy = _malloc(8);
    const found = withText(name, (p) => _gc_bridge_locate(p, xy));
    const px = HEAPF32[xy >> 2], py = HEAPF32[(xy >> 2) + 1];
    _free(xy);
    if (!found) return null;
    const canvas = Module['canvas'], box = canvas.getBoundingClientRect();
    return { x: box.left + (px * box.width) / canvas.width, y: box.top + (py * box.height) / canvas.height };
  };
  function withText(text, use) {
    const size = lengthBytesUTF8(text) + 1;
    const p = _malloc(size);
    stringToUTF8(text, p, size);
    try {
      return use(p);
    } finally {
      _free(p);
    }
  }
  gadget['setSetting'] = function (key, value) {
    return running() && withText(key, (p) => _gc_bridge_set_setting(p, value | 0)) === 1;
  };
  gadget['dump'] = function () {
    if (!running()) return null;
    const p = _gc_bridge_dump();
    if (!p) return null;
    const text = UTF8ToString(p);
    _free(p);
    return JSON.parse(text);
  };
})();

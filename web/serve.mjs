// A small static server for a built site, for a person to try the game and for the
// browser tests. Files are sent compressed to clients that accept it, as a real host of
// the site would: brotli (NAME.br beside NAME) where the browser takes it, else gzip
// (NAME.gz). Files named by their content (NAME.0123456789.EXT) never change and may be
// kept for good; the page, the service worker and the rest are revalidated at every load
// (ETag), so a new build is seen at the next load.
//
//   node web/serve.mjs [--root build/web/dist] [--port 8080] [--host 127.0.0.1]
//   import { serve } from './serve.mjs';  const server = await serve(root, 0);  server.port
//   server.root = other;   // from the next request on, another site is served (a deploy)
//   server.onRequest = async (req) => {...};   // awaited before each answer (tests)
//
// Left out: ranges, directory listings, HTTPS (browsers treat 127.0.0.1 as secure, so the
// service worker runs without it).
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve } from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
};

async function fileOf(root, urlPath) {
  let path = decodeURIComponent(urlPath.split('?')[0]);
  if (path.endsWith('/')) path += 'index.html';
  const full = normalize(join(root, path));
  if (!full.startsWith(root)) return null;  // no way out of the site
  try {
    return (await stat(full)).isFile() ? full : null;
  } catch {
    return null;
  }
}

export async function serve(root, port = 8080, host = '127.0.0.1') {
  const server = createServer(async (req, res) => {
    if (server.onRequest) await server.onRequest(req);
    const file = req.method === 'GET' || req.method === 'HEAD' ? await fileOf(resolve(server.root), req.url) : null;
    if (!file) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    const info = await stat(file);
    const etag = `"${info.size.toString(36)}-${Math.round(info.mtimeMs).toString(36)}"`;
    if (req.headers['if-none-match'] === etag) {
      res.writeHead(304, { ETag: etag }).end();
      return;
    }
    const headers = {
      ETag: etag,
      'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
      'Cache-Control': /\.[0-9a-f]{10}\.[a-z]+$/.test(file) ? 'max-age=31536000, immutable'
        : /\.(html|js)$/.test(file) ? 'no-cache' : 'max-age=60',
      'Vary': 'Accept-Encoding',
    };
    let body;
    const accepted = req.headers['accept-encoding'] || '';
    for (const [name, ending] of [['br', '.br'], ['gzip', '.gz']]) {
      if (body || !new RegExp(`\\b${name}\\b`).test(accepted)) continue;
      try {
        body = await readFile(file + ending);
        headers['Content-Encoding'] = name;
      } catch {}
    }
    body ??= await readFile(file);
    headers['Content-Length'] = body.length;
    res.writeHead(200, headers);
    res.end(req.method === 'HEAD' ? undefined : body);
  });
  server.root = root;
  await new Promise((ok, fail) => server.once('error', fail).listen(port, host, ok));
  server.port = server.address().port;
  return server;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const arg = (name, fallback) => {
    const i = process.argv.indexOf('--' + name);
    return i > 0 ? process.argv[i + 1] : fallback;
  };
  const root = arg('root', 'build/web/dist');
  const server = await serve(root, Number(arg('port', 8080)), arg('host', '127.0.0.1'));
  console.log(`serving ${root} at http://${arg('host', '127.0.0.1')}:${server.port}/ (Ctrl-C stops)`);
}

// A static server for the browser build, on the loopback address only.
//
//   node scripts/web_server.mjs [--port N] [DIR]     serves DIR (default build/web/) until stopped
//
// The browser test imports startServer and serves on a free port.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
  '.json': 'application/json',
};

// Serves the files under `root` on 127.0.0.1 (port 0: any free one) until close().
export async function startServer(root, port = 0) {
  root = path.resolve(root);
  const server = createServer(async (req, res) => {
    let rel;
    try {
      rel = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.join(root, path.normalize(rel));
    if (!file.startsWith(root + path.sep) || (req.method !== 'GET' && req.method !== 'HEAD')) {
      res.writeHead(file.startsWith(root + path.sep) ? 405 : 403).end();
      return;
    }
    try {
      const body = await readFile(file);
      // The length lets the page show how much of the program has loaded;
      // no caching, so a rebuilt program is the one that runs.
      res.writeHead(200, {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Content-Length': body.length,
        'Cache-Control': 'no-store',
      });
      res.end(req.method === 'HEAD' ? undefined : body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((r) => server.close(r)) };
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  let port = 8080;
  let dir = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'build', 'web');
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--port' && i + 1 < args.length) port = Number(args[++i]);
    else dir = args[i];
  }
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error(`web_server: bad port "${port}"`);
    process.exit(2);
  }
  const { url } = await startServer(dir, port).catch((e) => {
    console.error(`web_server: cannot serve on 127.0.0.1:${port}: ${e.message}`);
    process.exit(1);
  });
  console.log(`Ghost Sweep is at ${url} (serving ${path.resolve(dir)}; Ctrl+C stops it)`);
}

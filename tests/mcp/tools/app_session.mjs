// The real app started for a client test: a home of its own, offscreen, and
// its MCP server on a loopback port of its own (the developer setting
// QUILLFRAME_MCP_PORT), which the program's bridge, started with the same
// environment, relays to. Nothing here waits for or touches the user's 47920.
import { spawn } from 'node:child_process';
import { appendFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync } from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

export class Skip extends Error {}

// A loopback port that was free a moment ago.
export function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// Every listening socket in the kernel's tables, as its port and inode.
function listening() {
  const found = [];
  for (const table of ['/proc/net/tcp', '/proc/net/tcp6']) {
    let text;
    try {
      text = readFileSync(table, 'utf8');
    } catch {
      continue;
    }
    for (const line of text.split('\n').slice(1)) {
      const field = line.trim().split(/\s+/);
      if (field.length > 9 && field[3] === '0A') found.push({ port: parseInt(field[1].split(':').pop(), 16), inode: field[9] });
    }
  }
  return found;
}
// The socket inodes the process `pid` holds.
function socketsOf(pid) {
  try {
    return new Set(readdirSync(`/proc/${pid}/fd`).map((fd) => {
      try {
        return /^socket:\[(\d+)\]$/.exec(readlinkSync(`/proc/${pid}/fd/${fd}`))?.[1];
      } catch {
        return undefined;
      }
    }).filter(Boolean));
  } catch {
    return new Set();
  }
}
// The ports the process `pid` listens on.
function portsOf(pid) {
  const held = socketsOf(pid);
  return new Set(listening().filter((socket) => held.has(socket.inode)).map((socket) => socket.port));
}

// A folder for the session: `root`, the app's environment `env`, and its
// Movies folder, which is made unless `makeMovies` is false (as in a new home).
export function sessionFolder(prefix, { makeMovies = true } = {}) {
  const root = mkdtempSync(path.join(os.tmpdir(), prefix));
  const home = path.join(root, 'home');
  const movies = path.join(home, 'Videos');
  for (const dir of [home, ...(makeMovies ? [movies] : []), path.join(root, 'runtime')])
    mkdirSync(dir, { recursive: true, mode: 0o700 });
  const env = {
    ...process.env, HOME: home, XDG_CONFIG_HOME: path.join(home, '.config'), XDG_DATA_HOME: path.join(home, '.local/share'),
    XDG_CACHE_HOME: path.join(home, '.cache'), XDG_RUNTIME_DIR: path.join(root, 'runtime'), XDG_VIDEOS_DIR: movies,
    QT_QPA_PLATFORM: 'offscreen',
  };
  return { root, env, movies, remove: () => rmSync(root, { recursive: true, force: true }) };
}

// Starts the app on a port of its own and waits until it listens there.
// Returns { app, port, env (the app's, for the bridge), log() (the last 20 kB
// of its stderr), ended() (how it ended, or null while it runs), stop() }.
// With `logFile` the whole of its stderr is also appended to that file.
export async function startApp(quillframe, env, { logFile } = {}) {
  let log = '';
  for (let attempt = 1; ; attempt++) {
    const port = await freePort();
    const appEnv = { ...env, QUILLFRAME_MCP_PORT: String(port) };
    const app = spawn(quillframe, [], { env: appEnv, stdio: ['ignore', 'ignore', 'pipe'] });
    app.stderr.on('data', (chunk) => {
      log = (log + chunk).slice(-20000);
      if (logFile) appendFileSync(logFile, chunk);
    });
    // A crash ends it by a signal, which leaves the exit code null.
    const ended = () => (app.exitCode !== null ? `exit code ${app.exitCode}`
      : app.signalCode !== null ? `signal ${app.signalCode}` : null);
    const stop = async () => {
      if (ended() !== null) return;
      app.kill('SIGTERM');
      await new Promise((r) => (ended() !== null ? r() : app.once('exit', r)));
    };
    // A bound far beyond a start on a loaded machine, so the app is never left behind.
    const deadline = Date.now() + 300000;
    let ports;
    while ((ports = portsOf(app.pid)).size === 0) {
      if (ended() !== null) throw new Error(`the app ended (${ended()}) before it listened:\n${log}`);
      if (Date.now() > deadline) {
        await stop();
        throw new Error(`the app never listened:\n${log}`);
      }
      await new Promise((r) => setTimeout(r, 100));
    }
    if (ports.has(port)) return { app, port, env: appEnv, log: () => log, ended, stop };
    // Another program took the port between its choice and the app's start,
    // so the app serves on a free one the bridge does not know: once more.
    await stop();
    if (attempt === 3) throw new Error(`other programs took each of three free ports before the app: ${[...ports]}`);
  }
}

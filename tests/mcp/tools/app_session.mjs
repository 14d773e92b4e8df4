// The real app started for a client test: a home of its own, offscreen, and
// listening on the app's port (waiting for other tests that hold it).
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync } from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

export const appPort = 47920;

export class Skip extends Error {}

function answers() {
  return new Promise((resolve) => {
    const socket = net.connect({ host: '127.0.0.1', port: appPort });
    socket.once('connect', () => { socket.destroy(); resolve(true); });
    socket.once('error', () => resolve(false));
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
function listener() {
  return listening().find((socket) => socket.port === appPort)?.inode ?? null;
}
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
function holdsPort(pid) {
  const inode = listener();
  return inode !== null && socketsOf(pid).has(inode);
}
function listensElsewhere(pid) {
  const held = socketsOf(pid);
  return listening().some((socket) => socket.port !== appPort && held.has(socket.inode));
}
async function portFree() {
  const freeBy = Date.now() + 180000;
  while (await answers()) {
    if (Date.now() > freeBy) throw new Skip(`something keeps answering on port ${appPort}`);
    await new Promise((r) => setTimeout(r, 250));
  }
}

// A folder for the session: `root`, the app's environment `env`, and its Movies folder.
export function sessionFolder(prefix) {
  const root = mkdtempSync(path.join(os.tmpdir(), prefix));
  const home = path.join(root, 'home');
  const movies = path.join(home, 'Videos');
  for (const dir of [home, movies, path.join(root, 'runtime')]) mkdirSync(dir, { recursive: true, mode: 0o700 });
  const env = {
    ...process.env, HOME: home, XDG_CONFIG_HOME: path.join(home, '.config'), XDG_DATA_HOME: path.join(home, '.local/share'),
    XDG_CACHE_HOME: path.join(home, '.cache'), XDG_RUNTIME_DIR: path.join(root, 'runtime'), XDG_VIDEOS_DIR: movies,
    QT_QPA_PLATFORM: 'offscreen',
  };
  return { root, env, movies, remove: () => rmSync(root, { recursive: true, force: true }) };
}

// Starts the app and waits until it is the one listening on the app's port.
// Returns { app, log(), stop() }.
export async function startApp(quillframe, env) {
  let log = '';
  for (let attempt = 1; ; attempt++) {
    await portFree();
    const app = spawn(quillframe, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
    app.stderr.on('data', (chunk) => { log = (log + chunk).slice(-20000); });
    const stop = async () => {
      if (app.exitCode !== null) return;
      app.kill('SIGTERM');
      await new Promise((r) => (app.exitCode !== null ? r() : app.once('exit', r)));
    };
    const deadline = Date.now() + 120000;
    let othersSeen = 0;
    while (!holdsPort(app.pid)) {
      if (app.exitCode !== null) throw new Error(`the app ended (${app.exitCode}) before it listened`);
      if (Date.now() > deadline) {
        await stop();
        throw new Error(`the app never listened on port ${appPort}`);
      }
      othersSeen = listener() === null ? 0 : othersSeen + 1;
      if (othersSeen >= 25 || listensElsewhere(app.pid)) break;
      await new Promise((r) => setTimeout(r, 200));
    }
    if (holdsPort(app.pid)) return { app, log: () => log, stop };
    await stop();
    if (attempt === 3) throw new Skip(`other programs kept taking port ${appPort} before the app`);
  }
}

// An agent's whole editing session, scripted with the official MCP SDK client
// over the program's own stdio bridge (`quillframe --mcp`) against the real
// app: import two clips, add them, split one, dissolve into the second, add a
// title, give the first clip a look, export an MP4 levelled to -14 LUFS, and
// check the file with ffprobe and ffmpeg's EBU R128 meter.
// Usage: node agent_session.mjs <sdk folder> <quillframe>
// Exits 77 (skipped) without the SDK or ffmpeg, or when the app port stays taken.
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

import { requireSdk } from '../sdk/sdk_present.mjs';

const [sdkDir, quillframe] = process.argv.slice(2);
requireSdk(sdkDir);
const require = createRequire(path.join(sdkDir, 'package.json'));
const { Client } = require('@modelcontextprotocol/sdk/client/index.js');
const { StdioClientTransport } = require('@modelcontextprotocol/sdk/client/stdio.js');

function skip(reason) {
  console.log('SKIP: ' + reason);
  process.exit(77);
}
// Raised inside the session, so the app is stopped before the skip.
class Skip extends Error {}
for (const tool of ['ffmpeg', 'ffprobe']) {
  try {
    execFileSync(tool, ['-version'], { stdio: 'ignore' });
  } catch {
    skip(`${tool} is not installed`);
  }
}

const appPort = 47920;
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
// The socket listening on the app's port; null when nothing listens.
function listener() {
  return listening().find((socket) => socket.port === appPort)?.inode ?? null;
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
// Whether the process `pid` holds the socket listening on the app's port.
function holdsPort(pid) {
  const inode = listener();
  return inode !== null && socketsOf(pid).has(inode);
}
// Whether the process `pid` listens on some other port: the app does when
// another test's server held its port as it started, and that server may
// be gone by the time this looks.
function listensElsewhere(pid) {
  const held = socketsOf(pid);
  return listening().some((socket) => socket.port !== appPort && held.has(socket.inode));
}
// Other tests start the app, or a server of their own, for a moment: wait for
// the port to come free rather than skip; only a holder that stays skips the session.
async function portFree() {
  const freeBy = Date.now() + 180000;
  while (await answers()) {
    if (Date.now() > freeBy) skip(`something keeps answering on port ${appPort}`);
    await new Promise((r) => setTimeout(r, 250));
  }
}

// A home of its own, so the app neither reads nor changes the user's settings.
const root = mkdtempSync(path.join(os.tmpdir(), 'qf-agent-session-'));
const home = path.join(root, 'home');
const movies = path.join(home, 'Videos');
for (const dir of [home, movies, path.join(root, 'runtime')]) mkdirSync(dir, { recursive: true, mode: 0o700 });
const env = {
  ...process.env, HOME: home, XDG_CONFIG_HOME: path.join(home, '.config'), XDG_DATA_HOME: path.join(home, '.local/share'),
  XDG_CACHE_HOME: path.join(home, '.cache'), XDG_RUNTIME_DIR: path.join(root, 'runtime'), XDG_VIDEOS_DIR: movies,
  QT_QPA_PLATFORM: 'offscreen',
};

// Two 3 s clips with a tone each, one quiet, so levelling has work to do.
function clip(name, pattern, tone, volume) {
  const file = path.join(root, name);
  execFileSync('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i', `${pattern}=size=320x180:rate=25:duration=3`,
    '-f', 'lavfi', '-i', `sine=frequency=${tone}:duration=3:sample_rate=48000`, '-af', `volume=${volume}`,
    '-c:v', 'libx264', '-pix_fmt', 'yuv420p', '-c:a', 'aac', '-shortest', file]);
  return file;
}
const clips = [clip('Beach.mp4', 'testsrc2', 440, 0.1), clip('Dunes.mp4', 'smptebars', 660, 0.05)];

const failures = [];
function check(ok, what) {
  if (!ok) failures.push(what);
}

// The app's own output is kept and shown only when something fails; an app
// left holding the test's pipes would keep ctest waiting.
let app;
let appLog = '';
let client;
let skipped = null;
// Starts the app and waits until it is the one listening on the port the
// bridge reaches. When another test's server took the port first, the app
// listens elsewhere: it is ended and started again once the port is free.
async function startApp() {
  for (let attempt = 1; ; attempt++) {
    await portFree();
    app = spawn(quillframe, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
    app.stderr.on('data', (chunk) => { appLog = (appLog + chunk).slice(-20000); });
    const deadline = Date.now() + 120000;
    let othersSeen = 0;
    while (!holdsPort(app.pid)) {
      if (app.exitCode !== null) throw new Error(`the app ended (${app.exitCode}) before it listened`);
      if (Date.now() > deadline) throw new Error(`the app never listened on port ${appPort}`);
      othersSeen = listener() === null ? 0 : othersSeen + 1;
      if (othersSeen >= 25 || listensElsewhere(app.pid)) break;
      await new Promise((r) => setTimeout(r, 200));
    }
    if (holdsPort(app.pid)) return;
    app.kill('SIGTERM');
    await new Promise((r) => (app.exitCode !== null ? r() : app.once('exit', r)));
    if (attempt === 3) throw new Skip(`other programs kept taking port ${appPort} before the app`);
  }
}
try {
  await startApp();

  client = new Client({ name: 'agent-session', version: '1.0.0' });
  await client.connect(new StdioClientTransport({ command: quillframe, args: ['--mcp', '--from', 'agent-session'], env }));

  async function call(name, args = {}) {
    const result = await client.callTool({ name, arguments: args }, undefined, { timeout: 300000 });
    const said = result.content.at(-1)?.text ?? '';
    if (result.isError) throw new Error(`${name} failed: ${said}`);
    try {
      return JSON.parse(said);
    } catch {
      return said;
    }
  }

  const imported = await call('import_media', { paths: clips });
  check(imported.imported.length === 2 && imported.failed === 0, 'import: ' + JSON.stringify(imported));
  const [beach, dunes] = imported.imported;

  const first = await call('add_clip', { asset_id: beach.id });
  const second = await call('add_clip', { asset_id: dunes.id });
  const firstVideo = first.added.find((c) => c.track === 'V1');
  const secondVideo = second.added.find((c) => c.track === 'V1');
  check(first.added.length === 2 && second.added.length === 2, 'each clip brings its sound, linked');
  check(Math.abs(secondVideo.start - 3) < 0.05, `the second clip follows the first: ${JSON.stringify(secondVideo)}`);

  const split = await call('split_clip', { clip_id: firstVideo.id, at: 1.5 });
  check(split.left.length === 2 && split.right.length === 2, 'the split cuts the picture and its sound');

  await call('set_transition', { clip_id: secondVideo.id, kind: 'dissolve', duration: 0.5 });
  const title = await call('add_title', { text: 'Summer' });
  check(title.added.track === 'V2', 'the title goes above the picture: ' + JSON.stringify(title));

  const looks = await call('list_looks');
  const look = (Array.isArray(looks) ? looks : looks.looks ?? [])[0];
  check(look !== undefined, 'there are looks: ' + JSON.stringify(looks));
  if (look) await call('set_grade', { clip_ids: [firstVideo.id], look: look.name ?? look });

  const project = await call('get_project');
  const v1 = project.clips.filter((c) => c.track === 'V1');
  check(v1.length === 3, `three pictures on V1 after the split: ${v1.length}`);

  const exported = await call('export', { name: 'Session', format: 'video', loudness: -14, wait: true });
  check(exported.status === 'done', 'export: ' + JSON.stringify(exported));
  check(exported.size === '320\u00D7180' || /^\d+\u00D7\d+$/.test(exported.size), 'size: ' + exported.size);
  const file = exported.file;
  check(path.dirname(file) === movies, `exported into the Movies folder: ${file}`);
  check(statSync(file).size > 0, 'the file has bytes');

  const probe = JSON.parse(execFileSync('ffprobe', ['-v', 'error', '-show_streams', '-show_format', '-of', 'json', file]));
  const video = probe.streams.find((s) => s.codec_type === 'video');
  const audio = probe.streams.find((s) => s.codec_type === 'audio');
  check(video?.codec_name === 'h264', 'an H.264 picture: ' + video?.codec_name);
  check(audio?.codec_name === 'aac', 'AAC sound: ' + audio?.codec_name);
  check(Math.abs(Number(probe.format.duration) - 6) < 0.3, 'six seconds long: ' + probe.format.duration);

  // ffmpeg's own meter: the integrated loudness and the true peak the export promised.
  const { lufs, truePeak } = measured(file);
  check(Math.abs(lufs + 14) <= 1, `levelled to -14 LUFS: ${lufs}`);
  check(truePeak <= -0.5, `true peak limited to about -1 dBTP: ${truePeak}`);
  if (exported.loudness_lufs !== undefined)
    check(Math.abs(exported.loudness_lufs - lufs) <= 1, `the reply's loudness ${exported.loudness_lufs} is ffmpeg's ${lufs}`);
} catch (error) {
  if (error instanceof Skip) skipped = error.message;
  else failures.push(error.stack ?? String(error));
} finally {
  if (client) await client.close().catch(() => {});
  if (app) {
    app.kill('SIGTERM');
    await new Promise((r) => (app.exitCode !== null ? r() : app.once('exit', r)));
  }
  rmSync(root, { recursive: true, force: true });
}

if (skipped !== null && failures.length === 0) skip(skipped);

// ffmpeg writes the meter's summary to standard error.
function measured(file) {
  const run = spawnSync('ffmpeg', ['-nostats', '-hide_banner', '-i', file, '-af', 'ebur128=peak=true', '-f', 'null', '-'],
    { encoding: 'utf8' });
  const summary = (run.stderr ?? '').split('Summary:').at(-1);
  const integrated = /I:\s+(-?[\d.]+) LUFS/.exec(summary);
  const peak = /True peak:\s+Peak:\s+(-?[\d.]+|-inf) dBFS/.exec(summary);
  return { lufs: integrated ? Number(integrated[1]) : NaN, truePeak: peak ? Number(peak[1]) : NaN };
}

if (failures.length) {
  for (const f of failures) console.error('FAIL: ' + f);
  console.error('The app said:\n' + appLog);
  process.exit(1);
}
console.log('OK: an agent session over quillframe --mcp imported, edited and exported a checked MP4');

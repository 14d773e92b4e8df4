// An agent's whole editing session, scripted with the official MCP SDK client
// over the program's own stdio bridge (`quillframe --mcp`) against the real
// app: import two clips, add them, split one, dissolve into the second, add a
// title, give the first clip a look, export an MP4 levelled to -14 LUFS, and
// check the file with ffprobe and ffmpeg's EBU R128 meter.
// Usage: node agent_session.mjs <sdk folder> <quillframe>
// Exits 77 (skipped) without the SDK or ffmpeg.
import { execFileSync, spawnSync } from 'node:child_process';
import { statSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

import { requireSdk } from '../sdk/sdk_present.mjs';
import { Skip, sessionFolder, startApp } from './app_session.mjs';

const [sdkDir, quillframe] = process.argv.slice(2);
requireSdk(sdkDir);
const require = createRequire(path.join(sdkDir, 'package.json'));
const { Client } = require('@modelcontextprotocol/sdk/client/index.js');
const { StdioClientTransport } = require('@modelcontextprotocol/sdk/client/stdio.js');

function skip(reason) {
  console.log('SKIP: ' + reason);
  process.exit(77);
}
for (const tool of ['ffmpeg', 'ffprobe']) {
  try {
    execFileSync(tool, ['-version'], { stdio: 'ignore' });
  } catch {
    skip(`${tool} is not installed`);
  }
}

// A home of its own, so the app neither reads nor changes the user's settings;
// like a new one it has no Videos folder yet, which the export makes.
const folder = sessionFolder('qf-agent-session-', { makeMovies: false });
const { root, movies } = folder;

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

// The app's own output is shown only when something fails.
let app;
let client;
let skipped = null;
try {
  app = await startApp(quillframe, folder.env);

  client = new Client({ name: 'agent-session', version: '1.0.0' });
  await client.connect(new StdioClientTransport({ command: quillframe, args: ['--mcp', '--from', 'agent-session'],
                                                  env: app.env }));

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
  check(path.dirname(file) === movies, `exported into the Movies folder, made for it: ${file}`);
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
  if (app) await app.stop();
  folder.remove();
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
  if (app) console.error('The app said:\n' + app.log());
  process.exit(1);
}
console.log('OK: an agent session over quillframe --mcp imported, edited and exported a checked MP4');

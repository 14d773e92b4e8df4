// Connects the official MCP TypeScript SDK client to our server, over HTTP or
// through the stdio bridge: initialize, list the tools, call one.
// Usage: node sdk_client.mjs <http|stdio> <sdk folder> <test server> <test bridge>
//
// Mode "offline": the program's own bridge (`quillframe --mcp`) with no app
// on its port lists the tools, and that list must equal, definition for
// definition, what a server with the app's tool set lists over HTTP.
// Usage: node sdk_client.mjs offline <sdk folder> <tools server> <quillframe>
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import net from 'node:net';
import path from 'node:path';
import readline from 'node:readline';

import { requireSdk } from './sdk_present.mjs';

const [mode, sdkDir, serverPath, bridgePath] = process.argv.slice(2);
requireSdk(sdkDir);
const require = createRequire(path.join(sdkDir, 'package.json'));
const { Client } = require('@modelcontextprotocol/sdk/client/index.js');
const { StreamableHTTPClientTransport } = require('@modelcontextprotocol/sdk/client/streamableHttp.js');
const { StdioClientTransport } = require('@modelcontextprotocol/sdk/client/stdio.js');

function fail(message) {
  console.error('FAIL: ' + message);
  process.exit(1);
}

// Starts a server program that prints its port as its first line.
async function startServer(program) {
  const child = spawn(program, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const port = await new Promise((resolve, reject) => {
    readline.createInterface({ input: child.stdout }).once('line', (line) => resolve(Number(line.trim())));
    child.once('exit', () => reject(new Error(`${path.basename(program)} ended`)));
  });
  return { child, port };
}

if (mode === 'offline') {
  // The bridge relays to a port of this test's own (the developer setting),
  // one nothing listens on, so it is offline whatever else runs here.
  const appPort = await new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
  let app;
  try {
    const offline = new Client({ name: 'sdk-offline-client', version: '1.0.0' });
    await offline.connect(new StdioClientTransport({
      command: bridgePath, args: ['--mcp', '--from', 'sdk-test'],
      env: { ...process.env, QT_QPA_PLATFORM: 'offscreen', QUILLFRAME_MCP_PORT: String(appPort) } }));
    if (offline.getServerVersion()?.name !== 'quillframe') fail('offline server ' + JSON.stringify(offline.getServerVersion()));
    const { tools: offlineTools } = await offline.listTools();
    await offline.close();

    app = await startServer(serverPath);
    const online = new Client({ name: 'sdk-online-client', version: '1.0.0' });
    await online.connect(new StreamableHTTPClientTransport(new URL(`http://127.0.0.1:${app.port}/mcp`)));
    const { tools: appTools } = await online.listTools();
    await online.close();

    if (appTools.length !== 44) fail(`the app lists ${appTools.length} tools`);
    if (offlineTools.length !== appTools.length)
      fail(`offline ${offlineTools.length} tools, the app ${appTools.length}: ` + offlineTools.map((t) => t.name).join(','));
    const offNames = offlineTools.map((t) => t.name).join(','), appNames = appTools.map((t) => t.name).join(',');
    if (offNames !== appNames) fail(`names differ:\n offline ${offNames}\n app     ${appNames}`);
    appTools.forEach((tool, i) => {
      const a = JSON.stringify(offlineTools[i]), b = JSON.stringify(tool);
      if (a !== b) fail(`${tool.name} differs:\n offline ${a}\n app     ${b}`);
    });
    console.log(`OK offline: quillframe --mcp without the app lists the app's ${appTools.length} tools`);
  } catch (error) {
    fail(error?.stack ?? String(error));
  } finally {
    app?.child.kill();
  }
  process.exit(0);
}

const { child: server, port } = await startServer(serverPath);

try {
  const transport = mode === 'http'
    ? new StreamableHTTPClientTransport(new URL(`http://127.0.0.1:${port}/mcp`))
    : new StdioClientTransport({ command: bridgePath, args: ['--from', 'sdk-test'],
                                 env: { ...process.env, QF_TEST_MCP_PORT: String(port) } });
  const client = new Client({ name: 'sdk-test-client', version: '1.0.0' });
  await client.connect(transport);
  const info = client.getServerVersion();
  if (info?.name !== 'quillframe') fail('server name ' + JSON.stringify(info));
  const { tools } = await client.listTools();
  if (!tools.some((t) => t.name === 'echo')) fail('tools ' + JSON.stringify(tools));
  const result = await client.callTool({ name: 'echo', arguments: { path: 'a/b' } });
  if (result.isError || result.content[0].text !== '{"path":"a/b"}') fail('call ' + JSON.stringify(result));
  await client.close();
  console.log(`OK ${mode}: initialized, ${tools.length} tools, called echo`);
} catch (error) {
  fail(error?.stack ?? String(error));
} finally {
  server.kill();
}

// Ends a client test as skipped (exit 77) when the official MCP SDK is not
// installed in its folder, with the reason mcp.sdk_install left there.
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';

export function requireSdk(sdkDir) {
  let reason = null;
  try {
    reason = readFileSync(path.join(sdkDir, 'install-failed.txt'), 'utf8').trim() || 'no reason given';
  } catch {
    if (!existsSync(path.join(sdkDir, 'node_modules/@modelcontextprotocol/sdk/package.json')))
      reason = 'mcp.sdk_install has not run in this build folder';
  }
  if (reason === null) return;
  console.log('SKIP: the official MCP SDK is not installed: ' + reason);
  process.exit(77);
}

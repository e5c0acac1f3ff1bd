// Parses a guide file with @iptv/xmltv the way a Node player would (the whole file as one string), keeps the
// programmes of the playlist's tvg-ids and prints how many, with the time it took.
import { readFileSync } from 'node:fs';
import { gunzipSync } from 'node:zlib';
import { parseXmltv } from '@iptv/xmltv';

const [guidePath, playlistPath] = process.argv.slice(2);
const started = process.hrtime.bigint();
const wanted = new Set([...readFileSync(playlistPath, 'utf8').matchAll(/tvg-id="([^"]*)"/g)].map((m) => m[1]));
let bytes = readFileSync(guidePath);
if (bytes[0] === 0x1f && bytes[1] === 0x8b) bytes = gunzipSync(bytes);
const guide = parseXmltv(bytes.toString('utf8'));
bytes = null;
const kept = guide.programmes.filter((p) => wanted.has(p.channel)).length;
const seconds = Number(process.hrtime.bigint() - started) / 1e9;
console.log(`programmes kept ${kept}`);
console.log(`seconds ${seconds.toFixed(2)}`);

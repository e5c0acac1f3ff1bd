// Parses an M3U file with one of the npm parsers the way a Node player would (the whole file as one string)
// and prints how many entries it found.
//   node parse.mjs iptv-playlist-parser|m3u-parser-generator FILE
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { M3uParser } from 'm3u-parser-generator';

const [parserName, path] = process.argv.slice(2);
const text = readFileSync(path, 'utf8');
let entries;
if (parserName === 'iptv-playlist-parser') {
  const parser = createRequire(import.meta.url)('iptv-playlist-parser');
  entries = parser.parse(text).items.length;
} else if (parserName === 'm3u-parser-generator') {
  entries = new M3uParser().parse(text).medias.length;
} else {
  console.error(`unknown parser ${parserName}`);
  process.exit(2);
}
console.log(entries);

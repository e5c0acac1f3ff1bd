#!/usr/bin/env python3
"""Writes the seed corpus of each fuzz target (fuzz/corpus/<target>/) from the project's fixtures: the test
data, real answers of the provider simulator and of the portal, and a store file written by mirelo-cli.
Usage: fuzz/make_seeds.py BIN_DIR  (a normal build's bin folder)"""
import json, os, pathlib, shutil, subprocess, sys, tempfile, urllib.request

root = pathlib.Path(__file__).resolve().parent.parent
corpus = root / 'fuzz' / 'corpus'
bin_dir = pathlib.Path(sys.argv[1])


def put(target, name, data):
    folder = corpus / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data if isinstance(data, bytes) else data.encode())


def serve(args):
    process = subprocess.Popen(args, stdout=subprocess.PIPE, stdin=subprocess.PIPE, text=True)
    line = process.stdout.readline().strip()
    return process, line.split()[-1].rstrip('/')


def get(url):
    return urllib.request.urlopen(url, timeout=20).read()


def post(url, body):
    request = urllib.request.Request(url, data=body, headers={'Content-Type': 'application/json'})
    return urllib.request.urlopen(request, timeout=20).read()


def cli(*args, stdin=None):
    return subprocess.run([str(bin_dir / 'mirelo-cli'), *args], input=stdin, capture_output=True,
                          check=True).stdout


shutil.rmtree(corpus, ignore_errors=True)

# M3U: the test fixture and the simulator's export.
put('m3u', 'mixed.m3u', (root / 'tests/data/m3u/mixed.m3u').read_bytes())
provider, base = serve([str(bin_dir / 'mirelo-demo-provider'), 'serve', '--port', '0', '--channels', '3',
                        '--movies', '3', '--series', '2', '--seasons', '2', '--episodes', '2', '--parent-watch'])
try:
    api = base + '/player_api.php?username=demo&password=demo'
    put('m3u', 'demo.m3u', get(base + '/get.php?username=demo&password=demo&type=m3u_plus&output=ts'))
    # Provider answers, the first byte naming the answer as fuzzProviderRecords reads it.
    for prefix, action in [('0', 'get_live_categories'), ('0', 'get_vod_categories'), ('1', 'get_vod_streams'),
                           ('2', 'get_series'), ('3', 'get_live_streams')]:
        put('provider_records', action + '.json', prefix.encode() + get(api + '&action=' + action))
    movie = json.loads(get(api + '&action=get_vod_streams'))[0]['stream_id']
    series = json.loads(get(api + '&action=get_series'))[0]['series_id']
    channel = json.loads(get(api + '&action=get_live_streams'))[0]['stream_id']
    put('provider_records', 'vod_info.json', b'4' + get(f'{api}&action=get_vod_info&vod_id={movie}'))
    put('provider_records', 'series_info.json', b'4' + get(f'{api}&action=get_series_info&series_id={series}'))
    guide = json.loads(get(f'{api}&action=get_simple_data_table&stream_id={channel}'))
    guide['epg_listings'] = guide['epg_listings'][:3]
    put('provider_records', 'guide.json', b'5' + json.dumps(guide, separators=(',', ':')).encode())
finally:
    provider.terminate()
    provider.wait()

# Portal payloads: requests as the program writes them, answers as the portal gives them.
with tempfile.TemporaryDirectory() as folder:
    database = os.path.join(folder, 'portal.db')
    portal, base = serve([str(bin_dir / 'mirelo-portal'), 'serve', '--db', database, '--listen', '127.0.0.1:0'])
    try:
        info = b'{"app_device_id":"seed-device","app_type":"windows","version":"1.0.0"}'
        envelope = lambda payload: json.dumps({'data': cli('portal', 'encode', '-', stdin=payload).decode().strip()}).encode()
        first = post(base + '/api/playlist_info', envelope(info))
        subprocess.run([str(bin_dir / 'mirelo-portal'), 'add-playlist', '--db', database, '--device-id',
                        'seed-device', '--name', 'Seed', '--url', '-', '--type', 'general'],
                       input=b'http://127.0.0.1:1/get.php?username=u&password=p\n', check=True,
                       capture_output=True)
        answer = post(base + '/api/playlist_info', envelope(info))
        device = json.loads(cli('portal', 'decode', '-', stdin=json.loads(answer)['data'].encode()))
        mac = device['mac_address']
        put('portal_envelope', 'answer_new_device.json', first)
        put('portal_envelope', 'answer_with_playlist.json', answer)
        put('portal_envelope', 'answer_data.txt', json.loads(answer)['data'])
        put('portal_envelope', 'request_info.txt', json.loads(envelope(info))['data'])
        put('portal_envelope', 'payload.json', json.dumps(device, separators=(',', ':'))[:2000])
        pin = json.dumps({'mac_address': mac, 'app_type': 'windows', 'pin_code': '1234'})
        put('portal_envelope', 'request_pin.json', envelope(pin.encode()))
    finally:
        portal.terminate()
        portal.wait()

# Device API payloads for fuzzPortalRequests ("API<n>\n" + payload) and whole HTTP requests with the
# placeholders it fills in (MAC 17, key 6, sign-in token 108, session and form token 64 characters).
def ph(name, length):
    return ('@' + name + '@').ljust(length, '_')

MAC, KEY, SIGNIN, SESSION, CSRF = ph('MAC', 17), ph('KEY', 6), ph('SIGNIN', 108), ph('SESSION', 64), ph('CSRF', 64)
put('portal_requests', 'api_info', 'API0\n' + info.decode())
added = {'mac_address': MAC, 'app_type': 'windows', 'playlists': [
    {'is_created': False, 'playlist_type': 'xc', 'url': 'http://127.0.0.1:1', 'origin_type': 'xc',
     'origin_url': 'http://127.0.0.1:1', 'password': 'p', 'username': 'u', 'playlist_name': 'Seed'}]}
put('portal_requests', 'api_add', 'API1\n' + json.dumps(added))
put('portal_requests', 'api_remove', 'API1\n' + json.dumps({'mac_address': MAC, 'remove_ids': ['1']}))
put('portal_requests', 'api_pin', 'API2\n' + json.dumps({'mac_address': MAC, 'pin_code': '0000'}))


def request(method, path, body='', cookies=(), extra=''):
    head = f'{method} {path} HTTP/1.1\r\nHost: 127.0.0.1\r\n' + extra
    if cookies:
        head += 'Cookie: ' + '; '.join(cookies) + '\r\n'
    if method == 'POST':
        head += f'Content-Type: application/x-www-form-urlencoded\r\nContent-Length: {len(body)}\r\n'
    return head + '\r\n' + body


session = 'mylist_session=' + SESSION
put('portal_requests', 'get_page', request('GET', '/mylist?m=added') + request('GET', '/'))
put('portal_requests', 'signin', request('POST', '/mylist/signin',
    f'mac_address={MAC}&device_key={KEY}&signin_token={SIGNIN}', ['mylist_signin=' + SIGNIN]))
put('portal_requests', 'add', request('POST', '/mylist/add',
    f'csrf={CSRF}&name=My+List&url=http%3A%2F%2F127.0.0.1%3A1%2Fx%3Fpassword%3Ds&username=u&password=p&type=xc',
    [session]) + request('GET', '/mylist', cookies=[session]))
put('portal_requests', 'delete', request('POST', '/mylist/delete', f'csrf={CSRF}&id=1', [session]))
put('portal_requests', 'pin', request('POST', '/mylist/pin', f'csrf={CSRF}&pin=1234', [session]))
put('portal_requests', 'signout', request('POST', '/mylist/signout', f'csrf={CSRF}', [session]))
chunked = 'POST /mylist/add HTTP/1.1\r\nHost: x\r\nCookie: ' + session + '\r\nTransfer-Encoding: chunked\r\n' \
          'Content-Type: application/x-www-form-urlencoded\r\n\r\n5\r\ncsrf=\r\n40\r\n' + CSRF + '\r\n0\r\n\r\n'
put('portal_requests', 'chunked', chunked)
api_body = json.dumps({'data': json.loads(envelope(info))['data']}, separators=(',', ':'))
put('portal_requests', 'api_http', 'POST /api/playlist_info HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n'
    f'Content-Length: {len(api_body)}\r\n\r\n' + api_body)

# Store files: one written by mirelo-cli, with a value replaced and a key deleted by later frames.
with tempfile.TemporaryDirectory() as folder:
    for key, value in [('device_id', 'seed'), ('playlists', '[{"id":"1"}]'), ('lock_code', '0000'),
                       ('device_id', 'seed-2')]:
        cli('store', 'set', folder, 'seed', key, value)
    data = next(pathlib.Path(folder).glob('*.store')).read_bytes()
    put('store_file', 'written.store', data)
    put('store_file', 'torn.store', data[:-5])
    flipped = bytearray(data)
    flipped[len(data) // 3] ^= 0x10
    put('store_file', 'flipped.store', bytes(flipped))

# Guide files (XMLTV), written here: channels the fuzz entry's playlist has by tvg-id and by name, one it
# lacks, a programme without a stop, references and CDATA; then the same guide gzipped (whole and damaged),
# re-encoded, cut short, and one with an internal DTD subset the reader refuses.
import gzip
guide = '''<?xml version="1.0" encoding="UTF-8"?>
<!-- seed -->
<tv generator-info-name="seed">
  <channel id="one.tv"><display-name>One</display-name></channel>
  <channel id="two"><display-name lang="en">Two HD</display-name><display-name>2</display-name></channel>
  <channel id="other"><display-name>Other</display-name></channel>
  <programme start="20240101060000 +0000" stop="20240101070000 +0000" channel="one.tv">
    <title lang="en">News &amp; Weather</title><title lang="de">Nachrichten</title>
    <desc>Caf\u00e9 &#233;&#x263A; <![CDATA[<raw> & text]]></desc>
  </programme>
  <programme start="20240101070000 +0100" channel="one.tv"><title>Open</title></programme>
  <programme start="202401010800" stop="202401010900" channel="one.tv"><title>Next</title></programme>
  <programme start="20240101060000" stop="20240101050000" channel="two"><title>Reversed</title></programme>
  <programme start="20240101060000 -0230" stop="20240101080000 -0230" channel="two"><title>Two</title></programme>
  <programme start="20240101060000" stop="20240101070000" channel="other"><title>Skipped</title></programme>
  <programme start="20240101070000" stop="20240101080000" channel="other"><title>Skipped too</title></programme>
</tv>
'''
put('xmltv', 'valid.xml', guide)
put('xmltv', 'valid.xml.gz', gzip.compress(guide.encode(), mtime=0))
damaged = bytearray(gzip.compress(guide.encode(), mtime=0))
damaged[len(damaged) // 2] ^= 0x55
put('xmltv', 'damaged.xml.gz', bytes(damaged))
latin1 = guide.replace('encoding="UTF-8"', 'encoding="ISO-8859-1"').replace('\u263A', '')
put('xmltv', 'latin1.xml', latin1.encode('latin-1'))
put('xmltv', 'utf16.xml', guide.replace('encoding="UTF-8"', 'encoding="UTF-16"').encode('utf-16'))
put('xmltv', 'truncated.xml', guide.encode()[:len(guide) * 2 // 3])
put('xmltv', 'doctype.xml', '<?xml version="1.0"?>\n<!DOCTYPE tv [\n  <!ENTITY name "Declared">\n]>\n'
    '<tv><channel id="one.tv"><display-name>&name;</display-name></channel></tv>\n')
put('xmltv', 'subset_comment.xml', '<?xml version="1.0"?>\n<!DOCTYPE tv [\n  <!-- the guide\'s own ]> -->\n'
    '  <?note [?>\n]>\n<tv><programme start="20240101060000" stop="20240101070000" channel="one.tv">'
    '<title>Tom & Jerry &amp; &</title></programme></tv>\n')

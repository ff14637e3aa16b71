#!/usr/bin/env python3
"""Assembles the two sites of the web build from the page, the programs and the data.

    assemble.py --page web/page --program build/web/program --data build/web/data \
                --rsvg rsvg-convert --version 0.1.0 --out build/web

writes build/web/dist/ (the site people play) and build/web/dist-test/ (the same with the
test build of the program). The data comes in packs: the first (what the menu's first
frame needs: the menu's scenes, the sprite index, the menu's sheets, the fonts) is
fetched with the WebAssembly before the program starts; the others after the menu is
drawn, in the order a child meets them: the rest of the shell (the selection and loading
screens), then one per stage, one for the sounds, one for what is left. Each pack is one
file:

    u32 (little-endian) length of the header, the header (JSON: {"name": "LaptopScene1",
    "files": [["scenes/LaptopScene1.json", 6622], ...]}), then the files' bytes in order

and <data>/packs.json, in the first pack, tells the program which packs each scene
needs ({"scenes": {"LaptopScene4": ["LaptopScene2", "LaptopScene4"], ...}}; a scene of
the first pack needs none).

A version of the site is one set of files: the program's WebAssembly, the page's script
and the packs are named by their content (NAME.HASH.EXT), index.html names them (its site
table) and carries the program's JavaScript itself, and the service worker carries the
hash of every file it copies (sw.js). The same sources give the same files, byte for
byte. Every file that compresses well gets a gzip copy (NAME.gz) and a brotli copy
(NAME.br) beside it for the server to send, both at their smallest (zopfli's gzip,
brotli's best; kept by content in build/web/brotli-cache/). All JavaScript is minified
(terser, from Debian's node-terser); the played site leaves out the test scenarios
(scenarios/), which only the test build plays. Files are rewritten only when their
content changes, and files no longer part of a site are removed, so the script can run
at every build.
"""

import argparse
import gzip
import hashlib
import json
import os
import re
import struct
import shutil
import subprocess
import sys
import zlib

PAGE_FILES = ["index.html", "page.js", "manifest.webmanifest", "icon.svg"]
ICON_SIZES = [180, 192, 512]
COMPRESSED = (".html", ".js", ".wasm", ".pack", ".webmanifest", ".svg", ".json")
# The scenes of the first pack: the menu and what it keeps across loads. Their sprites
# are on the menu's own sheet (assets/CMakeLists.txt).
FIRST_SCENES = ["MainMenu", "DontDestroyOnLoad"]
# The other shell screens, in the pack fetched right after the menu's first frame, ahead
# of every stage: the selection, which the menu opens without a loading screen (its Play
# button waits for this pack), and the loading screen.
SHELL_SCENES = ["SelectionScene", "LoadingScene"]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write_if_changed(path, content):
    if os.path.exists(path) and read(path) == content:
        return
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(content)
    os.replace(tmp, path)


def digest(content):
    return hashlib.sha256(content).hexdigest()


def content_name(name, content):
    """NAME.EXT -> NAME.HASH.EXT (ten hex digits of the content's SHA-256)."""
    stem, ext = os.path.splitext(name)
    return f"{stem}.{digest(content)[:10]}{ext}"


MINIFY = """
const {minify} = require('terser');
const fs = require('fs');
minify(fs.readFileSync(0, 'utf8'), {compress: true, mangle: true})
  .then(r => process.stdout.write(r.code))
  .catch(e => { console.error(e.message); process.exit(1); });
"""


def minified(script, name):
    """JavaScript made smaller with terser (local names mangled, the top level kept)."""
    env = dict(os.environ, NODE_PATH=os.environ.get("NODE_PATH", "") + os.pathsep + "/usr/share/nodejs")
    run = subprocess.run(["node", "-e", MINIFY], input=script, capture_output=True, env=env)
    if run.returncode != 0:
        sys.exit(f"assemble: minifying {name} failed (terser comes with node-terser: run script/bootstrap):\n"
                 + run.stderr.decode(errors="replace"))
    return run.stdout


def brotli(content, cache_dir):
    """The brotli copy, kept by content in cache_dir (at its best brotli is slow on the code)."""
    kept = os.path.join(cache_dir, digest(content) + ".br")
    if os.path.exists(kept):
        return read(kept)
    run = subprocess.run(["brotli", "-q", "11", "-c"], input=content, capture_output=True)
    if run.returncode != 0:
        sys.exit("assemble: brotli failed (it comes with Debian's brotli: run script/bootstrap)")
    os.makedirs(cache_dir, exist_ok=True)
    write_if_changed(kept, run.stdout)
    return run.stdout


def gzipped(content, cache_dir):
    """The gzip copy: zopfli's (a few per cent smaller than gzip -9, and slow, so kept by
    content in cache_dir), or gzip -9's where zopfli is missing."""
    if not shutil.which("zopfli"):
        return gzip.compress(content, compresslevel=9, mtime=0)
    kept = os.path.join(cache_dir, digest(content) + ".gz")
    if os.path.exists(kept):
        return read(kept)
    os.makedirs(cache_dir, exist_ok=True)
    source = kept + ".in"  # zopfli reads a file, not a pipe
    write_if_changed(source, content)
    run = subprocess.run(["zopfli", "--i5", "-c", source], capture_output=True)
    os.remove(source)
    if run.returncode != 0:
        sys.exit("assemble: zopfli failed on a copy of " + str(len(content)) + " bytes")
    write_if_changed(kept, run.stdout)
    return run.stdout


# ---- the packs ----

def data_files(data_dir, exclude_top):
    """Every file under the data folder, relative, sorted (hidden files and the folders in
    exclude_top left out)."""
    out = []
    for folder, dirs, names in os.walk(data_dir):
        dirs[:] = sorted(d for d in dirs if not d.startswith("."))
        rel = os.path.relpath(folder, data_dir)
        if rel != "." and rel.split(os.sep)[0] in exclude_top:
            continue
        for n in sorted(names):
            if not n.startswith("."):
                out.append(n if rel == "." else os.path.join(rel, n).replace(os.sep, "/"))
    return sorted(out)


def strings_in(value, out, prefabs):
    """Every string in a JSON value into `out`, those of "prefab" keys into `prefabs`."""
    if isinstance(value, str):
        out.add(value)
    elif isinstance(value, list):
        for v in value:
            strings_in(v, out, prefabs)
    elif isinstance(value, dict):
        for k, v in value.items():
            if k == "prefab" and isinstance(v, str):
                prefabs.add(v)
            strings_in(v, out, prefabs)


class DataNeeds:
    """What each scene file needs: its prefabs (named as "prefab": NAME, followed through
    their own) and the sheets of every sprite it names: any string the index has is taken
    for a sprite, so that none is missed."""

    def __init__(self, data_dir):
        self.data = data_dir
        index = json.loads(read(os.path.join(data_dir, "sprites", "sprites.json")))
        sheets = index["sheets"]
        self.sheet_of = {path: "sprites/" + sheets[e["sheet"]] for path, e in index["sprites"].items()}
        prefab_dir = os.path.join(data_dir, "scenes", "prefabs")
        self.prefabs = {n[:-5] for n in os.listdir(prefab_dir) if n.endswith(".json")} if os.path.isdir(prefab_dir) else set()
        self.cache = {}

    def of_file(self, rel):
        """The data files that the scene or prefab file `rel` needs, itself included."""
        if rel in self.cache:
            return self.cache[rel]
        self.cache[rel] = {rel}  # a prefab that names itself ends here
        found, prefabs = set(), set()
        strings_in(json.loads(read(os.path.join(self.data, rel))), found, prefabs)
        needs = {rel}
        for s in sorted(found):
            if s in self.sheet_of:
                needs.add(self.sheet_of[s])
        for s in sorted(prefabs & self.prefabs):
            needs |= self.of_file(f"scenes/prefabs/{s}.json")
        self.cache[rel] = needs
        return needs


def stage_order(names):
    """Stage scenes in the order a child meets them: the first of each path, then the
    second of each, and so on (a scene's number is the one its name ends with)."""
    def key(n):
        m = re.search(r"(\d+)$", n)
        return (int(m.group(1)) if m else 1 << 30, n)
    return sorted(names, key=key)


def plan_packs(data_dir, exclude_top, sounds_first):
    """[(pack name, [files])] in fetching order, and {scene: [pack names it needs]}."""
    files = data_files(data_dir, exclude_top)
    needs = DataNeeds(data_dir)
    scenes = sorted(f[len("scenes/"):-5] for f in files if re.fullmatch(r"scenes/[^/]+\.json", f))
    owner = {}
    packs = []

    def add(name, wanted):
        mine = [f for f in sorted(wanted) if f in files and f not in owner]
        for f in mine:
            owner[f] = name
        packs.append((name, mine))

    first = {"sprites/sprites.json"} | {f for f in files if f.startswith("fonts/") and f.endswith(".ttf")}
    first |= {f for f in files if f.startswith("scenarios/")}  # the test build reads them at start
    if sounds_first:
        first |= {f for f in files if f.startswith("audio/")}
    for s in FIRST_SCENES:
        if f"scenes/{s}.json" in files:
            first |= needs.of_file(f"scenes/{s}.json")
    add("first", first)
    shell = set()
    for s in SHELL_SCENES:
        if f"scenes/{s}.json" in files:
            shell |= needs.of_file(f"scenes/{s}.json")
    add("shell", shell)
    stages = stage_order([s for s in scenes if s not in FIRST_SCENES + SHELL_SCENES])
    sounds = {f for f in files if f.startswith("audio/")}
    # The sounds come after the first stage of each path: a child meets those first.
    first_of_each = sum(1 for s in stages if re.search(r"(\D|^)1$", s))
    for i, s in enumerate(stages):
        if i == first_of_each and sounds - owner.keys():
            add("sounds", sounds)
        add(s, needs.of_file(f"scenes/{s}.json"))
    if sounds - owner.keys():
        add("sounds", sounds)
    rest = [f for f in files if f not in owner]
    if rest:
        add("rest", rest)
    scene_needs = {}
    for s in scenes:
        wanted = sorted({owner[f] for f in needs.of_file(f"scenes/{s}.json") if f in owner} - {"first"},
                        key=[p[0] for p in packs].index)
        if wanted:
            scene_needs[s] = wanted
    return [p for p in packs if p[1] or p[0] == "first"], scene_needs


def png_chunks(png):
    """[(type, data)] of a PNG file."""
    chunks, at = [], 8
    while at + 12 <= len(png):
        length = struct.unpack(">I", png[at:at + 4])[0]
        chunks.append((png[at + 4:at + 8], png[at + 8:at + 8 + length]))
        at += 12 + length
    return chunks


def stored_png(png):
    """The same PNG with its image data kept in stored (uncompressed) deflate blocks: the
    same pixels, rows and filters. Sent inside a pack that the server compresses, such a
    sheet arrives smaller than its own deflate makes it (the transport's compressor sees
    the pixels, not a deflate stream it cannot squeeze again), and reading it is a copy."""
    chunks = png_chunks(png)
    rows = zlib.decompress(b"".join(d for t, d in chunks if t == b"IDAT"))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    out, idat_done = [png[:8]], False
    for kind, data in chunks:
        if kind != b"IDAT":
            out.append(chunk(kind, data))
        elif not idat_done:  # one IDAT holds the whole image
            out.append(chunk(b"IDAT", zlib.compress(rows, 0)))
            idat_done = True
    return b"".join(out)


def pack_bytes(name, data_dir, files, extra=(), stored_sheets=False):
    """One pack file. `extra`: (relative path, bytes) added to it. With `stored_sheets`, its
    sprite sheets are stored_png()s."""
    def content(f):
        b = read(os.path.join(data_dir, f))
        return stored_png(b) if stored_sheets and f.startswith("sprites/") and f.endswith(".png") else b

    contents = [(f, content(f)) for f in files] + list(extra)
    header = json.dumps({"name": name, "files": [[f, len(b)] for f, b in contents]}, separators=(",", ":")).encode()
    return struct.pack("<I", len(header)) + header + b"".join(b for _, b in contents)


def render_icons(rsvg, svg, cache_dir):
    os.makedirs(cache_dir, exist_ok=True)
    icons = {}
    for size in ICON_SIZES:
        png = os.path.join(cache_dir, f"icon-{size}.png")
        if not os.path.exists(png) or os.path.getmtime(png) < os.path.getmtime(svg):
            subprocess.run([rsvg, "-w", str(size), "-h", str(size), svg, "-o", png], check=True)
            # Flat art in a few colours: a palette and a tighter deflate make each icon about
            # a quarter of its size, the same picture to the eye.
            if shutil.which("pngquant"):
                subprocess.run(["pngquant", "--force", "--output", png, "64", png], check=True)
            if shutil.which("zopflipng"):
                subprocess.run(["zopflipng", "-y", png, png], check=True, stdout=subprocess.DEVNULL)
        icons[f"icon-{size}.png"] = read(png)
    return icons


def build_site(out, files, sw_template, cache_dir):
    """files: name -> bytes. Adds sw.js and the compressed copies; removes what is not listed."""
    os.makedirs(out, exist_ok=True)
    # The worker copies every file but itself and checks each against its hash; the page
    # ("./") is index.html.
    hashes = {("./" if n == "index.html" else n): digest(files[n]) for n in sorted(files)}
    version = digest("".join(f"{n} {h}\n" for n, h in sorted(hashes.items())).encode())[:16]
    sw = sw_template.replace("@VERSION@", version).replace("@FILES@", json.dumps(hashes, sort_keys=True))
    files = dict(files, **{"sw.js": minified(sw.encode(), "sw.js")})
    keep = set()
    for name, content in files.items():
        write_if_changed(os.path.join(out, name), content)
        keep.add(name)
        if name.endswith(COMPRESSED):
            if len(gzip.compress(content, compresslevel=6, mtime=0)) < 0.95 * len(content):
                packed = gzipped(content, cache_dir)
                write_if_changed(os.path.join(out, name + ".gz"), packed)
                write_if_changed(os.path.join(out, name + ".br"), brotli(content, cache_dir))
                keep |= {name + ".gz", name + ".br"}
    for name in os.listdir(out):
        if name not in keep and os.path.isfile(os.path.join(out, name)):
            os.remove(os.path.join(out, name))
    return version


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for arg in ("page", "program", "data", "rsvg", "version", "out"):
        p.add_argument("--" + arg, required=True)
    a = p.parse_args()
    if not os.path.isdir(os.path.join(a.data, "scenes")):
        sys.exit(f"assemble: {a.data} has no scenes/: the data was not built")

    page = {name: read(os.path.join(a.page, name)) for name in PAGE_FILES}
    page.update(render_icons(a.rsvg, os.path.join(a.page, "icon.svg"), os.path.join(a.out, "icons")))
    sw_template = read(os.path.join(a.page, "sw.js")).decode()
    page_js = minified(page.pop("page.js"), "page.js")

    # The test site keeps its sounds in the first pack: its scenario runs compare with
    # headless ones, which have every sound from the start.
    for site, program, exclude, sounds_first in (("dist", "gadget-clinic", {"scenarios"}, False),
                                                 ("dist-test", "gadget-clinic-test", set(), True)):
        files = dict(page)
        plan, scene_needs = plan_packs(a.data, exclude, sounds_first)
        table = {"packs": []}
        for name, members in plan:
            extra = [("packs.json", json.dumps({"scenes": scene_needs}, indent=1, sort_keys=True).encode())] \
                if name == "first" else []
            # The first pack's sheets go stored: the menu's first frame waits for their
            # bytes and for their reading (see stored_png).
            content = pack_bytes(name, a.data, members, extra, stored_sheets=name == "first")
            file = content_name(name + ".pack", content)
            files[file] = content
            table["packs"].append({"name": name, "file": file, "size": len(content)})
        # The program's JavaScript goes inside index.html (see there), as the text of a
        # script the page runs: nothing in it may end that element early.
        code = minified(read(os.path.join(a.program, program + ".js")), program + ".js").decode()
        if re.search(r"</script|<!--", code, re.I):
            sys.exit(f"assemble: {program}.js holds </script or <!--, which would end its element in index.html")
        wasm = read(os.path.join(a.program, program + ".wasm"))
        table["wasm"] = content_name(program + ".wasm", wasm)
        table["page"] = content_name("page.js", page_js)
        files[table["wasm"]], files[table["page"]] = wasm, page_js
        html = page["index.html"].decode()
        for key, value in (("@WASM@", table["wasm"]), ("@PAGE@", table["page"]),
                           ("@FIRST@", table["packs"][0]["file"]),
                           ("@SITE@", json.dumps(table, separators=(",", ":")))):
            html = html.replace(key, value)
        html = html.replace("@CODE@", code)  # last: the code is not searched for the others
        files["index.html"] = html.encode()
        build_site(os.path.join(a.out, site), files, sw_template, os.path.join(a.out, "brotli-cache"))


if __name__ == "__main__":
    main()

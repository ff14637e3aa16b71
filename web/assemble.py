#!/usr/bin/env python3
"""Assembles the two sites of the web build from the page, the programs and the data.

    assemble.py --page web/page --program build/web/program --data build/web/data \
                --packager .../file_packager.py --rsvg rsvg-convert --version 0.1.0 \
                --out build/web

writes build/web/dist/ (the site people play, with gadget-clinic.js/.wasm) and
build/web/dist-test/ (the same with the test build of the program). Each site gets the
page, the manifest, the icons (rendered from icon.svg), the data package and the
service worker, whose list of files and version are filled in here; every file that
compresses well also gets a gzip-compressed copy NAME.gz for the server to send. All
JavaScript is minified (terser, from Debian's node-terser), and the played
site's data package leaves out the test scenarios (scenarios/), which only the test
build plays. Files are rewritten only when their content changes, and files no longer
part of a site are removed, so the script can run at every build.
"""

import argparse
import gzip
import hashlib
import json
import os
import subprocess
import sys
import tempfile

PAGE_FILES = ["index.html", "page.js", "manifest.webmanifest", "icon.svg"]
ICON_SIZES = [180, 192, 512]
COMPRESSED = (".html", ".js", ".wasm", ".data", ".webmanifest", ".svg", ".json")
DATA_NAME = "gadget-clinic.data"
DATA_LOADER = "gadget-clinic-data.js"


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


def package_data(packager, data_dir, exclude=()):
    """The data folder as Emscripten's preload package: (package bytes, loader script).
    `exclude`: file patterns left out (fnmatch on the path)."""
    if not os.path.isdir(os.path.join(data_dir, "scenes")):
        sys.exit(f"assemble: {data_dir} has no scenes/: the data was not built")
    with tempfile.TemporaryDirectory() as tmp:
        package = os.path.join(tmp, DATA_NAME)
        loader = os.path.join(tmp, DATA_LOADER)
        # Run from inside the package's folder: the loader names the package by the
        # path it was given, and the page asks for it next to itself.
        run = subprocess.run(
            [sys.executable, packager, DATA_NAME, "--preload", f"{data_dir}@/data", "--no-node",
             "--exclude", "*/.*", *[arg for pattern in exclude for arg in ("--exclude", pattern)],
             f"--js-output={loader}"],
            cwd=tmp, capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit(f"assemble: packing {data_dir} failed:\n{run.stdout}{run.stderr}")
        return read(package), minified(read(loader), DATA_LOADER)


def render_icons(rsvg, svg, cache_dir):
    os.makedirs(cache_dir, exist_ok=True)
    icons = {}
    for size in ICON_SIZES:
        png = os.path.join(cache_dir, f"icon-{size}.png")
        if not os.path.exists(png) or os.path.getmtime(png) < os.path.getmtime(svg):
            subprocess.run([rsvg, "-w", str(size), "-h", str(size), svg, "-o", png], check=True)
        icons[f"icon-{size}.png"] = read(png)
    return icons


def build_site(out, files, sw_template):
    """files: name -> bytes. Adds sw.js and the .gz copies; removes what is not listed."""
    os.makedirs(out, exist_ok=True)
    listed = ["./"] + sorted(files)
    version = hashlib.sha256(b"".join(hashlib.sha256(files[n]).digest() for n in sorted(files))).hexdigest()[:16]
    sw = sw_template.replace("@VERSION@", version).replace("@FILES@", json.dumps(listed))
    files = dict(files, **{"sw.js": minified(sw.encode(), "sw.js")})
    keep = set()
    for name, content in files.items():
        write_if_changed(os.path.join(out, name), content)
        keep.add(name)
        if name.endswith(COMPRESSED):
            packed = gzip.compress(content, compresslevel=9, mtime=0)
            if len(packed) < 0.95 * len(content):
                write_if_changed(os.path.join(out, name + ".gz"), packed)
                keep.add(name + ".gz")
    for name in os.listdir(out):
        if name not in keep and os.path.isfile(os.path.join(out, name)):
            os.remove(os.path.join(out, name))


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for arg in ("page", "program", "data", "packager", "rsvg", "version", "out"):
        p.add_argument("--" + arg, required=True)
    a = p.parse_args()

    page = {name: read(os.path.join(a.page, name)) for name in PAGE_FILES}
    page["page.js"] = minified(page["page.js"], "page.js")
    page.update(render_icons(a.rsvg, os.path.join(a.page, "icon.svg"), os.path.join(a.out, "icons")))
    sw_template = read(os.path.join(a.page, "sw.js")).decode()

    # The page always loads gadget-clinic.js; the program names its own .wasm file.
    for site, program, exclude in (("dist", "gadget-clinic", ["*/scenarios", "*/scenarios/*"]),
                                   ("dist-test", "gadget-clinic-test", [])):
        files = dict(page)
        files[DATA_NAME], files[DATA_LOADER] = package_data(a.packager, a.data, exclude)
        files["index.html"] = page["index.html"].replace(b"@WASM@", (program + ".wasm").encode())
        files["gadget-clinic.js"] = minified(read(os.path.join(a.program, program + ".js")), program + ".js")
        files[program + ".wasm"] = read(os.path.join(a.program, program + ".wasm"))
        build_site(os.path.join(a.out, site), files, sw_template)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Regenerates resources/licenses/ from the Debian packages' copyright files.

Each shipped library gets one UTF-8 text (its copyright holders and licence as
its Debian package states them, with the full licence text where the package
only names a file under /usr/share/common-licenses). Huge copyright files are
cut down to the stanzas that concern the shipped library, so the resource stays
small. Run after a dependency update:

    scripts/update-license-texts.py [output-folder]
"""

import os
import re
import sys

DOC = "/usr/share/doc"
COMMON = "/usr/share/common-licenses"


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def stanzas(path):
    """The paragraphs of a machine-readable copyright file."""
    return [s.strip("\n") for s in re.split(r"\n\s*\n", read(path)) if s.strip()]


def field(stanza, name):
    match = re.search(r"^" + name + r":[ \t]*(.*(?:\n[ \t].*)*)", stanza, re.M)
    return match.group(1) if match else None


def files_of(stanza):
    value = field(stanza, "Files")
    return value.split() if value is not None else []


def license_names(expression):
    return {part.strip() for part in re.split(r"\s+(?:or|and)\s+|,", expression) if part.strip()}


def select(path, keep_files, extra_licenses=()):
    """The Files stanzas `keep_files` accepts and the licence paragraphs they name."""
    kept = []
    wanted = set(extra_licenses)
    all_stanzas = stanzas(path)
    for stanza in all_stanzas:
        files = files_of(stanza)
        if files and keep_files(files):
            kept.append(stanza)
            wanted |= license_names(field(stanza, "License").split("\n")[0])
    for stanza in all_stanzas:
        if stanza.startswith("License:") and stanza.split("\n")[0][len("License:"):].strip() in wanted:
            kept.append(stanza)
    return "\n\n".join(kept)


def header(title, package, licence):
    # The notices put the name, version and licence above each text.
    return f"Debian package: {package}\n\n"


def full_text(title, name):
    return f"\n\n--- {title} ---\n\n" + read(os.path.join(COMMON, name))


def not_debian(files):
    return not all(f.startswith("debian/") for f in files)


def vlc_notice():
    """libVLC's own stanza (the library and its core) and its licence paragraph."""
    path = os.path.join(DOC, "libvlc5", "copyright")
    for stanza in stanzas(path):
        if "src/libvlc.c" in files_of(stanza) or "lib/core.c" in files_of(stanza):
            copyright = field(stanza, "Copyright")
            break
    else:
        raise SystemExit("libVLC's stanza not found")
    licence = select(path, lambda files: False, extra_licenses={"LGPL-2.1+"})
    return (
        "libVLC, the media player library of VLC, and its core (libvlccore)\n"
        "Debian packages: libvlc5, libvlccore9\n\n"
        "Copyright: " + copyright + "\n\n" + licence + "\n"
    )


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources", "licenses")
    os.makedirs(out, exist_ok=True)
    doc = lambda package: os.path.join(DOC, package, "copyright")

    texts = {
        "libvlc": vlc_notice(),
        "lgpl-2.1": read(os.path.join(COMMON, "LGPL-2.1")),
        "qt6": header("Qt 6", "qt6-base (libqt6core6 and the other Qt libraries)", "LGPL-3.0")
        + select(doc("libqt6core6"), lambda files: files == ["*"], {"LGPL-3"})
        + full_text("GNU Lesser General Public License, version 3", "LGPL-3")
        + full_text("GNU General Public License, version 3 (incorporated by the LGPL 3)", "GPL-3"),
        "qt6-webengine": header("Qt WebEngine and Chromium", "qt6-webengine (libqt6webenginecore6)", "LGPL-3.0; Chromium: BSD-3-Clause and others")
        + select(
            doc("libqt6webenginecore6"),
            lambda files: files == ["*"] or any(f.startswith("src/3rdparty/chromium/") for f in files),
        ),
        "qcoro": header("QCoro", "qcoro-qt6 (libqcoro6core0)", "MIT") + select(doc("libqcoro6core0"), not_debian),
        "libtorrent-rasterbar": header("libtorrent-rasterbar", "libtorrent-rasterbar2.0", "BSD-3-Clause")
        + select(doc("libtorrent-rasterbar2.0"), lambda files: not_debian(files) and not files[0].startswith("bindings/")),
        "boost": header("Boost", "boost1.74 (libboost1.74-dev)", "BSL-1.0")
        + select(doc("libboost1.74-dev"), lambda files: files == ["*"], {"BSL-1.0"}),
        "openssl": header("OpenSSL 3", "openssl (libssl3)", "Apache-2.0")
        + select(doc("libssl3"), lambda files: files == ["*"])
        + full_text("Apache License, version 2.0", "Apache-2.0"),
        "libarchive": header("libarchive", "libarchive13", "BSD-2-Clause") + select(doc("libarchive13"), not_debian),
        "icu": header("ICU 72", "icu (libicu72)", "Unicode licence (ICU, MIT form)") + select(doc("libicu72"), not_debian),
        "sqlite": header("SQLite", "sqlite3 (libsqlite3-0)", "public domain") + select(doc("libsqlite3-0"), lambda files: files == ["*"]),
        "gstreamer": header("GStreamer", "gstreamer1.0 (libgstreamer1.0-0)", "LGPL-2.1-or-later")
        + select(doc("libgstreamer1.0-0"), lambda files: not_debian(files) and not all(f.startswith(("tests/", "common/")) for f in files)),
        "x11": header("X11 client libraries (libX11, libXi)", "libx11-6, libxi6", "MIT (X11)")
        + "--- libX11 ---\n\n" + read(doc("libx11-6")) + "\n\n--- libXi ---\n\n" + read(doc("libxi6")),
    }
    for name, text in texts.items():
        with open(os.path.join(out, name + ".txt"), "w", encoding="utf-8") as f:
            f.write(text.rstrip("\n") + "\n")
        print(f"{name}.txt {len(text.encode('utf-8'))} bytes")


if __name__ == "__main__":
    main()

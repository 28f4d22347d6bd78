#!/usr/bin/env python3
"""Checks every #include of the project's C++ files against the layer table below.

Each folder may include project headers only from the folders (or the single headers)
its row names; third-party headers stay in the one folder that wraps them; a quoted
include must name a header that exists, repository-root relative. tests/ is not checked.

Prints one line per violation, `file:line: <include> — <why>`, and exits 1; prints
nothing and exits 0 when every include keeps to the table.

Usage: tools/check_includes.py [ROOT]   (ROOT defaults to the repository holding this file)
"""

import os
import posixpath
import re
import subprocess
import sys

# --- the layer table ----------------------------------------------------------------------
# A project pattern ending in "/" is a folder and all below it; any other is one header,
# where "*" stands for part of a file name.

# The interface headers above core that core itself uses (errors name URIs, memory blocks
# stream themselves, ...); interfaces only, never a class.
CORE_INTERFACES = [
    "streams/IURI.h",
    "streams/IDataInStream.h",
    "streams/IDataOutStream.h",
    "win32/system/ISystem.h",
    "win32/system/time/ITimeManager.h",
    "win32/system/threads/IThreadManager.h",
]

# The headers of audio/common/ that the media context in the audio root is made of: it is
# a context of common's kind, holding common's log and base directories, and it makes
# them; everything else in common builds on the root.
AUDIO_ROOT_FROM_COMMON = [
    "audio/common/ITVXContext.h",
    "audio/common/IBaseDirectories.h",
    "audio/common/ILogManager.h",
    "audio/common/CBaseDirectories.h",
    "audio/common/CLogManager.h",
]

ANY = None  # any system header (third-party headers keep to THIRD_PARTY)

OVRA = ["core/", "text/", "streams/", "win32/"]
AUDIO_ROOT = ["audio/*.h"]  # the audio chunk and the media context

# files under   may include these project headers                           and these <...>
# (the first row whose folder holds the file applies)
LAYERS = [
    ("core/",    ["core/", "text/"] + CORE_INTERFACES,                           ANY),
    ("text/",    ["core/", "text/"],                                             ANY),
    ("streams/", ["core/", "text/", "streams/"],                                 ANY),
    ("win32/",   OVRA,                                                           ANY),
    # tvx2, from the top down: the host boundary, the FLAC source, the converters, the
    # framework's common parts, the audio root.
    ("audio/plugin/",              OVRA + ["audio/"],                            ANY),
    ("audio/flac/",                OVRA + ["audio/flac/", "audio/samplerateconverter/",
                                           "audio/common/"] + AUDIO_ROOT,       ANY),
    ("audio/samplerateconverter/", OVRA + ["audio/samplerateconverter/",
                                           "audio/common/"] + AUDIO_ROOT,       ANY),
    ("audio/common/",              OVRA + ["audio/common/"] + AUDIO_ROOT,        ANY),
    ("audio/",                     OVRA + AUDIO_ROOT + AUDIO_ROOT_FROM_COMMON,   ANY),
    # The plug-in DLL: the host boundary and the media framework below it.
    ("dll/",     OVRA + ["audio/"],                                              ANY),
    # The host program: the plug-in's interface headers and its own, nothing of our libraries.
    ("tools/",   ["audio/plugin/I*.h", "tools/host/"],             ["windows.h", "STANDARD"]),
]

# <...> headers          may be included only under
THIRD_PARTY = [
    ("FLAC/",            ["audio/flac/"]),
    ("FLAC++/",          ["audio/flac/"]),
    ("libswresample/",   ["audio/samplerateconverter/"]),
    ("libavutil/",       ["audio/samplerateconverter/"]),
    ("tinyxml.h",        ["streams/stores/", "audio/common/"]),
    ("tinystr.h",        ["streams/stores/", "audio/common/"]),
    ("ogg/",             []),
]

# The C and C++17 standard library headers ("STANDARD" above).
STANDARD = set("""
    algorithm any array atomic bitset cassert ccomplex cctype cerrno cfenv cfloat charconv
    chrono cinttypes ciso646 climits clocale cmath codecvt complex condition_variable
    csetjmp csignal cstdalign cstdarg cstdbool cstddef cstdint cstdio cstdlib cstring
    ctgmath ctime cuchar cwchar cwctype deque exception execution filesystem forward_list
    fstream functional future initializer_list iomanip ios iosfwd iostream istream iterator
    limits list locale map memory memory_resource mutex new numeric optional ostream queue
    random ratio regex scoped_allocator set shared_mutex sstream stack stdexcept streambuf
    string string_view strstream system_error thread tuple type_traits typeindex typeinfo
    unordered_map unordered_set utility valarray variant vector
    assert.h complex.h ctype.h errno.h fenv.h float.h inttypes.h iso646.h limits.h locale.h
    math.h setjmp.h signal.h stdalign.h stdarg.h stdbool.h stddef.h stdint.h stdio.h
    stdlib.h string.h tgmath.h time.h uchar.h wchar.h wctype.h
""".split())

CPP_SUFFIXES = (".h", ".hh", ".hpp", ".hxx", ".inl", ".ipp", ".c", ".cc", ".cpp", ".cxx")

# --- the checker --------------------------------------------------------------------------

INCLUDE = re.compile(r'^\s*#\s*include\b\s*(.*)$')
INCLUDE_PATH = re.compile(r'("([^"]+)"|<([^>]+)>)')


def table_fault():
    """Refuses a table that lets core reach anything above it but interface headers."""
    for header in CORE_INTERFACES:
        if not re.fullmatch(r"(streams|win32/system)/([a-z]+/)?I[A-Z]\w*\.h", header):
            return f"{header} on core's list is not an interface header of streams/ " \
                   "or win32/system/"
    return None


def matches(pattern, path):
    if pattern.endswith("/"):
        return path.startswith(pattern)
    return re.fullmatch("[^/]*".join(map(re.escape, pattern.split("*"))), path) is not None


def layer_of(path):
    for row in LAYERS:
        if path.startswith(row[0]):
            return row
    return None


def project_files(root):
    """The C++ files under the table's folders: git's view when ROOT is a checkout
    (tracked and new files, not ignored ones), else a walk of the folders."""
    folders = tuple(row[0] for row in LAYERS)
    try:
        top = subprocess.run(["git", "-C", root, "rev-parse", "--show-toplevel"],
                             capture_output=True, text=True)
        in_git = top.returncode == 0 and os.path.samefile(top.stdout.strip(), root)
    except OSError:
        in_git = False
    if in_git:
        listed = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached", "--others",
                                 "--exclude-standard"],
                                capture_output=True, text=True, check=True).stdout
        paths = [p for p in listed.split("\0") if p and os.path.isfile(os.path.join(root, p))]
    else:
        paths = []
        for folder in folders:
            for here, dirs, files in os.walk(os.path.join(root, folder)):
                dirs[:] = [d for d in dirs if not d.startswith(".")]
                rel = os.path.relpath(here, root).replace(os.sep, "/")
                paths += [f"{rel}/{f}" for f in files]
    return sorted(set(p for p in paths if p.startswith(folders) and p.endswith(CPP_SUFFIXES)))


def check_project(source, header, root):
    """Why a quoted include breaks the rules, or None."""
    if posixpath.normpath(header) != header or header.startswith("/"):
        return "project headers are named repository-root relative, without . or .."
    if not os.path.isfile(os.path.join(root, header)):
        return "no such header in the repository"
    folder, patterns, _ = layer_of(source)
    if any(matches(p, header) for p in patterns):
        return None
    if folder == "tools/":
        return "the host program includes only the plug-in's interface headers and its " \
               f"own ({', '.join(patterns)})"
    place = posixpath.dirname(header)
    single = [p for p in patterns if not p.endswith("/") and posixpath.dirname(p) == place]
    if single:
        return f"{folder} may include from {place}/ only {', '.join(single)}"
    return f"{folder} may include only {', '.join(patterns)}"


def check_system(source, header):
    """Why an angle include breaks the rules, or None."""
    if layer_of(header) is not None or header.startswith("tests/"):
        return "project headers are included with quotes"
    for pattern, places in THIRD_PARTY:
        if matches(pattern, header):
            if any(source.startswith(p) for p in places):
                return None
            shown = f"<{pattern}...>" if pattern.endswith("/") else f"<{pattern}>"
            if not places:
                return f"{shown} is included nowhere in our code"
            return f"{shown} belongs only in {', '.join(places)}"
    _, _, system = layer_of(source)
    if system is ANY or header in system or ("STANDARD" in system and header in STANDARD):
        return None
    return "the host program includes only <windows.h> and standard C/C++ headers"


def check_file(root, source):
    violations = []
    with open(os.path.join(root, source), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            found = INCLUDE.match(line)
            if not found:
                continue
            named = INCLUDE_PATH.match(found.group(1))
            if not named:
                written, why = found.group(1).strip(), "cannot be checked: name the header " \
                                                       "in quotes or <...>"
            elif named.group(2) is not None:
                written, why = named.group(1), check_project(source, named.group(2), root)
            else:
                written, why = named.group(1), check_system(source, named.group(3))
            if why:
                violations.append(f"{source}:{number}: {written} — {why}")
    return violations


def main(argv):
    fault = table_fault() if len(argv) <= 2 else __doc__.strip().splitlines()[-1]
    if fault:
        print(f"check_includes.py: {fault}", file=sys.stderr)
        return 2
    root = os.path.abspath(argv[1] if len(argv) == 2 else
                           os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    if not os.path.isdir(root):
        print(f"check_includes.py: {root} is not a folder", file=sys.stderr)
        return 2
    violations = []
    for source in project_files(root):
        violations += check_file(root, source)
    for line in violations:
        print(line)
    return 1 if violations else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

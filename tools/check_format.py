#!/usr/bin/env python3
"""Fails when a C++ file of the tree is not formatted as the checked-in .clang-format says.

Usage: check_format.py <checkout> [clang-format]

The files are the ones git tracks below the checkout (every .cpp and .h); outside a git
checkout, every such file below it but the build folders. Prints each file that differs
and how to format it.
"""

import os
import subprocess
import sys

EXTENSIONS = (".cpp", ".h")
SKIPPED_FOLDERS = {".git", "build"}


def tracked_files(top):
    try:
        listing = subprocess.run(["git", "-C", top, "ls-files", "-z"], check=True,
                                 capture_output=True).stdout.decode("utf-8")
        return sorted(p for p in listing.split("\0") if p.endswith(EXTENSIONS))
    except (OSError, subprocess.CalledProcessError):
        found = []
        for folder, subfolders, files in os.walk(top):
            subfolders[:] = [s for s in subfolders
                             if s not in SKIPPED_FOLDERS and not s.startswith("build")]
            for name in files:
                if name.endswith(EXTENSIONS):
                    found.append(os.path.relpath(os.path.join(folder, name), top))
        return sorted(found)


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    top = os.path.abspath(sys.argv[1])
    tool = sys.argv[2] if len(sys.argv) == 3 else "clang-format"
    unformatted = set()
    files = tracked_files(top)
    for start in range(0, len(files), 200):
        batch = files[start:start + 200]
        # Each place that differs is one line "<file>:<line>:<column>: error: ...".
        run = subprocess.run([tool, "--style=file", "--dry-run", "--Werror", *batch], cwd=top,
                             capture_output=True, text=True)
        for line in run.stderr.splitlines():
            name, _, rest = line.partition(":")
            if name in batch and "error:" in rest:
                unformatted.add(name)
        if run.returncode != 0 and not unformatted.intersection(batch):
            print(run.stderr, file=sys.stderr)
            return 2
    unformatted = sorted(unformatted)
    for path in unformatted:
        print(f"not formatted: {path}")
    if unformatted:
        print(f"{len(unformatted)} of {len(files)} files differ; format them with: "
              f"clang-format -i <file> (run from {top})")
        return 1
    print(f"{len(files)} files formatted as .clang-format says")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Runs tools/check_includes.py over a throwaway tree and compares its verdicts."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                       "check_includes.py")

# Headers the cases include; they exist in the throwaway tree.
HEADERS = [
    "core/object/IBase.h", "text/CString.h", "streams/IURI.h", "streams/CFileStream.h",
    "win32/system/ISystem.h", "win32/system/CSystem.h", "audio/plugin/IPlugin.h",
    "audio/flac/CFlacDecoder.h", "tools/host/WavWriter.h", "audio/IAudioChunk.h",
    "audio/common/ILogManager.h", "audio/common/CLogManager.h",
    "audio/common/CInStream.h", "audio/samplerateconverter/CRate.h",
]

# folder of the including file, its include line, whether the checker must refuse it
CASES = [
    ("core/object",               '#include "core/object/IBase.h"',          False),
    ("core/object",               '#include "text/CString.h"',               False),
    ("core/errors",               '#include "streams/IURI.h"',               False),
    ("core/registry",             '#include "win32/system/ISystem.h"',       False),
    ("core/registry",             '#include "win32/system/CSystem.h"',       True),
    ("core/registry",             ' #  include "win32/system/CSystem.h"',    True),
    ("core/memory",               '#include "streams/CFileStream.h"',        True),
    ("core/object",               '#include "core/object/Gone.h"',           True),
    ("core/object",               '#include "core/../text/CString.h"',       True),
    ("core/object",               '#include <core/object/IBase.h>',          True),
    ("core/win32",                '#include <windows.h>',                    False),
    ("core/object",               '#include <FLAC/stream_decoder.h>',        True),
    ("text",                      '#include "core/object/IBase.h"',          False),
    ("text",                      '#include "streams/IURI.h"',               True),
    ("streams",                   '#include "text/CString.h"',               False),
    ("streams",                   '#include "win32/system/ISystem.h"',       True),
    ("streams",                   '#include <tinyxml.h>',                    True),
    ("streams/stores",            '#include <tinyxml.h>',                    False),
    ("streams/stores",            '#include <tinystr.h>',                    False),
    ("win32/system",              '#include "streams/CFileStream.h"',        False),
    ("win32/system",              '#include "audio/plugin/IPlugin.h"',       True),
    ("win32/system",              '#include <tinyxml.h>',                    True),
    ("audio/flac",                '#include "win32/system/CSystem.h"',       False),
    ("audio/flac",                '#include <FLAC/stream_decoder.h>',        False),
    ("audio/decoder",             '#include <FLAC/stream_decoder.h>',        True),
    ("audio/flac",                '#include <ogg/ogg.h>',                    True),
    ("audio/flac",                '#include <libavutil/opt.h>',              True),
    ("audio/samplerateconverter", '#include <libswresample/swresample.h>',   False),
    # tvx2 from the top down: plugin, flac, samplerateconverter, common, the audio root.
    ("audio/plugin",              '#include "audio/flac/CFlacDecoder.h"',    False),
    ("audio/plugin",              '#include "audio/IAudioChunk.h"',          False),
    ("audio/flac",                '#include "audio/plugin/IPlugin.h"',       True),
    ("audio/flac/source",         '#include "audio/samplerateconverter/CRate.h"', False),
    ("audio/flac/source",         '#include "audio/common/CInStream.h"',     False),
    ("audio/samplerateconverter", '#include "audio/common/ILogManager.h"',   False),
    ("audio/samplerateconverter", '#include "audio/flac/CFlacDecoder.h"',    True),
    ("audio/common",              '#include "audio/IAudioChunk.h"',          False),
    ("audio/common",              '#include "audio/samplerateconverter/CRate.h"', True),
    ("audio/common",              '#include "audio/plugin/IPlugin.h"',       True),
    # The media context in the root is made of common's log and base directories alone.
    ("audio",                     '#include "audio/common/ILogManager.h"',   False),
    ("audio",                     '#include "audio/common/CLogManager.h"',   False),
    ("audio",                     '#include "audio/common/CInStream.h"',     True),
    ("audio",                     '#include "audio/samplerateconverter/CRate.h"', True),
    ("audio/common",              '#include <tinyxml.h>',                    False),
    ("audio",                     '#include <tinyxml.h>',                    True),
    ("audio/flac",                '#include <tinyxml.h>',                    True),
    ("dll",                       '#include "audio/plugin/IPlugin.h"',       False),
    ("tools/host",                '#include <windows.h>',                    False),
    ("tools/host",                '#include <cstdio>',                       False),
    ("tools/host",                '#include "audio/plugin/IPlugin.h"',       False),
    ("tools/host",                '#include "tools/host/WavWriter.h"',       False),
    ("audio/plugin",              '#include "tools/host/WavWriter.h"',       True),
    ("tools/host",                '#include "audio/flac/CFlacDecoder.h"',    True),
    ("tools/host",                '#include "core/object/IBase.h"',          True),
    ("tools/host",                '#include <objbase.h>',                    True),
    ("tests/core",                '#include "win32/system/CSystem.h"',       False),
]


def run(root):
    return subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)


class CheckIncludesTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.TemporaryDirectory()
        self.addCleanup(self.root.cleanup)

    def write(self, path, text):
        full = os.path.join(self.root.name, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)

    def test_verdicts(self):
        for header in HEADERS:
            self.write(header, "#pragma once\n")
        expected = set()
        for number, (folder, line, refused) in enumerate(CASES):
            source = f"{folder}/Case{number}.cpp"
            self.write(source, f"// case {number}\n{line}\nint case{number};\n")
            if refused:
                expected.add(f"{source}:2")
        result = run(self.root.name)
        reported = {line.split(": ")[0] for line in result.stdout.splitlines()}
        self.assertEqual(sorted(expected), sorted(reported), result.stdout)
        self.assertEqual(1, result.returncode)
        for line in result.stdout.splitlines():
            self.assertRegex(line, r"^\S+:2: \S+ — \S")

    def test_clean_tree_is_silent(self):
        self.write("core/object/IBase.h", "#pragma once\n#include <cstdint>\n")
        result = run(self.root.name)
        self.assertEqual((0, "", ""), (result.returncode, result.stdout, result.stderr))


if __name__ == "__main__":
    unittest.main()

"""What `make install` puts on a machine: a stripped binary, its data files, the icons at the
theme sizes and a menu entry that desktop-file-validate passes without a word.

    /usr/bin/python3 -B tests/quality/install_test.py --build <build folder>

Installs the build into a scratch prefix (cmake --install --strip, as `make install` does) and
reads what landed there.
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
BUILD = None


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise AssertionError("%s is not a PNG" % path)
    return struct.unpack(">II", head[16:24])


class Installed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="kvadrik-install-")
        cls.prefix = os.path.join(cls.scratch, "usr")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", cls.prefix, "--strip"], check=True,
                       stdout=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.prefix, *parts)

    def test_binary_is_stripped(self):
        binary = self.path("bin", "kvadrik")
        self.assertTrue(os.access(binary, os.X_OK), binary)
        sections = subprocess.run(["readelf", "-S", "-W", binary], check=True, capture_output=True,
                                  text=True).stdout
        self.assertNotIn(".symtab", sections)
        self.assertNotIn(".debug_info", sections)

    def test_data_files_in_the_share_folder(self):
        self.assertTrue(os.path.isfile(self.path("share", "kvadrik", "kniha.ANI")))

    def test_icons_at_every_theme_size_and_scalable(self):
        hicolor = self.path("share", "icons", "hicolor")
        for size in ICON_SIZES:
            png = os.path.join(hicolor, "%dx%d" % (size, size), "apps", "kvadrik.png")
            with self.subTest(size=size):
                self.assertTrue(os.path.isfile(png), png)
                self.assertEqual(png_size(png), (size, size))
        self.assertTrue(os.path.isfile(os.path.join(hicolor, "scalable", "apps", "kvadrik.svg")))

    def test_desktop_entry_validates_without_hints(self):
        entry = self.path("share", "applications", "kvadrik.desktop")
        result = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual((result.stdout + result.stderr).strip(), "")
        with open(entry, encoding="utf-8") as f:
            keys = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        self.assertEqual(keys["Exec"], "kvadrik")
        self.assertEqual(keys["Icon"], "kvadrik")
        self.assertEqual(keys["Categories"].rstrip(";").split(";")[:2], ["Game", "KidsGame"])


def main():
    global BUILD
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    args, rest = ap.parse_known_args()
    BUILD = os.path.abspath(args.build)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()

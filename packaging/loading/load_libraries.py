"""Opens shared libraries one after the other from Python with ctypes (which opens them
with dlopen(RTLD_NOW | RTLD_LOCAL)), as a binding written with ctypes does; then checks
that each symbol named with --one has one address through every library that has or links
it, and that one library at least does.

    python3 load_libraries.py [--one SYMBOL]... LIBRARY...
"""
import ctypes
import os
import sys


def main(argv):
    symbols = []
    while len(argv) > 1 and argv[0] == "--one":
        symbols.append(argv[1])
        argv = argv[2:]
    if not argv:
        print(__doc__, file=sys.stderr)
        return 2
    status = 0
    loaded = []
    for path in argv:
        try:
            loaded.append((path, ctypes.CDLL(path, mode=os.RTLD_LOCAL)))
            print(f"loaded {path}")
        except OSError as e:
            print(f"FAILED to load {path}: {e}")
            status = 1
    for symbol in symbols:
        addresses = {}
        for path, lib in loaded:
            try:
                addresses.setdefault(ctypes.cast(getattr(lib, symbol), ctypes.c_void_p).value, []).append(path)
            except AttributeError:
                pass  # neither in the library nor in what it links
        if not addresses:
            print(f"FAILED: {symbol} is found through none of the libraries")
            status = 1
        elif len(addresses) > 1:
            print(f"FAILED: {symbol} has {len(addresses)} addresses: {addresses}")
            status = 1
        elif addresses:
            print(f"one {symbol}")
    print("all loaded" if status == 0 else "FAILED")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

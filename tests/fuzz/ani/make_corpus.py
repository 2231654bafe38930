#!/usr/bin/env python3
"""Writes the small seed files of the animated-cursor fuzz target into corpus/."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def chunk(cid, data, pad=True):
    out = cid + struct.pack('<I', len(data)) + data
    if pad and len(data) % 2:
        out += b'\0'
    return out


def dib(w, h, bits, pixels, mask, palette=(), colors_used=0):
    """pixels: palette indices or 0xAARRGGBB values, rows from the top; mask: 1 = see-through."""
    out = struct.pack('<IiiHHIIiiII', 40, w, 2 * h, 1, bits, 0, 0, 0, 0, colors_used, 0)
    out += b''.join(struct.pack('<I', c & 0xffffff) for c in palette)
    stride = (w * bits + 31) // 32 * 4
    for y in reversed(range(h)):
        row = bytearray(stride)
        for x in range(w):
            v = pixels[y * w + x]
            if bits >= 24:
                n = bits // 8
                row[x * n:x * n + n] = struct.pack('<I', v)[:n]
            else:
                bit = x * bits
                row[bit // 8] |= (v << (8 - bits - bit % 8)) & 0xff
        out += bytes(row)
    mstride = (w + 31) // 32 * 4
    for y in reversed(range(h)):
        row = bytearray(mstride)
        for x in range(w):
            if mask[y * w + x]:
                row[x // 8] |= 0x80 >> (x % 8)
        out += bytes(row)
    return out


def ico(images, kind=1):
    out = struct.pack('<HHH', 0, kind, len(images))
    offset = 6 + 16 * len(images)
    for w, h, data in images:
        out += struct.pack('<BBBBHHII', w & 0xff, h & 0xff, 0, 0, 1, 0, len(data), offset)
        offset += len(data)
    return out + b''.join(d for _, _, d in images)


def ani(icons, steps=None, seq=None, rates=None, rate=10, info=False, extra=b''):
    frames = len(icons)
    steps = steps if steps is not None else (len(seq) if seq else frames)
    flags = 1 | (2 if seq else 0)
    body = b'ACON'
    if info:
        body += chunk(b'LIST', b'INFO' + chunk(b'INAM', b'Book\0'))
    body += chunk(b'anih', struct.pack('<9I', 36, frames, steps, 0, 0, 32, 1, rate, flags))
    if rates:
        body += chunk(b'rate', b''.join(struct.pack('<I', r) for r in rates))
    if seq:
        body += chunk(b'seq ', b''.join(struct.pack('<I', s) for s in seq))
    body += chunk(b'LIST', b'fram' + b''.join(chunk(b'icon', i) for i in icons))
    body += extra
    return chunk(b'RIFF', body)


def solid(w, h, argb):
    return ico([(w, h, dib(w, h, 32, [argb] * (w * h), [0] * (w * h)))])


def main():
    files = {}
    files['minimal_seq_rate.ani'] = ani(
        [solid(2, 2, 0xffff0000), solid(2, 2, 0xff00ff00), solid(2, 2, 0xff0000ff)],
        seq=[2, 0, 1, 0], rates=[1, 2, 3, 4], info=True)
    files['one_frame_1bit.ani'] = ani([ico([(4, 4, dib(4, 4, 1, [0, 1] * 8, [0, 0, 0, 1] * 4,
                                                       palette=(0x000000, 0xffffff)))], kind=2)])
    files['depths_4_8_24.ani'] = ani([
        ico([(3, 3, dib(3, 3, 4, [0, 1, 2] * 3, [0] * 9, palette=(0xff0000, 0x00ff00, 0x0000ff, 0), colors_used=4))]),
        ico([(3, 3, dib(3, 3, 8, [3, 2, 1] * 3, [1, 0, 0] * 3, palette=(0xff0000, 0x00ff00, 0x0000ff, 0xffffff),
                        colors_used=4))]),
        ico([(3, 3, dib(3, 3, 24, [0x123456] * 9, [0, 1, 0] * 3))]),
    ])
    files['two_sizes_alpha.ani'] = ani([
        ico([(4, 4, dib(4, 4, 32, [0x80ff8000] * 16, [0] * 16)),
             (8, 8, dib(8, 8, 32, [0xff0080ff] * 64, [0, 1] * 32))]),
        solid(8, 8, 0xff00ff00),
    ], rate=9)
    files['odd_tail_chunk.ani'] = ani([solid(1, 1, 0xffffffff)], extra=chunk(b'tail', b'\x07', pad=False))
    files['truncated.ani'] = files['minimal_seq_rate.ani'][:90]
    out = os.path.join(HERE, 'corpus')
    os.makedirs(out, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(out, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()

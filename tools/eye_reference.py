#!/usr/bin/python3
"""Independent NumPy computation of one eye: the bit pattern, the channel by
FFT, the fold into two-UI traces and the eye measurements, written from their
formulas alone. Prints the numbers that core/eye_analysis/tests commits.

Channel: a first-order low-pass of 5 GHz behind a 100 ps delay, given on the
FFT bins; 30 ps edges, 10 Gbps, 7 bits.

    /usr/bin/python3 tools/eye_reference.py  (Debian python3-numpy)
"""
import math

import numpy as np

TR, RATE, BITS = 30e-12, 10e9, 7
UI = 1.0 / RATE
N = 2 ** BITS
SAMPLES = N * 50
DT = UI / 50.0
NH = SAMPLES // 2 + 1


def pattern():
    v, t = [0.0], [0.0]
    s = 0
    for i in range(N):
        s = (s * 1103515245 + 12345) % (1 << 64)
        r = (s >> 16) & 0x7FFF
        bit = min(math.floor(2.0 * r / 32766.5), 1)
        t1 = i * UI + TR / 2.0
        v += [float(bit), float(bit)]
        t += [t1, t1 + (UI - TR)]
    v.append(0.0)
    t.append(t[-1] + TR / 2.0)
    return np.array(v), np.array(t)


def channel(f):
    return np.exp(-2j * np.pi * f * 100e-12) / (1.0 + 1j * f / 5e9)


def received():
    v, t = pattern()
    grid = np.arange(SAMPLES) * DT
    x = np.interp(grid, t, v)
    x[grid > t[-1]] = 0.0
    spectrum = np.fft.rfft(x)
    f = np.empty(NH)
    f[0] = 0.0
    step = (0.5 / DT) / (NH - 1)
    for k in range(1, NH):
        f[k] = f[k - 1] + step
    return grid, np.fft.irfft(spectrum * channel(f) * 0.5, SAMPLES)


def first_crossing(r, step):
    mid = (r.min() + r.max()) / 2.0
    for i in range(1, len(r)):
        if (r[i - 1] - mid) * (r[i] - mid) < 0:
            return i * step
    return 0.0


def series(t, r, offset):
    dt = t[1] - t[0]
    i0 = int(math.floor(offset / dt))
    out, x, k = [], t[0], 0
    while t[-1] - offset >= x and i0 + k < len(r):
        out.append((x, r[i0 + k]))
        x += dt
        k += 1
    return out


def split(points, period, traces):
    current, j = [], 0
    for x, y in points:
        w = math.floor(x / period)
        if w > j:
            if not current:
                current.append((0.0, 0.0))
            traces.append(current)
            current = []
            j += 1
        current.append((x - w * period, y))


def segments(traces):
    for tr in traces:
        for j in range(len(tr) - 1):
            yield tr[j], tr[j + 1]


def round_half_up(v):
    return int(math.floor(v + 0.5))


def mean_sigma(v):
    m = sum(v) / len(v)
    return m, math.sqrt(sum((x - m) ** 2 for x in v) / (len(v) - 1))


def eye_parameters(traces):
    pts = [p for tr in traces for p in tr]
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    x_min, x_max, y_min, y_max = min(xs), max(xs), min(ys), max(ys)
    dx, dy = (x_max - x_min) / 200.0, (y_max - y_min) / 50.0
    mid = (y_min + y_max) / 2.0
    levels = []
    k = y_min
    while k < y_max:
        levels.append(k)
        k += dy
    lists = [[] for _ in levels]
    for (xa, ya), (xb, yb) in segments(traces):
        for m, lv in enumerate(levels):
            if (yb - lv) * (ya - lv) < 0:
                lists[m].append(xa + (xb - xa) * (lv - ya) / (yb - ya))
    width = (0.0, 0.0, 0.0, 0.0)
    for m in range(int(0.4 * len(levels)), int(0.6 * len(levels))):
        p = sorted(lists[m])
        if len(p) < 2:
            continue
        y = y_min + m * dy
        cand = (p[0], y, p[1], y)
        for i in range(1, len(p) - 1):
            if p[i + 1] - p[i] > cand[2] - cand[0]:
                cand = (p[i], y, p[i + 1], y)
        if cand[2] - cand[0] > width[2] - width[0]:
            width = cand
    height = (0.0, 0.0, 0.0, 0.0)
    xc = (width[0] + width[2]) / 2.0
    if xc < width[2]:
        hs = sorted(ya + (yb - ya) * (xc - xa) / (xb - xa)
                    for (xa, ya), (xb, yb) in segments(traces) if (xb - xc) * (xa - xc) < 0)
        if len(hs) >= 2:
            cand = (xc, hs[0], xc, hs[1])
            for j in range(1, len(hs) - 1):
                if hs[j + 1] - hs[j] > cand[3] - cand[1]:
                    cand = (xc, hs[j], xc, hs[j + 1])
            if cand[3] - cand[1] > height[3] - height[1]:
                height = cand
    c = round_half_up(height[0] / (2 * dx))
    w = round_half_up(0.05 * len(traces[0]))
    ones, zeros = [], []
    for tr in traces:
        for j in range(c - w, min(c + w, len(tr))):
            (ones if tr[j][1] > mid else zeros).append(tr[j][1])
    l1, s1 = mean_sigma(ones)
    l0, s0 = mean_sigma(zeros)
    clamp = lambda v, lo, hi: min(max(v, lo), hi)
    if l0 + 3 * s0 > l1 - 3 * s1:
        height = (height[0], mid, height[2], mid)
    else:
        height = (height[0], clamp(l0 + 3 * s0, y_min, y_max), height[2],
                  clamp(l1 - 3 * s1, y_min, y_max))
    snr = (l1 - l0) / (s0 + s1)
    yw = width[1]
    left, right = [], []
    for tr in traces:
        for k in range(len(tr) - 1):
            if yw - 2 * dy < tr[k][1] < yw + 2 * dy:
                if k < c:
                    left.append(tr[k][0])
                elif k > c:
                    right.append(tr[k][0])
    ml, sl = mean_sigma(left)
    mr, sr = mean_sigma(right)
    if ml + 3 * sl > mr - 3 * sr:
        width = (height[0], width[1], height[0], width[3])
    else:
        width = (clamp(ml + 3 * sl, 0.0, x_max), width[1], clamp(mr - 3 * sr, 0.0, x_max),
                 width[3])
    return width, height, l1, l0, snr


def rise_fall(traces, l0, l1, xc):
    hi, lo = 0.1 * l0 + 0.9 * l1, 0.9 * l0 + 0.1 * l1
    b1, b2 = xc - 0.5 / RATE, xc + (1.0 / RATE) / 6.0
    def crossings(level):
        return sorted(xa + (xb - xa) * (level - ya) / (yb - ya)
                      for (xa, ya), (xb, yb) in segments(traces) if (yb - level) * (ya - level) < 0)
    def groups(p):
        a = [x for x in p if x < b1]
        b = [x for x in p if b1 < x < b2]
        return sum(a) / len(a), sum(b) / len(b)
    a_hi, b_hi = groups(crossings(hi))
    a_lo, b_lo = groups(crossings(lo))
    return b_lo - a_lo, b_hi - a_hi


def jitter(traces, width):
    pts = [p for tr in traces if len(tr) >= 2 for p in tr]
    y_min, y_max = min(p[1] for p in pts), max(p[1] for p in pts)
    x_max = max(0.0, max(p[0] for p in pts))
    o, h = (y_min + y_max) / 2.0, (width[0] + width[2]) / 2.0
    lmax, lmin, rmax, rmin = 0.0, h, 0.0, x_max
    for (xa, ya), (xb, yb) in segments(traces):
        if (yb - o) * (ya - o) <= 0 and yb != ya:
            x = xa + (xb - xa) * (o - ya) / (yb - ya)
            if x < h:
                lmax, lmin = max(lmax, x), min(lmin, x)
            else:
                rmax, rmin = max(rmax, x), min(rmin, x)
    return max(rmax - rmin, lmax - lmin)


def main():
    t, r = received()
    d = first_crossing(r, t[1])
    traces = []
    split(series(t, r, 4.5 * UI + d), 2.0 / RATE, traces)
    split(series(t, r, 5.5 * UI + d), 2.0 / RATE, traces)
    width, height, l1, l0, snr = eye_parameters(traces)
    rise, fall = rise_fall(traces, l0, l1, height[0])
    print("eye width   %r" % (width[2] - width[0]))
    print("eye height  %r" % (height[3] - height[1]))
    print("level 1     %r" % l1)
    print("level 0     %r" % l0)
    print("rise ps     %r" % (rise * 1e12))
    print("fall ps     %r" % (fall * 1e12))
    print("jitter ps   %r" % (jitter(traces, width) * 1e12))
    print("snr         %r" % snr)
    print("traces      %r" % len(traces))


if __name__ == "__main__":
    main()

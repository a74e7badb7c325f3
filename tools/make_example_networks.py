#!/usr/bin/env python3
"""Writes the example Touchstone files of examples/ from closed-form models.

Every line is a transmission line of characteristic impedance Z in a 50 ohm
system, with the propagation term P = exp(-s*tau - k*sqrt(s)): a delay plus a
skin-effect loss whose square-root form keeps the response causal. Its
S-parameters are S11 = G(1 - P^2) / (1 - G^2 P^2), S21 = P(1 - G^2) / (1 - G^2 P^2)
with G = (Z - 50) / (Z + 50), so every file is passive, reciprocal and causal.

A symmetric coupled pair is split into its even and odd modes; ports follow
the sequential order (1..n/2 on the near side, n/2+1..n on the far side).

The Delta-L traces (line_10in.s4p, line_5in.s4p, line_2in.s4p) are pairs of
two uncoupled 45 ohm lines (90 ohm differential, no crosstalk) between 60 ohm
launches of 0.3 in, on 10 MHz .. 40 GHz, with the causal propagation per inch gamma = k sqrt(s) + (s / c) sqrt(eps(omega)): the
skin-effect term k sqrt(s) has equal real and imaginary parts, and eps is a
wideband Debye (Djordjevic-Sarkar) permittivity
  eps(omega) = eps_inf + d_eps / ((m2 - m1) ln 10) ln((omega2 + j omega) / (omega1 + j omega)),
omega_i = 2 pi 10^m_i, whose loss comes with the phase Kramers-Kronig asks for.
eps_inf and d_eps are set so that at 10 GHz the dielectric term loses 0.4 dB/in
with a phase delay of 170 ps/in. The loss per inch that the Delta-L analysis
measures is 20 log10(e) Re gamma dB.

The 1L DUT tree (default testing/data/deltal_1l) holds two DUTs of two 5 in
measurements each, matched lines (both modes 50 ohm, so the pair is 100 ohm
differential) on 10 MHz .. 30 GHz of the propagation per inch
gamma = s tau + k sqrt(s) + g omega, a loss per inch of
20 log10(e) (k sqrt(pi f) + g 2 pi f) dB: DUT_A with g, DUT_B with 1.5 g, the
second measurement of each with its g 2 % higher.

The fixture de-embedding pair (sfd_2xthru.s2p, sfd_total.s2p) uses a fixture
half A, a 55 ohm line of 150 ps, and a device D, a 45 ohm line of 300 ps, both
with the propagation s tau + k sqrt(s) (k = 1e-6): the 2x-thru is A A and the
total A D A (a uniform line is its own mirror), on 20 MHz .. 40 GHz.

The material characterization pair (mc_pair.s4p) is 10 in of a symmetric coupled stripline
in per-unit-length form, on 25 MHz .. 40 GHz, odd/even ports (trace a 1-2, trace b 3-4):
each mode has Z = R (1 + j) + j omega L with R = k sqrt(f) and Y = j omega C0 eps(omega) / Dk,
L = z sqrt(Dk) / c and C0 = sqrt(Dk) / (c z) (c = 2.99792e8 m/s), eps the Djordjevic-Sarkar
dielectric of Dk 3.9 and Df 0.01 at 1 GHz with corners at 1 Hz and 1 THz, odd mode 50 ohm and
even mode 60 ohm at 1 GHz; mc_line.s2p is its odd mode alone, a single-ended 50 ohm line.

time_to_snp_line.csv holds the TDR and TDT steps of a 60 ohm line for Time to S-Parameters,
snp_to_smp/ the twelve 4-ports of two lanes for S4P to S16P, usb_cable_pass/ and
usb_cable_fail/ the fifteen files of a USB Type-C cable that passes and of one that fails (the
models are described where they are written).

  tools/make_example_networks.py [output folder] [DUT tree folder]

  (defaults: examples and testing/data/deltal_1l)
"""
import cmath
import math
import os
import sys

Z0 = 50.0
FREQS_GHZ = [0.05 * i for i in range(1, 801)]  # 50 MHz .. 40 GHz


def line(freq_hz, z, tau, k):
    """(S11, S21) of a line of impedance z, delay tau and loss factor k."""
    s = 2j * math.pi * freq_hz
    p = cmath.exp(-s * tau - k * cmath.sqrt(s))
    g = (z - Z0) / (z + Z0)
    d = 1 - g * g * p * p
    return g * (1 - p * p) / d, p * (1 - g * g) / d


def matched_line(freq_hz):
    s11, s21 = line(freq_hz, 50.0, 200e-12, 0.0)
    return [[s11, s21], [s21, s11]]


def coupled_pair(freq_hz):
    """Near ports 1, 2 and far ports 3, 4 of a lossy coupled pair."""
    re_, te = line(freq_hz, 56.0, 210e-12, 2.5e-6)
    ro, to = line(freq_hz, 44.0, 208e-12, 3.0e-6)
    a, b = (re_ + ro) / 2, (re_ - ro) / 2  # reflection, near-end crosstalk
    c, d = (te + to) / 2, (te - to) / 2  # transmission, far-end crosstalk
    near = [[a, b], [b, a]]
    through = [[c, d], [d, c]]
    return block_matrix(near, through)


def two_pairs(freq_hz):
    """Two uncoupled coupled pairs: lines 1-5, 2-6 (pair A) and 3-7, 4-8 (pair B)."""
    pair = coupled_pair(freq_hz)
    n = 8
    m = [[0j] * n for _ in range(n)]
    # Port p of the pair (0..3: near A, near B, far A, far B) sits at index
    # (side * 4 + offset + line) of the 8-port.
    for offset in (0, 2):
        index = [offset, offset + 1, 4 + offset, 4 + offset + 1]
        for r in range(4):
            for c in range(4):
                m[index[r]][index[c]] = pair[r][c]
    return m


# The Delta-L trace model (45 ohm lines, 60 ohm launches).
DELTAL_TAU = 170e-12      # s per inch
DELTAL_SKIN = 1.95e-7     # k: 0.3 dB/in at 10 GHz
DELTAL_DIELECTRIC = 7.3e-13  # g: 0.4 dB/in at 10 GHz (the 1L DUT tree)
DELTAL_LAUNCH_IN = 0.3
INCHES_PER_SECOND = 299792458.0 / 0.0254  # the speed of light

# The causal dielectric of the Delta-L traces: poles from 10 kHz to 1 THz.
DS_M1, DS_M2 = 4.0, 12.0
DS_REFERENCE_HZ = 10e9
DS_LOSS_DB_PER_IN = 0.4


def ds_shape(omega):
    """ln((omega2 + j omega) / (omega1 + j omega)) / ((m2 - m1) ln 10)."""
    w1, w2 = 2 * math.pi * 10 ** DS_M1, 2 * math.pi * 10 ** DS_M2
    return cmath.log((w2 + 1j * omega) / (w1 + 1j * omega)) / ((DS_M2 - DS_M1) * math.log(10))


def ds_parameters():
    """(eps_inf, d_eps): sqrt(eps) = a - j b at the reference frequency, with
    a = tau c (the phase delay) and b = alpha c / omega (the loss)."""
    w = 2 * math.pi * DS_REFERENCE_HZ
    a = DELTAL_TAU * INCHES_PER_SECOND
    b = DS_LOSS_DB_PER_IN / (20 * math.log10(math.e)) * INCHES_PER_SECOND / w
    eps = (a - 1j * b) ** 2
    shape = ds_shape(w)
    d_eps = eps.imag / shape.imag
    return eps.real - d_eps * shape.real, d_eps


DS_EPS_INF, DS_DELTA_EPS = ds_parameters()


def causal_gamma_per_inch(freq_hz):
    w = 2 * math.pi * freq_hz
    s = 1j * w
    eps = DS_EPS_INF + DS_DELTA_EPS * ds_shape(w)
    return DELTAL_SKIN * cmath.sqrt(s) + s / INCHES_PER_SECOND * cmath.sqrt(eps)
DELTAL_FREQS_GHZ = [0.01 + (40.0 - 0.01) * i / 799 for i in range(800)]


def abcd_line(gamma_length, z):
    ch, sh = cmath.cosh(gamma_length), cmath.sinh(gamma_length)
    return [[ch, z * sh], [sh / z, ch]]


def abcd_product(x, y):
    return [[x[0][0] * y[0][0] + x[0][1] * y[1][0], x[0][0] * y[0][1] + x[0][1] * y[1][1]],
            [x[1][0] * y[0][0] + x[1][1] * y[1][0], x[1][0] * y[0][1] + x[1][1] * y[1][1]]]


def launched_line(freq_hz, inches, z_line, z_launch):
    """(S11, S21) of launch, line, launch: a symmetric reciprocal 2-port."""
    gamma = causal_gamma_per_inch(freq_hz)
    launch = abcd_line(gamma * DELTAL_LAUNCH_IN, z_launch)
    t = abcd_product(abcd_product(launch, abcd_line(gamma * inches, z_line)), launch)
    (a, b), (c, d) = t
    den = a + b / Z0 + c * Z0 + d
    return (a + b / Z0 - c * Z0 - d) / den, 2 / den


def deltal_trace(inches):
    # Both lines alike and uncoupled: the far-end crosstalk of a pair whose
    # modes differ only in impedance is a small difference of two equally
    # delayed signals, which the time-domain causality check misreads.
    def model(freq_hz):
        r, t = launched_line(freq_hz, inches, 45.0, 60.0)
        return block_matrix([[r, 0j], [0j, r]], [[t, 0j], [0j, t]])
    return model


DUT_FREQS_GHZ = [0.01 + (30.0 - 0.01) * i / 299 for i in range(300)]
DUT_INCHES = 5.0


def matched_pair(dielectric):
    """Two uncoupled matched 50 ohm lines of DUT_INCHES, sequential ports."""
    def model(freq_hz):
        w = 2 * math.pi * freq_hz
        s = 1j * w
        gamma = s * DELTAL_TAU + DELTAL_SKIN * cmath.sqrt(s) + dielectric * w
        t = cmath.exp(-gamma * DUT_INCHES)
        return block_matrix([[0j, 0j], [0j, 0j]], [[t, 0j], [0j, t]])
    return model


def write_dut_tree(folder):
    for dut, scale in (("DUT_A", 1.0), ("DUT_B", 1.5)):
        os.makedirs(os.path.join(folder, dut), exist_ok=True)
        for index, spread in ((1, 1.0), (2, 1.02)):
            g = DELTAL_DIELECTRIC * scale * spread
            write(os.path.join(folder, dut, "meas_%d.s4p" % index), matched_pair(g),
                  "1L measurement: %g in of a matched 100 ohm pair, g = %.4g" % (DUT_INCHES, g),
                  DUT_FREQS_GHZ)


# The fixture de-embedding example: half and device of the total.
SFD_HALF = (55.0, 150e-12)
SFD_DEVICE = (45.0, 300e-12)
SFD_SKIN = 1e-6
SFD_FREQS_GHZ = [0.02 * i for i in range(1, 2001)]  # 20 MHz .. 40 GHz


def sfd_chain(*lines):
    """The S-parameters of lines (impedance, delay) in a chain."""
    def model(freq_hz):
        s = 2j * math.pi * freq_hz
        t = [[1, 0], [0, 1]]
        for z, tau in lines:
            t = abcd_product(t, abcd_line(s * tau + SFD_SKIN * cmath.sqrt(s), z))
        (a, b), (c, d) = t
        den = a + b / Z0 + c * Z0 + d
        s11 = (a + b / Z0 - c * Z0 - d) / den
        s22 = (-a + b / Z0 - c * Z0 + d) / den
        s21 = 2 / den
        s12 = 2 * (a * d - b * c) / den
        return [[s11, s12], [s21, s22]]
    return model


MC_FREQS_GHZ = [0.025 * i for i in range(1, 1601)]  # 25 MHz .. 40 GHz
MC_LIGHT = 2.99792e8
MC_DK, MC_DF = 3.9, 0.01
MC_SKIN_K = 2.06e-3  # ohm / (m sqrt(Hz))
MC_LENGTH_M = 0.254


def mc_permittivity(freq_hz):
    """eps' - j eps'' of the Djordjevic-Sarkar dielectric, Dk and Df given at 1 GHz."""
    w1, w2, wr = 2 * math.pi, 2 * math.pi * 1e12, 2 * math.pi * 1e9

    def real_part(slope, w):
        return 0.5 * slope * math.log((w * w + w2 * w2) / (w * w + w1 * w1))

    def imaginary_part(slope, w):
        return slope * (math.atan(w / w1) - math.atan(w / w2))

    slope = MC_DF * MC_DK / imaginary_part(1.0, wr)
    eps_inf = MC_DK - real_part(slope, wr)
    w = 2 * math.pi * freq_hz
    return eps_inf + real_part(slope, w) - 1j * imaginary_part(slope, w)


def mc_mode(freq_hz, z):
    """(S11, S21) of one mode of the pair at 50 ohm."""
    w = 2 * math.pi * freq_hz
    r = MC_SKIN_K * math.sqrt(freq_hz)
    series = r + 1j * (r + w * z * math.sqrt(MC_DK) / MC_LIGHT)
    shunt = 1j * w * (math.sqrt(MC_DK) / (MC_LIGHT * z)) * mc_permittivity(freq_hz) / MC_DK
    zc = cmath.sqrt(series / shunt)
    gl = cmath.sqrt(series * shunt) * MC_LENGTH_M
    sh, ch = cmath.sinh(gl), cmath.cosh(gl)
    den = 2 * zc * Z0 * ch + (zc * zc + Z0 * Z0) * sh
    return (zc * zc - Z0 * Z0) * sh / den, 2 * zc * Z0 / den


def mc_pair(freq_hz):
    odd_r, odd_t = mc_mode(freq_hz, 50.0)
    even_r, even_t = mc_mode(freq_hz, 60.0)
    # Single-ended blocks of trace a (ports 1, 2) and b (ports 3, 4) from the two modes.
    same = [[(even_r + odd_r) / 2, (even_t + odd_t) / 2], [(even_t + odd_t) / 2, (even_r + odd_r) / 2]]
    cross = [[(even_r - odd_r) / 2, (even_t - odd_t) / 2], [(even_t - odd_t) / 2, (even_r - odd_r) / 2]]
    m = [[0j] * 4 for _ in range(4)]
    for r in range(2):
        for c in range(2):
            m[r][c] = m[2 + r][2 + c] = same[r][c]
            m[r][2 + c] = m[2 + r][c] = cross[r][c]
    return m


def mc_line(freq_hz):
    """The odd mode of mc_pair alone: one 50 ohm stripline of 10 in, single-ended."""
    r, t = mc_mode(freq_hz, 50.0)
    return [[r, t], [t, r]]


# The Time to S-Parameters waveforms: a 0.25 V step with a raised-cosine edge of 30 ps (from
# 200 ps) through a matched 50 ohm lead of 600 ps into a 60 ohm lossless line of 200 ps that ends
# in 50 ohm, sampled every 10 ps for 10 ns; the lead keeps the first reflection after the first
# 100 samples, which the tool takes for the incident step. The line's reflected and transmitted
# steps are sums of delayed copies of the incident one,
#   S11 = G (1 - P^2) / (1 - G^2 P^2) = G - (1 - G^2) sum_m G^(2m-1) P^(2m),
#   S21 = (1 - G^2) sum_n G^(2n) P^(2n+1),
# times the lead's delay (twice for S11, once for S21), so |S11| peaks at 2G / (1 + G^2)
# (-14.88 dB) where P^2 = -1 (1.25 GHz, 3.75 GHz, ...) and vanishes where P^2 = 1 (2.5 GHz,
# 5 GHz, ...), and |S21| goes between 1 and (1 - G^2) / (1 + G^2) (-0.144 dB).
TTS_DT = 10e-12
TTS_SAMPLES = 1001
TTS_EDGE_START = 200e-12
TTS_EDGE = 30e-12
TTS_LEVEL = 0.25
TTS_LEAD_TAU = 600e-12
TTS_LINE_Z = 60.0
TTS_LINE_TAU = 200e-12


def tts_edge(t):
    """The incident step: 0 before its edge, a raised cosine of TTS_EDGE, then TTS_LEVEL."""
    x = (t - TTS_EDGE_START) / TTS_EDGE
    if x <= 0:
        return 0.0
    if x >= 1:
        return TTS_LEVEL
    return TTS_LEVEL * 0.5 * (1 - math.cos(math.pi * x))


def write_time_to_snp_csv(path):
    g = (TTS_LINE_Z - Z0) / (TTS_LINE_Z + Z0)
    with open(path, "w", newline="\n") as out:
        for j in range(TTS_SAMPLES):
            t = j * TTS_DT
            back = t - 2 * TTS_LEAD_TAU
            tdr = tts_edge(t) + g * tts_edge(back)
            for m in range(1, 12):
                tdr -= (1 - g * g) * g ** (2 * m - 1) * tts_edge(back - 2 * m * TTS_LINE_TAU)
            tdt = 0.0
            for n in range(12):
                tdt += (1 - g * g) * g ** (2 * n) * tts_edge(
                    t - TTS_LEAD_TAU - (2 * n + 1) * TTS_LINE_TAU)
            out.write("%s,%s,%s\n" % (number(t, 12), number(tdr, 12), number(tdt, 12)))


# The S4P to S16P set: two lanes (TX0/RX0 and TX1/RX1 pairs, four pairs in all), each pair the
# lossy coupled pair of coupled_pair.s4p; pairs couple through their facing lines (the
# aggressor's second and the victim's first) with NEXT = x (1 - P^2) and FEXT = -x s t P (P the
# pair's mean through, x = 0.01, t = 50 ps), so the differential crosstalk SDD21 of a coupling
# file is -NEXT / 2 or -FEXT / 2; 100 MHz .. 20 GHz. The files carry the sequential order: a
# pair's near lines on ports 1, 2 and its far lines on 3, 4; a coupling file has the aggressor
# pair's lines on ports 1, 2 and the victim's on 3, 4.
S16P_FREQS_GHZ = [0.1 * i for i in range(1, 201)]
S16P_COUPLING = 0.01
S16P_FEXT_T = 50e-12
S16P_LANE_FILES = ("IL_TX0", "IL_RX0", "IL_TX1", "IL_RX1")
S16P_NEXT_FILES = ("NEXT_TX0_RX0", "NEXT_TX0_RX1", "NEXT_TX1_RX0", "NEXT_TX1_RX1")
S16P_FEXT_FILES = ("FEXT_TX0_RX1", "FEXT_TX1_RX0", "FEXT_RX0_TX1", "FEXT_RX1_TX0")


def s16p_coupling(far_end):
    def model(freq_hz):
        pair = coupled_pair(freq_hz)
        a, through = pair[0][0], pair[2][0]
        s = 2j * math.pi * freq_hz
        if far_end:
            x = -S16P_COUPLING * s * S16P_FEXT_T * through
        else:
            x = S16P_COUPLING * (1 - through * through)
        m = [[0j] * 4 for _ in range(4)]
        for i in range(4):
            m[i][i] = a
        # Only the facing lines couple: the aggressor's second line and the victim's first.
        m[1][2] = m[2][1] = x
        return m
    return model


def write_snp_to_smp_set(folder):
    os.makedirs(folder, exist_ok=True)
    for name in S16P_LANE_FILES:
        write(os.path.join(folder, name + ".s4p"), coupled_pair,
              "S4P to S16P lane %s: the lossy coupled pair of coupled_pair.s4p" % name[3:],
              S16P_FREQS_GHZ, 7)
    for names, far_end, what in ((S16P_NEXT_FILES, False, "NEXT x (1 - P^2)"),
                                 (S16P_FEXT_FILES, True, "FEXT -x s t P")):
        for name in names:
            write(os.path.join(folder, name + ".s4p"), s16p_coupling(far_end),
                  "S4P to S16P coupling %s: %s, x = %g, t = %g s" %
                  (name, what, S16P_COUPLING, S16P_FEXT_T), S16P_FREQS_GHZ, 7)


# The USB Type-C cable folders: the fifteen 4-ports of a Type-C to Type-C cable, each built in
# mixed mode (D1 = near pair, D2 = far pair, C1, C2): a through SDD21 = SCC21 = T(f),
# reflections SDD11 = SDD22 = r, conversions (D1, C2) = c12 and (D2, C1) = c21. The SuperSpeed
# pairs (N1, N2) follow IL(f) = -(a sqrt(f) + b f) dB (f in GHz, IL(5 GHz) = -5.5 dB) with a 1 %
# ripple and 1 ns of delay; the D+/D- pair (N3) is flat, the crosstalk files flat. The passing
# cable: a = 1.5, r and conversions -30 dB, NEXT -50 dB, D+/D- -0.5 dB; the failing one 1.25
# times the loss (-6.875 dB at 5 GHz), NEXT -37 dB, D+/D- -1.2 dB and (D2, C1) -18 dB.
# Single-ended in the order "1->2, 3->4" (lines 1-2 and 3-4; near pair 1, 3), 100 MHz .. 20 GHz.
USB_FILE_TYPES = ("N1_Tx(L)_Tx(R)", "N2_Rx(L)_Rx(R)", "N3_DD(L)_DD(R)", "N4_Tx(L)_Rx(L)",
                  "N5_Tx(R)_Rx(R)", "N6_Tx(L)_DD(L)", "N7_Rx(L)_DD(L)", "N8_Tx(R)_DD(R)",
                  "N9_Rx(R)_DD(R)", "N10_Tx(L)_Rx(R)", "N11_Tx(R)_Rx(L)", "N12_Tx(R)_DD(L)",
                  "N13_Rx(R)_DD(L)", "N14_Tx(L)_DD(R)", "N15_Rx(L)_DD(R)")
USB_FREQS_GHZ = [0.1 * i for i in range(1, 201)]


def db(value):
    return 10 ** (value / 20.0)


def usb_law(scale):
    a = 1.5 * scale
    b = (5.5 - 1.5 * math.sqrt(5.0)) / 5.0 * scale

    def through(ghz):
        magnitude = db(-(a * math.sqrt(ghz) + b * ghz)) * (1 + 0.01 * math.sin(2 * math.pi * ghz / 1.3))
        return cmath.rect(magnitude, -2 * math.pi * ghz * 1.0)
    return through


def usb_cable(failing):
    law = usb_law(1.25 if failing else 1.0)
    flat = lambda value: (lambda ghz: complex(db(value)))
    files = [dict(through=flat(-50.0), r=0.0, c12=0.0, c21=0.0) for _ in range(15)]
    for pair in (0, 1):
        files[pair] = dict(through=law, r=db(-30.0), c12=db(-30.0),
                           c21=db(-18.0 if failing else -30.0))
    files[2]["through"] = flat(-1.2 if failing else -0.5)
    files[3]["through"] = files[4]["through"] = flat(-37.0 if failing else -50.0)
    return files


def usb_single_ended(values):
    """The single-ended 4-port (order 1->2, 3->4) of one file's mixed-mode values."""
    def model(freq_hz):
        t = values["through"](freq_hz * 1e-9)
        mm = [[0j] * 4 for _ in range(4)]  # D1, D2, C1, C2
        mm[1][0] = mm[0][1] = mm[3][2] = mm[2][3] = t
        mm[0][0] = mm[1][1] = values["r"]
        mm[0][3] = mm[3][0] = values["c12"]
        mm[1][2] = mm[2][1] = values["c21"]
        # Pair k's lines p, n are single-ended ports 2k, 2k + 1 of the adjacent order:
        # d = (p - n) / sqrt(2), c = (p + n) / sqrt(2); S = M^T Smm M for the orthogonal M.
        h = 1 / math.sqrt(2)
        m = [[0.0] * 4 for _ in range(4)]
        for k in (0, 1):
            m[k][2 * k], m[k][2 * k + 1] = h, -h
            m[2 + k][2 * k], m[2 + k][2 * k + 1] = h, h
        se = [[sum(m[i][r] * mm[i][j] * m[j][c] for i in range(4) for j in range(4))
               for c in range(4)] for r in range(4)]
        order = (0, 2, 1, 3)  # adjacent pairs to the order 1->2, 3->4
        return [[se[order[r]][order[c]] for c in range(4)] for r in range(4)]
    return model


def write_usb_cable(folder, failing):
    os.makedirs(folder, exist_ok=True)
    for name, values in zip(USB_FILE_TYPES, usb_cable(failing)):
        write(os.path.join(folder, name + ".s4p"), usb_single_ended(values),
              "USB Type-C %s cable, file %s" % ("failing" if failing else "passing", name),
              USB_FREQS_GHZ, 7)


def block_matrix(near, through):
    h = len(near)
    n = 2 * h
    m = [[0j] * n for _ in range(n)]
    for r in range(h):
        for c in range(h):
            m[r][c] = near[r][c]
            m[h + r][h + c] = near[r][c]
            m[h + r][c] = through[r][c]
            m[r][h + c] = through[r][c]
    return m


def number(x, digits=10):
    return "%.*g" % (digits, x)


def write(path, model, description, freqs_ghz=FREQS_GHZ, digits=10):
    first = model(freqs_ghz[0] * 1e9)
    n = len(first)
    with open(path, "w", newline="\n") as out:
        out.write("! %s\n! Generated by tools/make_example_networks.py\n" % description)
        out.write("# GHz S RI R 50\n")
        for f in freqs_ghz:
            m = model(f * 1e9)
            out.write(number(f, max(digits, 10)))
            if n <= 2:
                for c in range(n):
                    for r in range(n):
                        out.write(" %s %s" % (number(m[r][c].real, digits),
                                              number(m[r][c].imag, digits)))
                out.write("\n")
                continue
            for r in range(n):
                for c in range(n):
                    if c > 0 and c % 4 == 0:
                        out.write("\n")
                    out.write(" %s %s" % (number(m[r][c].real, digits),
                                          number(m[r][c].imag, digits)))
                out.write("\n")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "examples"
    os.makedirs(folder, exist_ok=True)
    write(os.path.join(folder, "matched_line.s2p"), matched_line,
          "Matched lossless 50 ohm line, 200 ps")
    write(os.path.join(folder, "coupled_pair.s4p"), coupled_pair,
          "Lossy coupled pair: even mode 56 ohm 210 ps, odd mode 44 ohm 208 ps")
    write(os.path.join(folder, "two_pairs.s8p"), two_pairs,
          "Two uncoupled lossy coupled pairs (lines 1-5, 2-6 and 3-7, 4-8)")
    for inches in (10, 5, 2):
        write(os.path.join(folder, "line_%din.s4p" % inches), deltal_trace(inches),
              "Delta-L trace: %d in of two uncoupled 45 ohm lines between 0.3 in launches"
              % inches,
              DELTAL_FREQS_GHZ)
    write(os.path.join(folder, "sfd_2xthru.s2p"), sfd_chain(SFD_HALF, SFD_HALF),
          "Fixture 2x-thru: two 55 ohm lines of 150 ps", SFD_FREQS_GHZ)
    write(os.path.join(folder, "sfd_total.s2p"), sfd_chain(SFD_HALF, SFD_DEVICE, SFD_HALF),
          "Total structure: a 45 ohm line of 300 ps between the two 55 ohm fixture halves",
          SFD_FREQS_GHZ)
    write(os.path.join(folder, "mc_pair.s4p"), mc_pair,
          "Material characterization pair: 10 in stripline, Dk 3.9 and Df 0.01 at 1 GHz, "
          "odd mode 50 ohm, even mode 60 ohm, odd/even ports", MC_FREQS_GHZ)
    write(os.path.join(folder, "mc_line.s2p"), mc_line,
          "Material characterization line: 10 in of 50 ohm stripline, Dk 3.9 and Df 0.01 at "
          "1 GHz, single-ended", MC_FREQS_GHZ)
    write_time_to_snp_csv(os.path.join(folder, "time_to_snp_line.csv"))
    write_snp_to_smp_set(os.path.join(folder, "snp_to_smp"))
    write_usb_cable(os.path.join(folder, "usb_cable_pass"), False)
    write_usb_cable(os.path.join(folder, "usb_cable_fail"), True)
    write_dut_tree(sys.argv[2] if len(sys.argv) > 2 else os.path.join("testing", "data",
                                                                         "deltal_1l"))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the expected results of fit/portableMath.h's functions (exp, exp2,
log, log2, log10, pow, hypot, sin, cos and atan) as musl computes them in the
browser build (WebAssembly through em++, Node.js), for
tests/fit/portableMath_test.cpp:

    scripts/portable-math-cases.py [FOLDER]

FOLDER (default: tests/fit of this checkout) receives two files:

- portableMathMusl.inc: arguments with musl's bits for each. A small C
  program is compiled twice, with em++'s emcc (musl) and with the host's cc
  (the host's C library), from the same arguments read at run time (nothing
  folded by the compiler). Per function the table keeps arguments where the
  two C libraries disagree, which a copy that drifted from musl's would most
  likely get wrong, and as many where they agree, over the ranges the
  program uses and the edges of each algorithm's argument reduction.
- portableMathSweep.inc: sweeps of thousands of arguments per function, each
  drawn from its ranges of binary exponents by a generator the test repeats
  (splitmix64 over the bits, integers only, so that both draw the same
  doubles), with a digest (64-bit FNV-1a) of the bits musl computes for them
  all: the test computes the same digest of its own results.

The arguments come from fixed seeds: the same files every run.
"""
import os
import random
import struct
import subprocess
import sys
import tempfile

PROBE = r'''
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
static double d(const char *h) { uint64_t u = strtoull(h, 0, 16); double v; memcpy(&v, &u, 8); return v; }
int main(void) {
    char f[4], xs[32], ys[32];
    while (scanf("%3s %31s %31s", f, xs, ys) == 3) {
        double x = d(xs), y = d(ys), r = 0;
        switch (f[0]) {
        case 'e': r = exp(x); break;
        case 'E': r = exp2(x); break;
        case 'l': r = log(x); break;
        case 'L': r = log2(x); break;
        case 'T': r = log10(x); break;
        case 'p': r = pow(x, y); break;
        case 'h': r = hypot(x, y); break;
        case 's': r = sin(x); break;
        case 'c': r = cos(x); break;
        case 'a': r = atan(x); break;
        }
        uint64_t u; memcpy(&u, &r, 8);
        printf("%016llx\n", (unsigned long long)u);
    }
    return 0;
}
'''

# The letters of the tables, as portableMath_test.cpp reads them.
NAMES = {'e': 'exp', 'l': 'log', 'p': 'pow', 's': 'sin', 'c': 'cos', 'a': 'atan',
         'E': 'exp2', 'L': 'log2', 'T': 'log10', 'h': 'hypot'}
TWO_ARGUMENTS = 'ph'
PER_KIND = 25  # arguments where the libraries differ, and as many where they agree

# The sweeps: function, the range of binary exponents of x (lowest, highest;
# -1023 the subnormals), whether x takes either sign, the same of y (two
# arguments only), and the number of arguments drawn.
SWEEPS = [
    ('e', (-60, 9, True), None, 4000),  # to beyond overflow and underflow
    ('E', (-60, 10, True), None, 4000),
    ('l', (-1023, 1023, False), None, 3000),
    ('l', (-1, 0, False), None, 1000),  # about 1
    ('L', (-1023, 1023, False), None, 3000),
    ('L', (-1, 0, False), None, 1000),
    ('T', (-1023, 1023, False), None, 3000),
    ('T', (-1, 0, False), None, 1000),
    ('p', (-20, 20, False), (-10, 6, True), 3000),
    ('p', (-1, 0, False), (0, 12, True), 1000),  # bases about 1, large powers
    ('h', (-1023, 1023, True), (-1023, 1023, True), 1000),
    ('h', (-10, 10, True), (-10, 10, True), 2000),
    ('h', (0, 0, True), (-60, 0, True), 500),  # one side 1 to 2^-60 of the other
    ('h', (500, 1023, True), (500, 1023, True), 500),  # scaled down first
    ('h', (-1023, -450, True), (-1023, -450, True), 500),  # scaled up first
    ('s', (-30, 30, True), None, 3000),
    ('s', (30, 1023, True), None, 500),  # the long argument reduction
    ('c', (-30, 30, True), None, 3000),
    ('c', (30, 1023, True), None, 500),
    ('a', (-60, 60, True), None, 3000),
]

MASK = (1 << 64) - 1


class SplitMix64:
    def __init__(self, seed):
        self.state = seed & MASK

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        return z ^ (z >> 31)


def draw(gen, band):
    """The bits of a double: a random significand, a binary exponent from the
    band, a sign when the band takes either (three draws always)."""
    low, high, signed = band
    significand = gen.next() & ((1 << 52) - 1)
    biased = low + gen.next() % (high - low + 1) + 1023
    sign = gen.next() & 1 if signed else 0
    if biased == 0 and significand == 0:
        significand = 1  # the smallest subnormal, not zero
    return (sign << 63) | (biased << 52) | significand


def fnv1a(hex_bits):
    h = 0xCBF29CE484222325
    for word in hex_bits:
        for byte in int(word, 16).to_bytes(8, 'little'):
            h = ((h ^ byte) * 0x100000001B3) & MASK
    return h


def bits(v):
    return '%016x' % struct.unpack('<Q', struct.pack('<d', v))[0]


def candidates(rng):
    u = rng.uniform
    logu = lambda lo, hi: 10 ** u(lo, hi)
    out = {k: [] for k in NAMES}
    for _ in range(30000):
        out['e'].append((rng.choice([u(-745, 709), u(-1, 1), u(-40, 5), -logu(-20, 0)]), 0.0))
        out['l'].append((rng.choice([logu(-300, 300), u(0.9, 1.1), u(1.5, 3.0), logu(-320, -308)]), 0.0))
        out['p'].append(rng.choice([(u(1.5, 2.5), float(rng.randint(0, 45))), (u(1.5, 2.5), u(0, 45)),
                                    (logu(-3, 3), u(-30, 30)), (-u(0.5, 3), float(rng.randint(-20, 20))),
                                    (u(0, 5), u(-1, 1) / 7)]))
        for k in 'sc':
            out[k].append((rng.choice([u(-4, 4), u(0, 1.6), u(-1e3, 1e3), logu(5, 22),
                                       rng.randint(1, 40) * 1.5707963267948966 + u(-1e-9, 1e-9)]), 0.0))
        out['a'].append((rng.choice([u(-3, 3), u(0, 1.2), logu(-3, 3), -logu(-10, 20)]), 0.0))
    # The functions added later draw after the first ones', which stay as
    # they were: folds and log2 quantities, quantities of standard curves and
    # digits of numbers, distances between points of a plot.
    for _ in range(30000):
        out['E'].append((rng.choice([u(-1074, 1023), u(-1, 1), u(-40, 40), -logu(-20, 0)]), 0.0))
        out['L'].append((rng.choice([logu(-300, 300), u(0.9, 1.1), u(1.5, 3.0), logu(-320, -308)]), 0.0))
        out['T'].append((rng.choice([logu(-300, 300), u(0.9, 1.1), logu(-6, 12), logu(-320, -308)]), 0.0))
        out['h'].append(rng.choice([(u(-1e3, 1e3), u(-1e3, 1e3)), (u(0, 10), u(0, 1e-3)),
                                    (logu(150, 308), logu(150, 308)), (logu(-320, -150), logu(-320, -150)),
                                    (logu(-5, 5), logu(-5, 5))]))
    return out


def run(cmd, lines):
    return subprocess.run(cmd, input=lines, capture_output=True, text=True, check=True).stdout.split()


def main():
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, 'tests', 'fit')
    rng = random.Random(20261214)
    env = dict(os.environ, NODE_PATH=os.environ.get('NODE_PATH', '/usr/share/nodejs'))
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, 'probe.c')
        with open(src, 'w') as f:
            f.write(PROBE)
        subprocess.run(['cc', '-O2', '-o', os.path.join(tmp, 'host'), src, '-lm'], check=True)
        subprocess.run(['emcc', '-O2', '-sSINGLE_FILE=1', '-sEXIT_RUNTIME=1', '-sNODERAWFS=1',
                        '-sENVIRONMENT=node', '-o',
                        os.path.join(tmp, 'musl.js'), src], check=True, env=env)
        musl_of = lambda lines: run(['node', os.path.join(tmp, 'musl.js')], lines)
        host_of = lambda lines: run([os.path.join(tmp, 'host')], lines)

        cases = candidates(rng)
        out = ['// Generated by scripts/portable-math-cases.py: {function, x, y, musl\'s bits}.']
        for k, args in cases.items():
            lines = ''.join('%s %s %s\n' % (k, bits(x), bits(y)) for x, y in args)
            musl = musl_of(lines)
            host = host_of(lines)
            differ = [i for i in range(len(args)) if musl[i] != host[i]][:PER_KIND]
            agree = [i for i in range(len(args)) if musl[i] == host[i]][:PER_KIND]
            sys.stderr.write('%s: %d of %d arguments differ between the libraries\n'
                             % (NAMES[k], sum(m != h for m, h in zip(musl, host)), len(args)))
            for i in sorted(differ + agree):
                x, y = args[i]
                out.append("{'%s', %s, %s, 0x%sULL}," % (k, x.hex(), y.hex(), musl[i]))
        with open(os.path.join(folder, 'portableMathMusl.inc'), 'w') as f:
            f.write('\n'.join(out) + '\n')

        out = ['// Generated by scripts/portable-math-cases.py: {function, seed, x\'s exponents and sign,',
               '// y\'s, count, digest of musl\'s bits}.']
        for seed, (k, xband, yband, count) in enumerate(SWEEPS, start=1):
            gen = SplitMix64(seed)
            lines = []
            for _ in range(count):
                x = draw(gen, xband)
                y = draw(gen, yband) if k in TWO_ARGUMENTS else 0
                lines.append('%s %016x %016x\n' % (k, x, y))
            musl = musl_of(''.join(lines))
            host = host_of(''.join(lines))
            sys.stderr.write('sweep %d, %s: %d of %d arguments differ between the libraries\n'
                             % (seed, NAMES[k], sum(m != h for m, h in zip(musl, host)), count))
            ylow, yhigh, ysigned = yband or (0, 0, False)
            out.append("{'%s', %d, {%d, %d, %s}, {%d, %d, %s}, %d, 0x%016xULL},"
                       % (k, seed, xband[0], xband[1], str(xband[2]).lower(), ylow, yhigh,
                          str(ysigned).lower(), count, fnv1a(musl)))
        with open(os.path.join(folder, 'portableMathSweep.inc'), 'w') as f:
            f.write('\n'.join(out) + '\n')


main()

/*
 * Loudness and pitch measurements on rendered mono audio for the audio tests. rms averages a
 * sample range, and the two pitch helpers each run magnitudeSpectrum, a Hann-windowed radix-2 FFT,
 * then read its bins at binHz = rate / (2 × bins).
 */
#pragma once
// Small measurements on rendered audio: loudness, spectrum and a harmonic-sum pitch estimate.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace kv::test {

inline double rms(const std::vector<float>& x, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    // Clamping makes the default SIZE_MAX mean "to the end". An empty or inverted range returns 0
    // instead of dividing by zero.
    to = std::min(to, x.size());
    if (from >= to)
        return 0.0;
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(x[i]) * x[i];
    return std::sqrt(sum / double(to - from));
}

// Magnitude spectrum of x (Hann window, zero-padded to at least `minSize`, a power of two).
inline std::vector<double> magnitudeSpectrum(const std::vector<float>& x, std::size_t minSize = 1 << 16)
{
    // n is the smallest power of two not below max(minSize, size), so 3000 samples with the
    // default give 65536.
    std::size_t n = 1;
    while (n < std::max(minSize, x.size()))
        n <<= 1;
    std::vector<std::complex<double>> a(n);
    const double pi = std::acos(-1.0);
    for (std::size_t i = 0; i < x.size(); ++i)
        a[i] = x[i] * (0.5 - 0.5 * std::cos(2 * pi * double(i) / double(x.size() - 1)));
    // Reorders samples into bit-reversed index order so the butterflies below can work in place. j
    // is advanced as a reversed counter alongside i.
    for (std::size_t i = 1, j = 0; i < n; ++i) { // bit reversal
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    // Each pass merges pairs of half-length transforms into blocks of len, using twiddle factor
    // w^k.
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * pi / double(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
                const auto u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
    // Only bins 0 to n/2−1 are kept, since a real input's upper half mirrors them.
    std::vector<double> mag(n / 2);
    for (std::size_t i = 0; i < mag.size(); ++i)
        mag[i] = std::abs(a[i]);
    return mag;
}

// The fundamental whose first five harmonics together hold the most spectral magnitude.
inline double harmonicSumPitch(const std::vector<float>& x, double rate, double lowHz = 50, double highHz = 2000)
{
    const auto mag = magnitudeSpectrum(x);
    const double binHz = rate / double(2 * mag.size());
    // Interpolates linearly between neighbouring bins. Frequencies at or past the last bin count
    // as 0.
    auto at = [&](double hz) {
        const double b = hz / binHz;
        const auto i = static_cast<std::size_t>(b);
        if (i + 1 >= mag.size())
            return 0.0;
        return mag[i] + (mag[i + 1] - mag[i]) * (b - double(i));
    };
    double best = 0, bestHz = 0;
    // Scans in 0.25 Hz steps. Only a strictly larger sum wins, so ties keep the lower fundamental,
    // and all-zero sums return 0.
    for (double f = lowHz; f <= highHz; f += 0.25) {
        double sum = 0;
        for (int k = 1; k <= 5; ++k)
            sum += at(k * f);
        if (sum > best)
            best = sum, bestHz = f;
    }
    return bestHz;
}

// Share of the spectral energy between 50 Hz and 8 kHz that lies within 3 % of a harmonic of f0.
inline double harmonicShare(const std::vector<float>& x, double rate, double f0)
{
    const auto mag = magnitudeSpectrum(x);
    const double binHz = rate / double(2 * mag.size());
    double total = 0, harmonic = 0;
    for (std::size_t i = 0; i < mag.size(); ++i) {
        const double hz = double(i) * binHz;
        if (hz < 50 || hz > 8000)
            continue;
        const double e = mag[i] * mag[i];
        total += e;
        // k is the nearest harmonic number. For example, with f0 = 261.63 and hz = 530, k = 2, and
        // |530 − 523.26| = 6.74 ≤ 15.7, so the bin counts.
        const double k = std::round(hz / f0);
        if (k >= 1 && std::fabs(hz - k * f0) <= 0.03 * k * f0)
            harmonic += e;
    }
    // Silence, with no energy in the band, gives 0.
    return total > 0 ? harmonic / total : 0.0;
}

} // namespace kv::test

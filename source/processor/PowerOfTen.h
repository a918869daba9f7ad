#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace powerOfTenDetail
{
// 2^(j / 32), each the double nearest to the exact value.
inline constexpr double twoToTheThirtySeconds[32] = {
    0x1.0000000000000p+0,
    0x1.059b0d3158574p+0,
    0x1.0b5586cf9890fp+0,
    0x1.11301d0125b51p+0,
    0x1.172b83c7d517bp+0,
    0x1.1d4873168b9aap+0,
    0x1.2387a6e756238p+0,
    0x1.29e9df51fdee1p+0,
    0x1.306fe0a31b715p+0,
    0x1.371a7373aa9cbp+0,
    0x1.3dea64c123422p+0,
    0x1.44e086061892dp+0,
    0x1.4bfdad5362a27p+0,
    0x1.5342b569d4f82p+0,
    0x1.5ab07dd485429p+0,
    0x1.6247eb03a5585p+0,
    0x1.6a09e667f3bcdp+0,
    0x1.71f75e8ec5f74p+0,
    0x1.7a11473eb0187p+0,
    0x1.82589994cce13p+0,
    0x1.8ace5422aa0dbp+0,
    0x1.93737b0cdc5e5p+0,
    0x1.9c49182a3f090p+0,
    0x1.a5503b23e255dp+0,
    0x1.ae89f995ad3adp+0,
    0x1.b7f76f2fb5e47p+0,
    0x1.c199bdd85529cp+0,
    0x1.cb720dcef9069p+0,
    0x1.d5818dcfba487p+0,
    0x1.dfc97337b9b5fp+0,
    0x1.ea4afa2a490dap+0,
    0x1.f50765b6e4540p+0,
};
} // namespace powerOfTenDetail

// 10^x within a few units in the last place of std::pow (10.0, x), at a fraction of its cost:
// 2^(x log2 10) split into a power of two, a table entry and a short series on what is left
// (under 1/64, where six terms leave an error near 1e-18). Outside |x| <= 4, where the
// rounding of x log2 10 would start to show, and for a NaN, it is std::pow itself.
inline double powerOfTen (double x)
{
    if (! (std::abs (x) <= 4.0))
        return std::pow (10.0, x);

    // Adding 1.5 x 2^52 rounds y x 32 to an integer n held in the low bits of the sum, with no
    // conversion instruction (those would chain every call to the one before).
    const auto y = x * 3.321928094887362; // log2 (10)
    const auto shifted = y * 32.0 + 0x1.8p52;
    const auto whole = shifted - 0x1.8p52;
    std::int64_t shiftedBits;
    std::memcpy (&shiftedBits, &shifted, sizeof (shiftedBits));
    const auto n = (std::int32_t) shiftedBits;

    const auto r = (y - whole * (1.0 / 32.0)) * 0.6931471805599453; // in ln units, |r| <= ln 2 / 64
    const auto series = 1.0 + r * (1.0 + r * (0.5 + r * (1.0 / 6.0 + r * (1.0 / 24.0 + r * (1.0 / 120.0 + r * (1.0 / 720.0))))));

    // 2^(n >> 5) built from its exponent bits.
    const auto scaleBits = (std::uint64_t) ((n >> 5) + 1023) << 52;
    double scale;
    std::memcpy (&scale, &scaleBits, sizeof (scale));

    return powerOfTenDetail::twoToTheThirtySeconds[n & 31] * series * scale;
}

#pragma once

#include "windows/calibration/MonochromeFilter.hpp"

#include <QImage>

#include <array>
#include <cstdint>

namespace spinewise {

/// A MonochromeFilter made ready to apply: each output channel is the sum of
/// three table lookups, one per input channel, in 16-bit fixed point, so a
/// pixel costs nine lookups and no floating point. Results match the
/// filter's formula in double arithmetic to within one step. Colour and
/// intensity components outside 0..1 are clamped.
class MonochromeTint {
public:
    explicit MonochromeTint(const MonochromeFilter& filter);

    const MonochromeFilter& filter() const { return filter_; }

    /// Tints a 32-bit picture (RGB32 or ARGB32) in place; alpha is kept.
    void apply(QImage& picture) const;
    /// The picture tinted, as ARGB32 unless it is RGB32 or ARGB32 already.
    QImage tinted(QImage picture) const;

private:
    using Table = std::array<std::uint32_t, 256>;

    MonochromeFilter filter_;
    /// tables_[out][in][v]: what input channel `in` at value v adds to output
    /// channel `out` (red, green, blue), times 2^16.
    std::array<std::array<Table, 3>, 3> tables_{};
};

}  // namespace spinewise

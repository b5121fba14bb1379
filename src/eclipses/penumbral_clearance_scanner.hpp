#pragma once

#include <array>
#include <vector>

#include "eclipses/penumbral_shadow_row.hpp"

namespace tavrin::native {

// The result of one scan: the largest sampled clearance (km) and the sample
// triples (t_before, t_peak, t_after) around every local maximum of
// clearance, in ascending order of t_peak.
struct PenumbralClearanceScan {
    double sampled_maximum = 0.0;
    std::vector<std::array<double, 3>> local_maximum_brackets;
};

// A penumbral cone sampled at strictly increasing epochs, one shadow row per
// epoch; immutable once built, so scans may run concurrently.
class PenumbralClearanceScanner {
public:
    // Refuses (std::invalid_argument) fewer than three epochs, a row count
    // that differs from the epoch count, non-finite or non-increasing epochs
    // and invalid rows, checked epoch by epoch.
    PenumbralClearanceScanner(std::vector<double> epochs, std::vector<ShadowRow> shadow_rows);

    std::size_t size() const { return epochs_.size(); }

    // Clearance of the site at every stored epoch, plus the witness sample
    // (epoch and row) when its epoch is not one of them; refuses a non-finite
    // site, a witness epoch outside the stored span or an invalid witness row.
    PenumbralClearanceScan scan(const std::array<double, 3>& site_xyz_itrf_km, double witness_epoch,
                                const ShadowRow& witness_shadow_row) const;

private:
    std::vector<double> epochs_;
    std::vector<ShadowRow> rows_;
};

}  // namespace tavrin::native

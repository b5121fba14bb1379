#pragma once

#include <string>

namespace tavrin::native {

// Parses a leap-second kernel and installs it as the process-wide table. The
// file is parsed without the table's mutex; a failure leaves the previous
// table in force.
void load_naif_lsk(const std::string& path);

// UTC Julian day to ephemeris time (TDB) in seconds past J2000, with the
// process-wide table and its constants. Throws std::runtime_error when no
// table is loaded or the epoch precedes the table's first row.
double jd_utc_to_et_seconds_past_j2000(double jd_utc);

}  // namespace tavrin::native

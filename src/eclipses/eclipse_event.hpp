#pragma once

#include <string>

namespace tavrin::native {

// One eclipse found by the solar or lunar search. Times are Julian dates in
// the scale of the Sun and Moon evaluators; `value` is the least angular
// separation in degrees (Sun to Moon, or antisolar point to Moon).
struct Event {
    std::string type;
    double t_mid = 0.0;
    double t_start = 0.0;  // first contact, or t_mid when none was found
    double t_end = 0.0;    // last contact, or t_mid when none was found
    double value = 0.0;
    std::string description;
};

}  // namespace tavrin::native

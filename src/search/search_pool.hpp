#pragma once

// A queue of station, ingress and occultation searches run together over one
// window, giving one list of results ordered by epoch. Tasks keep their
// evaluators alive and stay queued after a run, so the same pool can be run
// again over another window.

#include <mutex>
#include <string>
#include <vector>

#include "search/required_evaluator.hpp"

namespace tavrin::native {

enum class EventType { station = 0, ingress = 1, occultation = 2 };

struct SearchResult {
    EventType type = EventType::station;
    double jd = 0.0;
    std::string description;  // "STATION", "INGRESS" or "OCCULTATION"
    double value = 0.0;       // 0 for stations and ingresses; minimum separation (degrees) for occultations
};

struct SearchTask {
    EventType kind = EventType::station;
    SharedEvaluator target;
    SharedEvaluator second_target;  // occultations only
    SharedEvaluator observer;
    double first_radius_km = 0.0;   // occultations only
    double second_radius_km = 0.0;  // occultations only
};

class SearchPool {
public:
    void add_station_task(SharedEvaluator target, SharedEvaluator observer);
    void add_ingress_task(SharedEvaluator target, SharedEvaluator observer);
    void add_occultation_task(SharedEvaluator target1, double r1_km, SharedEvaluator target2, double r2_km,
                              SharedEvaluator observer);

    // Runs the tasks queued when the call starts, in the order added, over
    // [a, b] with scan step dt, and sorts all results by epoch (equal epochs
    // in no fixed order). Tasks added meanwhile by another thread wait for
    // the next run. Any search failure ends the run with nothing returned.
    std::vector<SearchResult> run(double a, double b, double dt) const;

private:
    void append(SearchTask task);

    mutable std::mutex tasks_mutex_;
    std::vector<SearchTask> tasks_;
};

}  // namespace tavrin::native

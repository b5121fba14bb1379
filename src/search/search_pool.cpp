/*
 * Keeps a mutex-guarded list of search tasks. The add methods check their evaluators and append
 * under the lock. run copies the list under the lock and then dispatches each task to
 * find_stations, find_ingresses or find_occultations without holding it. The results of all tasks
 * are merged into one vector and sorted by epoch at the end.
 */
#include "search/search_pool.hpp"

#include <algorithm>
#include <utility>

#include "search/longitude_searches.hpp"
#include "search/occultation_search.hpp"

namespace tavrin::native {

void SearchPool::append(SearchTask task) {
    const std::lock_guard<std::mutex> lock(tasks_mutex_);
    tasks_.push_back(std::move(task));
}

void SearchPool::add_station_task(SharedEvaluator target, SharedEvaluator observer) {
    require_evaluator(target, "SearchPool.add_station_task", "target");
    require_evaluator(observer, "SearchPool.add_station_task", "observer");
    // The unused second target and both radii are set to null and 0.
    append({EventType::station, std::move(target), nullptr, std::move(observer), 0.0, 0.0});
}

void SearchPool::add_ingress_task(SharedEvaluator target, SharedEvaluator observer) {
    require_evaluator(target, "SearchPool.add_ingress_task", "target");
    require_evaluator(observer, "SearchPool.add_ingress_task", "observer");
    append({EventType::ingress, std::move(target), nullptr, std::move(observer), 0.0, 0.0});
}

void SearchPool::add_occultation_task(SharedEvaluator target1, double r1_km, SharedEvaluator target2, double r2_km,
                                      SharedEvaluator observer) {
    require_evaluator(target1, "SearchPool.add_occultation_task", "target1");
    require_evaluator(target2, "SearchPool.add_occultation_task", "target2");
    require_evaluator(observer, "SearchPool.add_occultation_task", "observer");
    append({EventType::occultation, std::move(target1), std::move(target2), std::move(observer), r1_km, r2_km});
}

std::vector<SearchResult> SearchPool::run(double a, double b, double dt) const {
    // A bad start or step is refused even when no task would scan with it.
    require_evaluator_scan("SearchPool.run", a, b, dt, a < b, a < b);
    std::vector<SearchTask> tasks;
    {
        const std::lock_guard<std::mutex> lock(tasks_mutex_);
        // Copying lets add calls go ahead during long searches and keeps the list from changing
        // while it is iterated; the copy shares the evaluators with the queue.
        tasks = tasks_;
    }
    std::vector<SearchResult> results;
    for (const SearchTask& task : tasks) {
        switch (task.kind) {
            case EventType::station:
                for (const double jd : find_stations(task.target, task.observer, a, b, dt)) {
                    results.push_back({EventType::station, jd, "STATION", 0.0});
                }
                break;
            case EventType::ingress:
                for (const double jd : find_ingresses(task.target, task.observer, a, b, dt)) {
                    results.push_back({EventType::ingress, jd, "INGRESS", 0.0});
                }
                break;
            case EventType::occultation:
                for (const OccultationEvent& event :
                     find_occultations(task.target, task.first_radius_km, task.second_target,
                                       task.second_radius_km, task.observer, a, b, dt)) {
                    // Occultations are reported at t_mid with their minimum separation; their
                    // contact times are not carried into the result.
                    results.push_back({EventType::occultation, event.t_mid, "OCCULTATION", event.separation_min});
                }
                break;
        }
    }
    // std::sort is not stable, which is why equal epochs end up in no fixed order.
    std::sort(results.begin(), results.end(),
              [](const SearchResult& x, const SearchResult& y) { return x.jd < y.jd; });
    return results;
}

}  // namespace tavrin::native

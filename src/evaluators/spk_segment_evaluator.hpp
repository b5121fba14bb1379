#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/vec3.hpp"
#include "evaluators/evaluator.hpp"
#include "kernels/chebyshev_record_cache.hpp"
#include "kernels/coefficient_order.hpp"
#include "kernels/spk_chebyshev_payload.hpp"
#include "kernels/spk_type13_payload.hpp"

namespace tavrin::native {

// One SPK segment (types 2, 3 or 13, or a PCK type-2 segment). It holds its
// payload itself, or for a Chebyshev segment served by a kernel handle, the
// kernel file and a bounded cache of the records read from it so far; either
// way it outlives the kernel handle that built it.
// Epochs are TDB Julian dates, taken as two parts (jd + jd2) by position and
// position_and_velocity; coverage is checked inclusively on the sum.
class SpkSegmentEvaluator final : public IEvaluator {
public:
    // A type-2 or type-3 segment over [coverage_start, coverage_end] (Julian
    // dates) whose coefficients are stored in `order`.
    static std::shared_ptr<SpkSegmentEvaluator> from_chebyshev(std::int32_t data_type, double coverage_start,
                                                               double coverage_end, SpkChebyshevPayload payload,
                                                               CoefficientOrder order);
    // The same segment with its records read from the kernel file as
    // evaluations need them (ascending order). The layout is checked here as
    // for a payload; each record's coefficients are checked for finiteness
    // when the record is read, and a record that fails refuses every
    // evaluation that needs it with the payload's message. Evaluations fail
    // with std::runtime_error naming the file when it changed since open.
    static std::shared_ptr<SpkSegmentEvaluator> from_chebyshev_records(std::int32_t data_type,
                                                                       double coverage_start, double coverage_end,
                                                                       std::unique_ptr<ChebyshevRecordCache> records);
    // A type-13 segment over [start_et, end_et] (TDB seconds past J2000, as
    // the descriptor stores them). Its epochs and coverage stay in those
    // seconds, which a Julian date cannot hold to better than tens of
    // microseconds, and it picks its nodes as the NAIF toolkit does.
    static std::shared_ptr<SpkSegmentEvaluator> from_type13(double start_et, double end_et,
                                                            SpkType13Payload payload);

    std::int32_t data_type() const { return data_type_; }
    double coverage_start() const { return coverage_start_; }
    double coverage_end() const { return coverage_end_; }

    // Position in km.
    Vec3 position(double jd, double jd2) const;
    // Position in km and velocity: km/day for types 2 and 13, the stored
    // velocity series for type 3.
    void position_and_velocity(double jd, double jd2, Vec3& position, Vec3& velocity) const;

    struct ChebyshevMetadata {
        double init;
        double intlen;
        std::int64_t record_count;
        std::int64_t component_count;
        std::int64_t coefficient_count;
    };
    // Types 2 and 3 only ("Chebyshev metadata requires an SPK type 2 or 3
    // segment").
    ChebyshevMetadata chebyshev_metadata() const;
    // `count` records from `first`, each component's coefficients in
    // ascending degree whatever the storage order: record-major, then
    // component, then coefficient. 1 <= count <= 256 and the records must
    // exist ("invalid bounded Chebyshev record selection").
    std::vector<double> chebyshev_records(std::int64_t first, std::int64_t count) const;

protected:
    void compute_state(double epoch, double out[6]) override;

private:
    struct RecordTime {
        std::size_t record;
        double s;
    };

    SpkSegmentEvaluator() = default;
    void check_coverage(double jd, double jd2) const;
    // The type-13 state at the two-part Julian date jd + jd2.
    void type13_state(double jd, double jd2, double out[6]) const;
    RecordTime select_record(double jd, double jd2) const;
    // Calls use(coefficients) with a record's coefficients in the segment's
    // order, from memory or the record cache, and returns what it returns;
    // refuses a record with non-finite coefficients.
    template <class Use>
    decltype(auto) with_record(std::size_t record, Use&& use) const;

    std::int32_t data_type_ = 0;
    CoefficientOrder order_ = CoefficientOrder::ascending;
    double coverage_start_ = 0.0;
    double coverage_end_ = 0.0;
    // Types 2 and 3.
    double init_ = 0.0;
    double intlen_ = 0.0;
    std::size_t record_count_ = 0;
    std::size_t component_count_ = 0;
    std::size_t coefficient_count_ = 0;
    std::vector<double> coefficients_;               // a payload in memory, or
    std::unique_ptr<ChebyshevRecordCache> records_;  // records read on demand
    // Type 13: coverage and epochs in TDB seconds past J2000.
    double coverage_start_et_ = 0.0;
    double coverage_end_et_ = 0.0;
    std::vector<double> epochs_;
    std::vector<double> states_;
    std::size_t window_ = 0;
};

}  // namespace tavrin::native

/*
 * Evaluates one SPK segment of data type 2, 3 or 13 at a two-part Julian date. Three factories
 * check descriptor coverage and payload shape, then fill the fields. Chebyshev segments keep their
 * coefficients either inline or in a record cache read on demand; type 13 keeps sampled states for
 * Hermite interpolation. position and position_and_velocity check coverage, choose the record and
 * evaluate through with_record, which hides where the coefficients live.
 */
#include "evaluators/spk_segment_evaluator.hpp"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "evaluators/payload_checks.hpp"
#include "kernels/chebyshev_record.hpp"
#include "kernels/hermite_type13.hpp"

namespace tavrin::native {

namespace {

constexpr const char* kOwner = "SpkSegmentEvaluator";
constexpr double kSecondsPerDay = 86400.0;
constexpr double kJ2000 = 2451545.0;

// Equal start and end are allowed; NaN or infinite bounds are refused.
bool valid_coverage(double start, double end) {
    return std::isfinite(start) && std::isfinite(end) && start <= end;
}

}  // namespace

std::shared_ptr<SpkSegmentEvaluator> SpkSegmentEvaluator::from_chebyshev(std::int32_t data_type,
                                                                         double coverage_start, double coverage_end,
                                                                         SpkChebyshevPayload payload,
                                                                         CoefficientOrder order) {
    // Descriptor metadata is checked before the payload, so a bad type is reported even when the
    // payload is also invalid.
    if (!valid_coverage(coverage_start, coverage_end) || (data_type != 2 && data_type != 3)) {
        throw std::invalid_argument("SpkSegmentEvaluator: invalid descriptor metadata");
    }
    check_chebyshev_payload(kOwner, payload.init, payload.intlen, payload.record_count, payload.component_count,
                            payload.coefficient_count, payload.coefficients);
    // Type 3 evaluates six components (position and velocity series).
    if (payload.component_count < (data_type == 3 ? 6 : 3)) {
        throw std::invalid_argument("SpkSegmentEvaluator: invalid payload dimensions");
    }
    std::shared_ptr<SpkSegmentEvaluator> evaluator(new SpkSegmentEvaluator());
    evaluator->data_type_ = data_type;
    evaluator->order_ = order;
    evaluator->coverage_start_ = coverage_start;
    evaluator->coverage_end_ = coverage_end;
    evaluator->init_ = payload.init;
    evaluator->intlen_ = payload.intlen;
    // These casts stay in range because check_chebyshev_payload has required positive counts whose
    // product fits size_t.
    evaluator->record_count_ = static_cast<std::size_t>(payload.record_count);
    evaluator->component_count_ = static_cast<std::size_t>(payload.component_count);
    evaluator->coefficient_count_ = static_cast<std::size_t>(payload.coefficient_count);
    evaluator->coefficients_ = std::move(payload.coefficients);
    return evaluator;
}

std::shared_ptr<SpkSegmentEvaluator> SpkSegmentEvaluator::from_chebyshev_records(
    std::int32_t data_type, double coverage_start, double coverage_end,
    std::unique_ptr<ChebyshevRecordCache> records) {
    if (!valid_coverage(coverage_start, coverage_end) || (data_type != 2 && data_type != 3)) {
        throw std::invalid_argument("SpkSegmentEvaluator: invalid descriptor metadata");
    }
    const SpkChebyshevLayout& layout = records->layout();
    check_chebyshev_dimensions(kOwner, layout.init, layout.intlen, layout.record_count, layout.component_count,
                               layout.coefficient_count);
    if (layout.component_count < (data_type == 3 ? 6 : 3)) {
        throw std::invalid_argument("SpkSegmentEvaluator: invalid payload dimensions");
    }
    std::shared_ptr<SpkSegmentEvaluator> evaluator(new SpkSegmentEvaluator());
    evaluator->data_type_ = data_type;
    // Cached records are always read as ascending; this factory takes no order parameter.
    evaluator->order_ = CoefficientOrder::ascending;
    evaluator->coverage_start_ = coverage_start;
    evaluator->coverage_end_ = coverage_end;
    evaluator->init_ = layout.init;
    evaluator->intlen_ = layout.intlen;
    evaluator->record_count_ = static_cast<std::size_t>(layout.record_count);
    evaluator->component_count_ = static_cast<std::size_t>(layout.component_count);
    evaluator->coefficient_count_ = static_cast<std::size_t>(layout.coefficient_count);
    // Coefficient finiteness is not checked here; with_record refuses a record only when it is
    // read.
    evaluator->records_ = std::move(records);
    return evaluator;
}

std::shared_ptr<SpkSegmentEvaluator> SpkSegmentEvaluator::from_type13(double start_et, double end_et,
                                                                      SpkType13Payload payload) {
    if (!valid_coverage(start_et, end_et)) {
        throw std::invalid_argument("SpkSegmentEvaluator: invalid type-13 descriptor coverage");
    }
    check_type13_states(kOwner, payload.epochs_seconds, payload.states, payload.window);
    std::shared_ptr<SpkSegmentEvaluator> evaluator(new SpkSegmentEvaluator());
    evaluator->data_type_ = 13;
    // Coverage is also kept in Julian dates for the day test in type13_state; start_et 86400
    // becomes 2451546.0.
    evaluator->coverage_start_ = start_et / kSecondsPerDay + kJ2000;
    evaluator->coverage_end_ = end_et / kSecondsPerDay + kJ2000;
    evaluator->coverage_start_et_ = start_et;
    evaluator->coverage_end_et_ = end_et;
    evaluator->epochs_ = std::move(payload.epochs_seconds);
    evaluator->states_ = std::move(payload.states);
    evaluator->window_ = static_cast<std::size_t>(payload.window);
    return evaluator;
}

void SpkSegmentEvaluator::check_coverage(double jd, double jd2) const {
    const double epoch = jd + jd2;
    // The summed epoch is tested against inclusive bounds; a NaN part makes the sum non-finite,
    // and it is refused.
    if (!std::isfinite(epoch) || epoch < coverage_start_ || epoch > coverage_end_) {
        throw std::invalid_argument("SPK evaluator epoch is outside descriptor coverage");
    }
}

// The two parts become seconds separately, so a small jd2 keeps its precision
// next to a large jd. Coverage holds in the descriptor's own seconds or, as
// for the other types, in Julian dates: a coverage end handed out as a Julian
// date stays usable although it converts back to seconds with rounding.
void SpkSegmentEvaluator::type13_state(double jd, double jd2, double out[6]) const {
    const double seconds = (jd - kJ2000) * kSecondsPerDay + jd2 * kSecondsPerDay;
    const double epoch = jd + jd2;
    const bool in_seconds = seconds >= coverage_start_et_ && seconds <= coverage_end_et_;
    const bool in_days = epoch >= coverage_start_ && epoch <= coverage_end_;
    if (!std::isfinite(seconds) || !(in_seconds || in_days)) {
        throw std::invalid_argument("SPK evaluator epoch is outside descriptor coverage");
    }
    // Interpolation runs entirely in seconds past J2000, over the stored epochs and the window
    // fixed at construction.
    hermite_type13_seconds(epochs_.data(), states_.data(), epochs_.size(), window_, seconds, out);
}

// The record index is assembled from the two epoch parts separately so that a
// small jd2 keeps its precision next to a large jd.
SpkSegmentEvaluator::RecordTime SpkSegmentEvaluator::select_record(double jd, double jd2) const {
    // With init 0, intlen 100 s and jd2 0, an epoch 250 s past J2000 gives q1 2, r 50 and q3 0.
    // That is record 2 with rho 50 and s 0.
    const double t1 = (jd - 2451545.0) * 86400.0 - init_;
    const double q1 = std::floor(t1 / intlen_);
    const double q2 = std::floor(jd2 * 86400.0 / intlen_);
    const double r = (jd2 * 86400.0 - intlen_ * q2) + (t1 - intlen_ * q1);
    // q3 carries any whole interval that the two remainders add up to: remainders of 60 and 70
    // with intlen 100 give q3 1 and rho 30.
    const double q3 = std::floor(r / intlen_);
    const double index = q1 + q2 + q3;
    const double last = static_cast<double>(record_count_);
    // An index equal to record_count_ is let through for the very end of the last record; NaN
    // fails both comparisons and is refused.
    if (!(index >= 0.0 && index <= last)) {
        throw std::invalid_argument("SPK evaluator record index is outside descriptor payload");
    }
    auto record = static_cast<std::size_t>(index);
    double rho = r - intlen_ * q3;
    // An epoch exactly at the payload end, 400 s with four 100 s records, gives index 4. It maps
    // to record 3 with rho 100, so s is 1 rather than falling into a record that does not exist.
    if (record == record_count_) {
        record = record_count_ - 1;
        rho = intlen_ + (r - intlen_ * q3);
    }
    return {record, (rho / intlen_) * 2.0 - 1.0};
}

template <class Use>
decltype(auto) SpkSegmentEvaluator::with_record(std::size_t record, Use&& use) const {
    if (!records_) {
        // Inline coefficients are stored record after record, each holding component_count_ series
        // of coefficient_count_ values.
        return use(coefficients_.data() + record * component_count_ * coefficient_count_);
    }
    return records_->with_record(record, [&use](const double* coefficients, bool finite) -> decltype(auto) {
        // Cached records are checked as they are read, with the same message that
        // check_chebyshev_payload gives for an inline payload.
        if (!finite) {
            refuse_non_finite_coefficients(kOwner);
        }
        return use(coefficients);
    });
}

Vec3 SpkSegmentEvaluator::position(double jd, double jd2) const {
    if (data_type_ == 13) {
        double state[6];
        type13_state(jd, jd2, state);
        return {state[0], state[1], state[2]};
    }
    check_coverage(jd, jd2);
    const RecordTime at = select_record(jd, jd2);
    // Type 3 stores six series, so all six are evaluated although only the position is returned.
    const std::size_t components = data_type_ == 3 ? 6 : 3;
    double values[6];
    with_record(at.record, [&](const double* coefficients) {
        chebyshev_record_eval(coefficients, coefficient_count_, components, at.s, order_, coefficient_count_, values);
    });
    return {values[0], values[1], values[2]};
}

void SpkSegmentEvaluator::position_and_velocity(double jd, double jd2, Vec3& position, Vec3& velocity) const {
    if (data_type_ == 13) {
        double state[6];
        type13_state(jd, jd2, state);
        position = {state[0], state[1], state[2]};
        velocity = {state[3], state[4], state[5]};
        return;
    }
    check_coverage(jd, jd2);
    const RecordTime at = select_record(jd, jd2);
    if (data_type_ == 3) {
        double values[6];
        with_record(at.record, [&](const double* coefficients) {
            // Type 3 velocity comes from its own three series, not from a derivative.
            chebyshev_record_eval(coefficients, coefficient_count_, 6, at.s, order_, coefficient_count_, values);
        });
        position = {values[0], values[1], values[2]};
        velocity = {values[3], values[4], values[5]};
        return;
    }
    double values[3];
    double derivatives[3];
    with_record(at.record, [&](const double* coefficients) {
        chebyshev_record_eval(coefficients, coefficient_count_, 3, at.s, order_, coefficient_count_, values,
                              derivatives);
    });
    // d/ds to per day: s spans the record's intlen seconds over 2 units.
    const double scale = 172800.0 / intlen_;
    position = {values[0], values[1], values[2]};
    velocity = {derivatives[0] * scale, derivatives[1] * scale, derivatives[2] * scale};
}

void SpkSegmentEvaluator::compute_state(double epoch, double out[6]) {
    Vec3 p;
    Vec3 v;
    // The epoch is passed whole with a zero second part, so this path does not get the split-date
    // precision.
    position_and_velocity(epoch, 0.0, p, v);
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
    out[3] = v.x;
    out[4] = v.y;
    out[5] = v.z;
}

SpkSegmentEvaluator::ChebyshevMetadata SpkSegmentEvaluator::chebyshev_metadata() const {
    // Only Chebyshev segments carry init, intlen and the counts; a type-13 segment is refused.
    if (data_type_ != 2 && data_type_ != 3) {
        throw std::invalid_argument("Chebyshev metadata requires an SPK type 2 or 3 segment");
    }
    return {init_, intlen_, static_cast<std::int64_t>(record_count_), static_cast<std::int64_t>(component_count_),
            static_cast<std::int64_t>(coefficient_count_)};
}

std::vector<double> SpkSegmentEvaluator::chebyshev_records(std::int64_t first, std::int64_t count) const {
    const auto records = static_cast<std::int64_t>(record_count_);
    // records − first < count tests first + count > records without doing the addition; 10 records
    // with first 8 and count 3 is refused.
    if ((data_type_ != 2 && data_type_ != 3) || first < 0 || count < 1 || count > 256 || first >= records ||
        records - first < count) {
        throw std::invalid_argument("invalid bounded Chebyshev record selection");
    }
    const std::size_t k = coefficient_count_;
    const std::size_t per_record = component_count_ * k;
    // The size fits because count cannot exceed record_count_, whose product with per_record was
    // bounded at construction.
    std::vector<double> out(static_cast<std::size_t>(count) * per_record);
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        with_record(static_cast<std::size_t>(first) + i, [&](const double* record) {
            for (std::size_t series = 0; series < component_count_; ++series) {
                const double* in = record + series * k;
                double* to = out.data() + i * per_record + series * k;
                for (std::size_t j = 0; j < k; ++j) {
                    // Output is always in ascending order. For any other stored order each series
                    // is reversed: with k = 3, in[2] becomes to[0].
                    to[j] = order_ == CoefficientOrder::ascending ? in[j] : in[k - 1 - j];
                }
            }
        });
    }
    return out;
}

}  // namespace tavrin::native

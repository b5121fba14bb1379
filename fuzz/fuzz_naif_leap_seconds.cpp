// Parses an arbitrary byte string as a NAIF leap-seconds text kernel.

#include <cstdint>
#include <stdexcept>

#include "fuzz_support.hpp"
#include "time/naif_leap_seconds.hpp"

using namespace tavrin::native;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::MemoryStream in(data, size);
    NaifLeapSecondKernel kernel;
    {
        tavrin::fuzz::AllocationGuard guard(size);
        try {
            kernel = parse_naif_lsk(in, "fuzz input");
        } catch (const std::runtime_error&) {
            return 0;
        } catch (const std::invalid_argument&) {
            return 0;  // a number field that does not parse
        } catch (const std::out_of_range&) {
            return 0;  // a number field that overflows
        }
    }
    if (!kernel.loaded || kernel.delta_at.empty()) {
        tavrin::fuzz::invariant_failed("kernel returned without a DELTA_AT table");
    }
    // Every row needs at least "x,@y-JAN-z" on its own line.
    if (kernel.delta_at.size() > size / 10) {
        tavrin::fuzz::invariant_failed("more rows than the text can hold");
    }
    return 0;
}

#include "astrology/selection_code.hpp"

#include <algorithm>

namespace tavrin::native {

namespace {

// Length of the UTF-8 sequence that begins with `lead` (1 for ASCII and for
// a byte that cannot begin one).
std::size_t utf8_sequence_length(unsigned char lead) {
    if ((lead & 0xE0U) == 0xC0U) {
        return 2;
    }
    if ((lead & 0xF0U) == 0xE0U) {
        return 3;
    }
    if ((lead & 0xF8U) == 0xF0U) {
        return 4;
    }
    return 1;
}

}  // namespace

SelectionCode::SelectionCode(std::string_view text)
    : character_(text.substr(0, std::min(text.size(), utf8_sequence_length(static_cast<unsigned char>(text.front()))))) {}

}  // namespace tavrin::native

#pragma once

#include <string>
#include <string_view>

namespace tavrin::native {

// The selection code of a mode string (house system, under-pole method): its
// first character, case-sensitive; the rest of the string is ignored. The
// code is compared by its first byte, and messages quote the whole first
// character, so that a non-ASCII one stays valid UTF-8.
class SelectionCode {
public:
    // `text` must not be empty.
    explicit SelectionCode(std::string_view text);

    char key() const { return character_.front(); }
    const std::string& character() const { return character_; }

private:
    std::string character_;
};

}  // namespace tavrin::native

/*
 * Reads a NAIF leap-second text kernel line by line. Keyed assignments fill the scalar constants,
 * and the DELTET/DELTA_AT table is collected across lines until a closing parenthesis. The path
 * overload checks and opens the file and hands the stream to the stream overload, which alone
 * parses. Helpers trim text, turn Fortran exponents into C ones and convert "@YYYY-MON-D" tokens
 * to Julian days through julian_day.
 */
#include "time/naif_leap_seconds.hpp"

#include <array>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "time/calendar.hpp"

namespace tavrin::native {

namespace {

constexpr std::string_view kBlank = " \t\r\n";

// Text that is empty or all blank yields an empty string. Otherwise both ends are stripped of the
// kBlank characters.
std::string trim(std::string_view text) {
    const auto first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(kBlank);
    return std::string(text.substr(first, last - first + 1));
}

// substr clamps to the line length, so a key longer than the line simply does not match.
bool starts_with(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }

// Fortran exponents (1.657D-3) become C ones before the number is parsed.
double parse_fortran_double(std::string text) {
    for (char& ch : text) {
        if (ch == 'D' || ch == 'd') {
            ch = 'E';
        }
    }
    // std::stod skips leading space and stops at the first character outside the number, so text
    // after the value is ignored.
    return std::stod(text);
}

// The value after the first "=", or the whole line without one.
double scalar_value(std::string_view line) {
    const auto eq = line.find('=');
    // For "DELTET/K = 1.657D-3" this parses "1.657D-3".
    return parse_fortran_double(trim(eq == std::string_view::npos ? line : line.substr(eq + 1)));
}

int month_number(const std::string& token) {
    static constexpr std::array<std::string_view, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // The match is exact and case-sensitive, so "Jan" throws.
    for (std::size_t i = 0; i < kMonths.size(); ++i) {
        if (token == kMonths[i]) {
            return static_cast<int>(i) + 1;
        }
    }
    throw std::runtime_error("Unsupported NAIF month token in LSK: " + token);
}

// "@YYYY-MON-D" to the Julian day of 0 h UTC on that date.
double parse_date_token(const std::string& token) {
    if (token.size() <= 1 || token[0] != '@') {
        throw std::runtime_error("Invalid NAIF date token in LSK: " + token);
    }
    // The token is split at every dash. "@1972-JAN-1" gives "1972", "JAN" and "1"; any extra dash
    // makes more than three pieces and throws.
    std::vector<std::string> pieces;
    std::string_view rest = std::string_view(token).substr(1);
    while (true) {
        const auto dash = rest.find('-');
        pieces.push_back(trim(rest.substr(0, dash)));
        if (dash == std::string_view::npos) {
            break;
        }
        rest = rest.substr(dash + 1);
    }
    if (pieces.size() != 3) {
        throw std::runtime_error("Unsupported NAIF date token format in LSK: " + token);
    }
    // std::stoi accepts leading digits and ignores anything after them.
    const int year = std::stoi(pieces[0]);
    const int month = month_number(pieces[1]);
    const int day = std::stoi(pieces[2]);
    // The hour is zero, so the row takes effect from that UTC midnight.
    return julian_day(year, month, day, 0.0);
}

// One "offset, @date" pair; an empty row adds nothing.
void parse_row(std::string_view row_text, std::vector<LeapSecondEntry>& rows) {
    const std::string row = trim(row_text);
    if (row.empty()) {
        return;
    }
    const auto comma = row.find(',');
    if (comma == std::string::npos) {
        throw std::runtime_error("Malformed DELTET/DELTA_AT row in LSK: " + row);
    }
    const double seconds = std::stod(trim(std::string_view(row).substr(0, comma)));
    // Everything after the first comma is taken as one date token. A second pair on the same line
    // therefore splits into more than three dash pieces and throws, so each row needs its own
    // line.
    const double jd = parse_date_token(trim(std::string_view(row).substr(comma + 1)));
    rows.push_back({jd, seconds});
}

// DELTET/M = ( m0 m1 ): the first two words between the parentheses.
void parse_mean_anomaly(std::string_view line, NaifLeapSecondKernel& kernel) {
    const auto open = line.find('(');
    // Without "(" the scan starts at the line's beginning, and without ")" it runs to the end.
    const std::size_t begin = open == std::string_view::npos ? 0 : open + 1;
    const auto close = line.find(')', begin);
    const std::string_view inner =
        line.substr(begin, close == std::string_view::npos ? std::string_view::npos : close - begin);
    std::array<std::string, 2> words;
    std::size_t pos = 0;
    // Only the first two blank-separated words are kept. If fewer exist, an empty word reaches
    // std::stod, which throws std::invalid_argument.
    for (std::string& word : words) {
        const auto start = inner.find_first_not_of(kBlank, pos);
        if (start == std::string_view::npos) {
            break;
        }
        const auto end = inner.find_first_of(kBlank, start);
        word = std::string(inner.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        pos = end == std::string_view::npos ? inner.size() : end;
    }
    kernel.m0 = parse_fortran_double(words[0]);
    kernel.m1 = parse_fortran_double(words[1]);
}

}  // namespace

NaifLeapSecondKernel parse_naif_lsk(const std::string& path) {
    // Only a regular file is a kernel: a directory would read as empty text,
    // and a device or a pipe could block or never end.
    std::error_code ec;
    std::ifstream in;
    // The error_code overload turns a missing or inaccessible path into false instead of an
    // exception, which then surfaces as the runtime_error below.
    if (std::filesystem::is_regular_file(path, ec)) {
        in.open(path);
    }
    if (!in.is_open()) {
        throw std::runtime_error("Could not open NAIF LSK: " + path);
    }
    return parse_naif_lsk(in, path);
}

NaifLeapSecondKernel parse_naif_lsk(std::istream& in, const std::string& source) {
    NaifLeapSecondKernel kernel;
    // This is true while lines belong to an open DELTA_AT table; such lines are read as rows
    // before any key is tested.
    bool in_table = false;
    std::string raw;
    while (std::getline(in, raw, '\n')) {
        const std::string line = trim(raw);
        if (line.empty()) {
            continue;
        }
        if (in_table) {
            // The text before ")" on the closing line is still parsed as a row, and a line without
            // ")" is parsed whole.
            const auto close = line.find(')');
            if (close != std::string::npos) {
                in_table = false;
            }
            parse_row(std::string_view(line).substr(0, close), kernel.delta_at);
            continue;
        }
        // Outside the table, only lines beginning with these keys are used; every other line is
        // skipped. None of the keys is a prefix of another, so the test order does not matter.
        if (starts_with(line, "DELTET/DELTA_T_A")) {
            kernel.delta_t_a = scalar_value(line);
        } else if (starts_with(line, "DELTET/K")) {
            kernel.k = scalar_value(line);
        } else if (starts_with(line, "DELTET/EB")) {
            kernel.eb = scalar_value(line);
        } else if (starts_with(line, "DELTET/M")) {
            parse_mean_anomaly(line, kernel);
        } else if (starts_with(line, "DELTET/DELTA_AT")) {
            // The closing parenthesis is looked for only on the following lines.
            const auto open = line.find('(');
            if (open != std::string::npos) {
                // The first row may share the line with the opening parenthesis.
                parse_row(std::string_view(line).substr(open + 1), kernel.delta_at);
            }
            in_table = true;
        }
    }
    // loaded is set only after at least one row is read. This guarantees the conversion code a
    // non-empty table whenever loaded is true.
    if (kernel.delta_at.empty()) {
        throw std::runtime_error("NAIF LSK did not provide any DELTET/DELTA_AT entries: " + source);
    }
    kernel.loaded = true;
    return kernel;
}

}  // namespace tavrin::native

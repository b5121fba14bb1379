#pragma once

// Shared pieces of the libFuzzer harnesses: a seekable input stream over the
// fuzzer's buffer (no copy), a little-endian field reader for harness
// parameters, and an allocation guard that treats any single allocation far
// larger than the input as a finding.

#include <sanitizer/allocator_interface.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <streambuf>
#include <string>

namespace tavrin::fuzz {

// A file in memory whose /proc path the kernel handles can open by name;
// each write replaces its contents.
class MemoryFile {
public:
    explicit MemoryFile(const char* name) : fd_(memfd_create(name, 0)) {
        if (fd_ < 0) {
            std::abort();
        }
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }

    const std::string& write(const std::uint8_t* data, std::size_t size) {
        if (ftruncate(fd_, 0) != 0 || pwrite(fd_, data, size, 0) != static_cast<ssize_t>(size)) {
            std::abort();
        }
        return path_;
    }

private:
    int fd_;
    std::string path_;
};

// A read-only, seekable stream buffer over a byte range.
class MemoryBuffer : public std::streambuf {
public:
    MemoryBuffer(const std::uint8_t* data, std::size_t size) {
        char* begin = const_cast<char*>(reinterpret_cast<const char*>(data));
        setg(begin, begin, begin + size);
    }

protected:
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override {
        if (!(which & std::ios_base::in)) {
            return pos_type(off_type(-1));
        }
        off_type base = 0;
        if (dir == std::ios_base::cur) {
            base = gptr() - eback();
        } else if (dir == std::ios_base::end) {
            base = egptr() - eback();
        }
        const off_type target = base + off;
        if (target < 0 || target > egptr() - eback()) {
            return pos_type(off_type(-1));
        }
        setg(eback(), eback() + target, egptr());
        return pos_type(target);
    }

    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
        return seekoff(off_type(pos), std::ios_base::beg, which);
    }
};

class MemoryStream : public std::istream {
public:
    MemoryStream(const std::uint8_t* data, std::size_t size) : std::istream(nullptr), buffer_(data, size) {
        rdbuf(&buffer_);
    }

private:
    MemoryBuffer buffer_;
};

// Consumes fixed-size little-endian fields from the front of the input; a
// field past the end reads as zero.
class FieldReader {
public:
    FieldReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    template <class T>
    T take() {
        T value{};
        unsigned char bytes[sizeof(T)] = {};
        const std::size_t n = std::min(sizeof(T), size_ - pos_);
        std::memcpy(bytes, data_ + pos_, n);
        pos_ += n;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

    void skip_to(std::size_t offset) { pos_ = std::min(offset, size_); }
    std::size_t remaining() const { return size_ - pos_; }
    const std::uint8_t* here() const { return data_ + pos_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// Every parser keeps its allocations proportional to the bytes it was given:
// while a guard is alive, an allocation above kFactor x input + kSlack bytes
// aborts the run (libFuzzer then saves the input as a crash).
inline std::atomic<std::size_t> g_allocation_limit{0};

inline void allocation_hook(const volatile void*, std::size_t size) {
    const std::size_t limit = g_allocation_limit.load(std::memory_order_relaxed);
    if (limit != 0 && size > limit) {
        char message[160];
        const int n = std::snprintf(message, sizeof message,
                                    "==allocation guard== allocation of %zu bytes exceeds the limit of %zu bytes\n",
                                    size, limit);
        if (n > 0) {
            [[maybe_unused]] const auto written = ::write(2, message, static_cast<std::size_t>(n));
        }
        std::abort();
    }
}

inline void allocation_free_hook(const volatile void*) {}

class AllocationGuard {
public:
    static constexpr std::size_t kFactor = 16;
    static constexpr std::size_t kSlack = 64 * 1024;

    explicit AllocationGuard(std::size_t input_size) {
        static const bool installed = [] {
            __sanitizer_install_malloc_and_free_hooks(allocation_hook, allocation_free_hook);
            return true;
        }();
        (void)installed;
        g_allocation_limit.store(kFactor * input_size + kSlack, std::memory_order_relaxed);
    }
    ~AllocationGuard() { g_allocation_limit.store(0, std::memory_order_relaxed); }
    AllocationGuard(const AllocationGuard&) = delete;
    AllocationGuard& operator=(const AllocationGuard&) = delete;
};

// A harness-level invariant that failed: reported like a crash.
[[noreturn]] inline void invariant_failed(const char* what) {
    std::fprintf(stderr, "==invariant== %s\n", what);
    std::abort();
}

}  // namespace tavrin::fuzz

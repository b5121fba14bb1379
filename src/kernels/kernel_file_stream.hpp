#pragma once

// A seekable binary input stream over a shared KernelFile, for the readers
// that take a std::istream (the DAF catalogue, the type-13 payload). The
// stream ends at the size the file had at open; its reads are the file's
// positioned reads, so a file that changed since open fails with the file's
// std::runtime_error naming the path, which the stream passes on (badbit is
// in its exception mask) rather than turning it into a short read.

#include <array>
#include <cstdint>
#include <istream>
#include <memory>
#include <streambuf>

#include "kernels/kernel_file.hpp"

namespace tavrin::native {

class KernelFileBuffer final : public std::streambuf {
public:
    explicit KernelFileBuffer(std::shared_ptr<const KernelFile> file);

protected:
    int_type underflow() override;
    std::streamsize xsgetn(char_type* out, std::streamsize count) override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
    // Byte offset of the next character to be read.
    std::uint64_t position() const;

    std::shared_ptr<const KernelFile> file_;
    std::uint64_t buffer_start_ = 0;  // file offset of buffer_[0]
    std::array<char, 1024> buffer_{};
};

class KernelFileStream final : public std::istream {
public:
    explicit KernelFileStream(std::shared_ptr<const KernelFile> file);

private:
    KernelFileBuffer buffer_;
};

}  // namespace tavrin::native

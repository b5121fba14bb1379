/*
 * Adapts a KernelFile to a std::streambuf with a 1024-byte get area whose file offset it tracks.
 * Single-byte reads refill the area. Bulk reads drain it, then read the rest straight into the
 * caller's memory. Seeks only move the offset and empty the area, so the next read refills from
 * there.
 */
#include "kernels/kernel_file_stream.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace tavrin::native {

KernelFileBuffer::KernelFileBuffer(std::shared_ptr<const KernelFile> file) : file_(std::move(file)) {
    // The empty get area makes the first read call underflow.
    setg(buffer_.data(), buffer_.data(), buffer_.data());
}

std::uint64_t KernelFileBuffer::position() const {
    return buffer_start_ + static_cast<std::uint64_t>(gptr() - eback());
}

KernelFileBuffer::int_type KernelFileBuffer::underflow() {
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    const std::uint64_t at = position();
    if (at >= file_->size()) {
        return traits_type::eof();
    }
    // Reads at most one buffer, cut at the end of the file. With size 2500 and offset 2048 it
    // reads 452 bytes.
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), file_->size() - at));
    file_->read(at, count, buffer_.data());
    buffer_start_ = at;
    setg(buffer_.data(), buffer_.data(), buffer_.data() + count);
    return traits_type::to_int_type(buffer_[0]);
}

// Whatever the get area holds first, then one positioned read for the rest,
// up to the end of the file.
std::streamsize KernelFileBuffer::xsgetn(char_type* out, std::streamsize count) {
    if (count <= 0) {
        return 0;
    }
    const std::streamsize buffered = std::min<std::streamsize>(egptr() - gptr(), count);
    std::memcpy(out, gptr(), static_cast<std::size_t>(buffered));
    gbump(static_cast<int>(buffered));
    if (buffered == count) {
        return count;
    }
    const std::uint64_t at = position();
    const std::uint64_t left = at < file_->size() ? file_->size() - at : 0;
    const std::uint64_t wanted = static_cast<std::uint64_t>(count - buffered);
    const std::size_t direct = static_cast<std::size_t>(std::min(wanted, left));
    if (direct > 0) {
        file_->read(at, direct, out + buffered);
    }
    // The get area is left empty at the new offset, so the next underflow resumes after the copied
    // bytes. Returning fewer bytes than asked tells the istream the file has ended.
    buffer_start_ = at + direct;
    setg(buffer_.data(), buffer_.data(), buffer_.data());
    return buffered + static_cast<std::streamsize>(direct);
}

KernelFileBuffer::pos_type KernelFileBuffer::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                     std::ios_base::openmode which) {
    const pos_type failed(off_type(-1));
    if (!(which & std::ios_base::in)) {
        return failed;
    }
    off_type base = 0;
    if (direction == std::ios_base::cur) {
        base = static_cast<off_type>(position());
    } else if (direction == std::ios_base::end) {
        base = static_cast<off_type>(file_->size());
    }
    // Rejects targets before byte 0 and targets that overflow off_type. A target past the end is
    // accepted, and later reads there return end of file.
    if ((offset < 0 && base < -offset) || (offset > 0 && base > std::numeric_limits<off_type>::max() - offset)) {
        return failed;
    }
    buffer_start_ = static_cast<std::uint64_t>(base + offset);
    setg(buffer_.data(), buffer_.data(), buffer_.data());
    return pos_type(base + offset);
}

KernelFileBuffer::pos_type KernelFileBuffer::seekpos(pos_type position, std::ios_base::openmode which) {
    return seekoff(off_type(position), std::ios_base::beg, which);
}

KernelFileStream::KernelFileStream(std::shared_ptr<const KernelFile> file)
    : std::istream(nullptr), buffer_(std::move(file)) {
    rdbuf(&buffer_);
    exceptions(std::ios_base::badbit);
}

}  // namespace tavrin::native

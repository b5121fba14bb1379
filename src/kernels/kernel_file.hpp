#pragma once

// A kernel file opened read-only and shared by everything that reads from it
// after open: the kernel handle and the segment evaluators it builds, which
// keep the file (not the handle) alive and read their records on demand.
//
// Reads are positioned (pread on one descriptor, no shared file offset), so
// any number of threads may read at once without a lock. The file is never
// memory-mapped: a file that is shortened or rewritten while open must give an
// error, not a SIGBUS. Every read is bounded by the size the file had at open,
// and after each read the file's size and modification time are compared with
// those seen at open (fstat): a short read or a difference fails with
// std::runtime_error "kernel <path> changed on disk while it was open".
//
// Units: offsets and sizes in bytes.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

namespace tavrin::native {

class KernelFile {
public:
    // Opens the regular file at `path` for reading; throws std::runtime_error
    // with `failure_message` when it cannot be opened or is not a regular file.
    static std::shared_ptr<const KernelFile> open(const std::string& path, const char* failure_message);

    ~KernelFile();
    KernelFile(const KernelFile&) = delete;
    KernelFile& operator=(const KernelFile&) = delete;

    const std::string& path() const { return path_; }
    // Size in bytes at open.
    std::uint64_t size() const { return size_; }

    // Copies `count` bytes from byte `offset` into `out`. The span must lie
    // within size() (std::out_of_range otherwise, before anything is read).
    // Fails with std::runtime_error naming the path when the file changed
    // since open or cannot be read.
    void read(std::uint64_t offset, std::size_t count, void* out) const;

private:
    KernelFile(std::string path, int descriptor, std::uint64_t size, std::timespec modified);
    [[noreturn]] void changed() const;

    std::string path_;
    int descriptor_;
    std::uint64_t size_;
    std::timespec modified_;
};

}  // namespace tavrin::native

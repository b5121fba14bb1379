/*
 * Opens a kernel as a read-only descriptor and serves bounded positioned reads from it. After each
 * read it checks that the file's size and modification time still match those captured at open.
 * The KernelFile owns the descriptor, and its destructor closes it.
 */
#include "kernels/kernel_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace tavrin::native {

std::shared_ptr<const KernelFile> KernelFile::open(const std::string& path, const char* failure_message) {
    int descriptor;
    // Retries an open that a signal interrupted.
    do {
        descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        throw std::runtime_error(failure_message);
    }
    struct stat status;
    // A directory opens read-only on Linux; only regular files are kernels.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        throw std::runtime_error(failure_message);
    }
    try {
        // If building the handle throws, the catch closes the descriptor before rethrowing.
        return std::shared_ptr<const KernelFile>(
            new KernelFile(path, descriptor, static_cast<std::uint64_t>(status.st_size), status.st_mtim));
    } catch (...) {
        ::close(descriptor);
        throw;
    }
}

KernelFile::KernelFile(std::string path, int descriptor, std::uint64_t size, std::timespec modified)
    : path_(std::move(path)), descriptor_(descriptor), size_(size), modified_(modified) {}

KernelFile::~KernelFile() { ::close(descriptor_); }

void KernelFile::changed() const {
    throw std::runtime_error("kernel " + path_ + " changed on disk while it was open");
}

void KernelFile::read(std::uint64_t offset, std::size_t count, void* out) const {
    // This is the overflow-free form of offset + count > size_.
    if (offset > size_ || count > size_ - offset) {
        throw std::out_of_range("kernel " + path_ + ": read beyond the end of the file");
    }
    auto* to = static_cast<unsigned char*>(out);
    std::size_t done = 0;
    // pread may return fewer bytes than asked, so the loop resumes where it stopped. An EINTR
    // failure is retried.
    while (done < count) {
        const ssize_t got = ::pread(descriptor_, to + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error("cannot read kernel " + path_ + ": " + std::generic_category().message(errno));
        }
        // A zero return inside a span that fitted the size at open means the file has since
        // shrunk.
        if (got == 0) {
            changed();
        }
        done += static_cast<std::size_t>(got);
    }
    // Checked after the read: a change before or during it shows here, and
    // bytes read before a later change are those of the file as opened.
    struct stat status;
    if (::fstat(descriptor_, &status) != 0 || static_cast<std::uint64_t>(status.st_size) != size_ ||
        status.st_mtim.tv_sec != modified_.tv_sec || status.st_mtim.tv_nsec != modified_.tv_nsec) {
        changed();
    }
}

}  // namespace tavrin::native

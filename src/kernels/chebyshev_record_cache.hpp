#pragma once

// The records of one Chebyshev segment (SPK types 2 and 3) read from the
// kernel file as queries need them, so that opening a kernel and computing a
// chart read a few kilobytes whatever the kernel's size.
//
// Construction reads the segment's four trailing numbers (INIT, INTLEN,
// RSIZE, N) and checks the sizing as the payload reader does; the records
// stay in the file. Records are then read in blocks of consecutive records
// (about kBlockFileBytes of file each, one positioned read per block),
// decoded in ascending coefficient order exactly as the payload reader lays
// them out, and kept in a least-recently-used cache bounded by
// kCacheBytes of decoded coefficients. The bound holds about 140 years of the
// Moon of JPL DE440 (4-day records of 3 x 13 coefficients, 313 bytes decoded),
// so repeated queries over a human span run from memory, while a scan of a
// whole segment (33 MB of records for that Moon) keeps only its last 4 MiB.
//
// Every record is checked for finite coefficients when its block is read;
// the caller decides how to refuse one that is not.
//
// Thread safety: any number of threads may use records at once. The cache is
// guarded by a mutex, held while a record is used (a Chebyshev sum, some tens
// of nanoseconds: cheaper than sharing the block with reference counts) but
// not while a block is read from the file.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "kernels/kernel_file.hpp"
#include "kernels/spk_chebyshev_payload.hpp"

namespace tavrin::native {

class ChebyshevRecordCache {
public:
    static constexpr std::size_t kBlockFileBytes = 16 * 1024;
    static constexpr std::size_t kCacheBytes = 4 * 1024 * 1024;

    // The segment at the 1-based DAF addresses [start_i, end_i] of `file`,
    // in the file's byte order. Fails with the payload reader's
    // std::runtime_error messages for an unsupported type or bad sizing, and
    // with a message naming the file when the segment reaches past its end.
    ChebyshevRecordCache(std::shared_ptr<const KernelFile> file, std::int64_t start_i, std::int64_t end_i,
                         bool little_endian, std::int64_t data_type);

    ChebyshevRecordCache(const ChebyshevRecordCache&) = delete;
    ChebyshevRecordCache& operator=(const ChebyshevRecordCache&) = delete;

    const SpkChebyshevLayout& layout() const { return layout_; }

    // Calls use(coefficients, finite) for record `index` (< record_count)
    // with the cache locked, and returns what it returns. `coefficients`
    // holds component_count series of K coefficients in ascending degree,
    // component after component, valid during the call only; `finite` tells
    // whether all of them are finite. The record is read from the file on a
    // miss, and a file that changed since it was opened fails with
    // KernelFile's error. `use` must not call back into this object.
    template <class Use>
    decltype(auto) with_record(std::size_t index, Use&& use) {
        const std::size_t block = index / records_per_block_;
        std::unique_lock<std::mutex> lock(mutex_);
        const Block* found = find_locked(block);
        if (found == nullptr) {
            // Read without the lock, so users of cached records are not held
            // up by the file; a thread that read the same block meanwhile
            // wins the insert.
            lock.unlock();
            Block loaded = read_block(block);
            lock.lock();
            found = insert_locked(block, std::move(loaded));
        }
        const std::size_t within = index - found->first;
        return use(found->coefficients.data() + within * record_doubles_, found->finite[within] != 0);
    }

private:
    struct Block {
        std::size_t first = 0;  // index of its first record
        std::vector<double> coefficients;
        std::vector<unsigned char> finite;  // per record
        std::size_t bytes() const { return coefficients.size() * sizeof(double) + finite.size(); }
    };
    using BlockList = std::list<Block>;

    Block read_block(std::size_t block) const;
    // The cached block, made the most recently used, or null.
    const Block* find_locked(std::size_t block);
    // Caches a block read without the lock unless another thread did
    // meanwhile, evicting the least recently used beyond kCacheBytes.
    const Block* insert_locked(std::size_t block, Block loaded);

    std::shared_ptr<const KernelFile> file_;
    std::int64_t start_i_;
    bool little_endian_;
    SpkChebyshevLayout layout_;
    std::size_t records_per_block_;
    std::size_t record_doubles_;  // decoded: component_count * K

    std::mutex mutex_;
    BlockList recency_;  // most recently used first
    std::unordered_map<std::size_t, BlockList::iterator> blocks_;
    std::size_t bytes_ = 0;
};

}  // namespace tavrin::native

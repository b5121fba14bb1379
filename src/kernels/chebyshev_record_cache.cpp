/*
 * Implements the lazily filled record cache. The constructor checks the segment's extent and
 * decodes the layout from its trailing numbers, and read_block reads and decodes one run of
 * consecutive records. find_locked and insert_locked maintain a recency list paired with a map
 * from block number to list position. with_record calls them with the mutex held, but calls
 * read_block without it.
 */
#include "kernels/chebyshev_record_cache.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

namespace tavrin::native {

namespace {

constexpr std::uint64_t kWordBytes = 8;

}  // namespace

ChebyshevRecordCache::ChebyshevRecordCache(std::shared_ptr<const KernelFile> file, std::int64_t start_i,
                                           std::int64_t end_i, bool little_endian, std::int64_t data_type)
    : file_(std::move(file)), start_i_(start_i), little_endian_(little_endian) {
    const std::int32_t components = chebyshev_component_count(data_type);
    // INIT, INTLEN, RSIZE and N are the last four doubles of the array.
    if (end_i < 4) {
        throw std::runtime_error("failed to seek SPK segment metadata");
    }
    // end_i counts 8-byte words, so an 800-byte file admits end_i up to 100.
    if (static_cast<std::uint64_t>(end_i) > file_->size() / kWordBytes) {
        throw std::runtime_error("SPK segment ending at address " + std::to_string(end_i) +
                                 " lies beyond the end of kernel " + file_->path());
    }
    unsigned char metadata[4 * kWordBytes];
    // Word addresses are 1-based, with word a at byte (a - 1) * 8. The first trailing double, at
    // address end_i - 3, therefore starts at (end_i - 4) * 8.
    file_->read(static_cast<std::uint64_t>(end_i - 4) * kWordBytes, sizeof metadata, metadata);
    layout_ = decode_chebyshev_layout(metadata, little_endian, components, start_i, end_i);
    // The sizing check ties start_i to end_i; an array that would begin
    // before the file does is refused as the payload reader refuses it.
    if (start_i < 1) {
        throw std::runtime_error("failed to seek SPK coefficient payload");
    }
    const std::size_t record_bytes = static_cast<std::size_t>(layout_.record_size) * kWordBytes;
    // With records of 41 words (328 bytes), 16384 / 328 gives 49 records per block. A record
    // larger than 16 KiB still gets a block of one.
    records_per_block_ = std::max<std::size_t>(1, kBlockFileBytes / record_bytes);
    record_doubles_ =
        static_cast<std::size_t>(layout_.component_count) * static_cast<std::size_t>(layout_.coefficient_count);
}

ChebyshevRecordCache::Block ChebyshevRecordCache::read_block(std::size_t block) const {
    Block out;
    out.first = block * records_per_block_;
    // The last block may be short. With 100 records and 49 per block, block 2 holds only records
    // 98 and 99.
    const std::size_t count = std::min(records_per_block_, static_cast<std::size_t>(layout_.record_count) - out.first);
    const std::uint64_t record_words = static_cast<std::uint64_t>(layout_.record_size);
    std::vector<unsigned char> raw(count * record_words * kWordBytes);
    // Record r starts at word start_i + r * RSIZE, which is byte (start_i - 1 + r * RSIZE) * 8.
    file_->read((static_cast<std::uint64_t>(start_i_ - 1) + out.first * record_words) * kWordBytes, raw.size(),
                raw.data());
    out.coefficients.resize(count * record_doubles_);
    decode_chebyshev_records(raw.data(), count, layout_, little_endian_, CoefficientOrder::ascending,
                             out.coefficients.data());
    out.finite.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double* c = out.coefficients.data() + i * record_doubles_;
        // Holds one flag per record, set to 1 only when all of its component_count * K decoded
        // coefficients are finite.
        out.finite[i] = std::all_of(c, c + record_doubles_, [](double v) { return std::isfinite(v); });
    }
    return out;
}

const ChebyshevRecordCache::Block* ChebyshevRecordCache::find_locked(std::size_t block) {
    // Consecutive queries mostly fall in the block used last.
    if (!recency_.empty() && recency_.front().first == block * records_per_block_) {
        return &recency_.front();
    }
    const auto hit = blocks_.find(block);
    if (hit == blocks_.end()) {
        return nullptr;
    }
    // splice relinks the node without copying it, so the iterators stored in blocks_ stay valid.
    recency_.splice(recency_.begin(), recency_, hit->second);
    return &recency_.front();
}

const ChebyshevRecordCache::Block* ChebyshevRecordCache::insert_locked(std::size_t block, Block loaded) {
    // Another thread may have inserted this block while the caller read it without the lock; the
    // caller's copy is then discarded.
    if (const Block* found = find_locked(block)) {
        return found;
    }
    recency_.push_front(std::move(loaded));
    try {
        blocks_.emplace(block, recency_.begin());
    } catch (...) {
        // Undoes the list push when the map insert throws, so the list and the map keep holding
        // the same blocks.
        recency_.pop_front();
        throw;
    }
    bytes_ += recency_.front().bytes();
    // Eviction stops at one remaining block, so the newest block, at the front, is never evicted
    // and the returned pointer stays valid even when it alone exceeds kCacheBytes.
    while (bytes_ > kCacheBytes && recency_.size() > 1) {
        const Block& oldest = recency_.back();
        bytes_ -= oldest.bytes();
        blocks_.erase(oldest.first / records_per_block_);
        recency_.pop_back();
    }
    return &recency_.front();
}

}  // namespace tavrin::native

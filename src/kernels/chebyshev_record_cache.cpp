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
    if (static_cast<std::uint64_t>(end_i) > file_->size() / kWordBytes) {
        throw std::runtime_error("SPK segment ending at address " + std::to_string(end_i) +
                                 " lies beyond the end of kernel " + file_->path());
    }
    unsigned char metadata[4 * kWordBytes];
    file_->read(static_cast<std::uint64_t>(end_i - 4) * kWordBytes, sizeof metadata, metadata);
    layout_ = decode_chebyshev_layout(metadata, little_endian, components, start_i, end_i);
    // The sizing check ties start_i to end_i; an array that would begin
    // before the file does is refused as the payload reader refuses it.
    if (start_i < 1) {
        throw std::runtime_error("failed to seek SPK coefficient payload");
    }
    const std::size_t record_bytes = static_cast<std::size_t>(layout_.record_size) * kWordBytes;
    records_per_block_ = std::max<std::size_t>(1, kBlockFileBytes / record_bytes);
    record_doubles_ =
        static_cast<std::size_t>(layout_.component_count) * static_cast<std::size_t>(layout_.coefficient_count);
}

std::shared_ptr<const ChebyshevRecordCache::Block> ChebyshevRecordCache::read_block(std::size_t block) const {
    auto out = std::make_shared<Block>();
    out->first = block * records_per_block_;
    const std::size_t count =
        std::min(records_per_block_, static_cast<std::size_t>(layout_.record_count) - out->first);
    const std::uint64_t record_words = static_cast<std::uint64_t>(layout_.record_size);
    std::vector<unsigned char> raw(count * record_words * kWordBytes);
    file_->read((static_cast<std::uint64_t>(start_i_ - 1) + out->first * record_words) * kWordBytes, raw.size(),
                raw.data());
    out->coefficients.resize(count * record_doubles_);
    decode_chebyshev_records(raw.data(), count, layout_, little_endian_, CoefficientOrder::ascending,
                             out->coefficients.data());
    out->finite.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double* c = out->coefficients.data() + i * record_doubles_;
        out->finite[i] = std::all_of(c, c + record_doubles_, [](double v) { return std::isfinite(v); });
    }
    return out;
}

ChebyshevRecordCache::Record ChebyshevRecordCache::record_of(std::shared_ptr<const Block> block,
                                                             std::size_t index) const {
    const std::size_t within = index - block->first;
    Record out;
    out.coefficients = block->coefficients.data() + within * record_doubles_;
    out.finite = block->finite[within] != 0;
    out.block = std::move(block);
    return out;
}

ChebyshevRecordCache::Record ChebyshevRecordCache::record(std::size_t index) {
    const std::size_t block = index / records_per_block_;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Consecutive queries mostly fall in the block used last.
        if (!recency_.empty() && recency_.front()->first == block * records_per_block_) {
            return record_of(recency_.front(), index);
        }
        if (const auto hit = blocks_.find(block); hit != blocks_.end()) {
            recency_.splice(recency_.begin(), recency_, hit->second);
            return record_of(*hit->second, index);
        }
    }
    // Read without the lock, so queries that hit the cache are not held up by
    // the file; a thread that read the same block meanwhile wins the insert.
    std::shared_ptr<const Block> loaded = read_block(block);
    std::lock_guard<std::mutex> lock(mutex_);
    if (const auto hit = blocks_.find(block); hit != blocks_.end()) {
        recency_.splice(recency_.begin(), recency_, hit->second);
        return record_of(*hit->second, index);
    }
    recency_.push_front(loaded);
    try {
        blocks_.emplace(block, recency_.begin());
    } catch (...) {
        recency_.pop_front();
        throw;
    }
    bytes_ += loaded->bytes();
    while (bytes_ > kCacheBytes && recency_.size() > 1) {
        const std::shared_ptr<const Block>& oldest = recency_.back();
        bytes_ -= oldest->bytes();
        blocks_.erase(oldest->first / records_per_block_);
        recency_.pop_back();
    }
    return record_of(std::move(loaded), index);
}

}  // namespace tavrin::native

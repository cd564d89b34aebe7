#include "platform/memory.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Block {
    std::uint8_t* data = nullptr;
    std::size_t size = 0;
    unsigned flags = 0;
    int locks = 0;
    std::uint8_t generation = 0;
    bool live = false;
};

// A handle is (generation << 24) | (index + 1): a stale handle to a reused slot is rejected.
constexpr std::uint32_t kIndexBits = 24;
constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;

std::vector<Block>& Table() {
    static std::vector<Block> table;
    return table;
}
std::vector<std::uint32_t>& FreeSlots() {
    static std::vector<std::uint32_t> slots;
    return slots;
}
std::size_t g_liveBlocks = 0;
std::size_t g_liveBytes = 0;
long g_failAfter = -1;

bool InjectedFailure() {
    if (g_failAfter < 0) return false;
    if (g_failAfter == 0) {
        g_failAfter = -1;
        return true;
    }
    --g_failAfter;
    return false;
}

Block* Find(HGLOBAL h) {
    if (h == 0) return nullptr;
    std::uint32_t index = (h & kIndexMask);
    if (index == 0) return nullptr;
    --index;
    auto& table = Table();
    if (index >= table.size()) return nullptr;
    Block& b = table[index];
    if (!b.live || b.generation != static_cast<std::uint8_t>(h >> kIndexBits)) return nullptr;
    return &b;
}

} // namespace

HGLOBAL GlobalAlloc(unsigned flags, std::size_t bytes) {
    if (bytes > kMaxBlockBytes || InjectedFailure()) return 0;
    // calloc keeps large blocks lazily zeroed by the kernel; one byte minimum so a zero-size block
    // still has an address.
    auto* data = static_cast<std::uint8_t*>(std::calloc(bytes ? bytes : 1, 1));
    if (!data) return 0;
    auto& table = Table();
    std::uint32_t index;
    if (!FreeSlots().empty()) {
        index = FreeSlots().back();
        FreeSlots().pop_back();
    } else {
        if (table.size() >= kIndexMask) {
            std::free(data);
            return 0;
        }
        table.emplace_back();
        index = static_cast<std::uint32_t>(table.size() - 1);
    }
    Block& b = table[index];
    b.data = data;
    b.size = bytes;
    b.flags = flags;
    b.locks = 0;
    b.live = true;
    ++g_liveBlocks;
    g_liveBytes += bytes;
    return (static_cast<std::uint32_t>(b.generation) << kIndexBits) | (index + 1);
}

HGLOBAL GlobalReAlloc(HGLOBAL h, std::size_t bytes, unsigned flags) {
    Block* b = Find(h);
    if (!b || bytes > kMaxBlockBytes || InjectedFailure()) return 0;
    if (bytes != b->size) {
        auto* data = static_cast<std::uint8_t*>(std::realloc(b->data, bytes ? bytes : 1));
        if (!data) return 0;
        if (bytes > b->size) std::memset(data + b->size, 0, bytes - b->size);
        g_liveBytes = g_liveBytes - b->size + bytes;
        b->data = data;
        b->size = bytes;
    }
    b->flags = (b->flags & GMEM_SHARE) | (flags & ~GMEM_SHARE);
    return h;
}

HGLOBAL GlobalFree(HGLOBAL h) {
    Block* b = Find(h);
    if (!b) return h;
    std::free(b->data);
    g_liveBytes -= b->size;
    --g_liveBlocks;
    *b = Block{nullptr, 0, 0, 0, static_cast<std::uint8_t>(b->generation + 1), false};
    FreeSlots().push_back((h & kIndexMask) - 1);
    return 0;
}

void* GlobalLock(HGLOBAL h) {
    Block* b = Find(h);
    if (!b) return nullptr;
    ++b->locks;
    return b->data;
}

int GlobalUnlock(HGLOBAL h) {
    Block* b = Find(h);
    if (!b || b->locks == 0) return 0;
    return --b->locks;
}

std::size_t GlobalSize(HGLOBAL h) {
    Block* b = Find(h);
    return b ? b->size : 0;
}

unsigned GlobalFlags(HGLOBAL h) {
    Block* b = Find(h);
    return b ? b->flags : 0;
}

bool GlobalIsBlock(HGLOBAL h) {
    return Find(h) != nullptr;
}

std::size_t GlobalLiveBlocks() {
    return g_liveBlocks;
}
std::size_t GlobalLiveBytes() {
    return g_liveBytes;
}
void GlobalFailAfter(long n) {
    g_failAfter = n;
}

int GlobalLockCount(HGLOBAL h) {
    Block* b = Find(h);
    return b ? b->locks : -1;
}

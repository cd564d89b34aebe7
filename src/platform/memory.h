// Movable, zero-filled memory blocks named by 32-bit handles.
//
// The chart header stores its component blocks as 32-bit handle slots, so blocks are named by small
// integers into a process-wide table rather than by pointers. A block is only reachable through
// GlobalLock, and any call that may reallocate it invalidates earlier pointers.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "chart records are little-endian");

using HGLOBAL = std::uint32_t;

constexpr unsigned GMEM_FIXED = 0x0000;
constexpr unsigned GMEM_MOVEABLE = 0x0002;
constexpr unsigned GMEM_ZEROINIT = 0x0040;
constexpr unsigned GMEM_SHARE = 0x2000;
constexpr unsigned GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// Largest block we hand out. Nothing in the program needs more; a request past it comes from a
// corrupt count and is refused like any failed allocation.
constexpr std::size_t kMaxBlockBytes = std::size_t{1} << 31;

// Every block is zero-filled, whatever the flags: new blocks and the grown part of a reallocated one.
HGLOBAL GlobalAlloc(unsigned flags, std::size_t bytes);
// Resizes a block, keeping its contents; returns the handle (unchanged) or 0 when it fails, in which
// case the block is left as it was.
HGLOBAL GlobalReAlloc(HGLOBAL h, std::size_t bytes, unsigned flags);
// Returns 0 on success, the handle when it is not a live block.
HGLOBAL GlobalFree(HGLOBAL h);
void* GlobalLock(HGLOBAL h);
// Returns the remaining lock count (0 when unlocked or not a block).
int GlobalUnlock(HGLOBAL h);
std::size_t GlobalSize(HGLOBAL h);
unsigned GlobalFlags(HGLOBAL h);
bool GlobalIsBlock(HGLOBAL h);

// Diagnostics for tests: live blocks, and a switch that makes the n-th next allocation or growth fail.
std::size_t GlobalLiveBlocks();
std::size_t GlobalLiveBytes();
void GlobalFailAfter(long n); // n < 0 disables; 0 fails the next allocation
int GlobalLockCount(HGLOBAL h);

// Scoped lock: a pointer and the block size while in scope.
template <typename T = std::uint8_t> class GlobalLockGuard {
public:
    explicit GlobalLockGuard(HGLOBAL h) : h_(h), p_(static_cast<T*>(h ? GlobalLock(h) : nullptr)) {
        size_ = p_ ? GlobalSize(h) : 0;
    }
    ~GlobalLockGuard() {
        if (p_) GlobalUnlock(h_);
    }
    GlobalLockGuard(const GlobalLockGuard&) = delete;
    GlobalLockGuard& operator=(const GlobalLockGuard&) = delete;

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    T& operator[](std::size_t i) const { return p_[i]; }
    explicit operator bool() const { return p_ != nullptr; }
    std::size_t bytes() const { return size_; }
    std::size_t count() const { return size_ / sizeof(T); }

private:
    HGLOBAL h_;
    T* p_;
    std::size_t size_ = 0;
};

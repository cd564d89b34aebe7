#include <cstring>

#include <gtest/gtest.h>

#include "platform/memory.h"

TEST(Memory, BlocksAreZeroFilledAndGrowZeroFilled) {
    std::size_t before = GlobalLiveBlocks();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 100);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(GlobalSize(h), 100u);
    {
        GlobalLockGuard<> p(h);
        for (std::size_t i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0);
        std::memset(p.get(), 0xAB, 100);
    }
    ASSERT_EQ(GlobalReAlloc(h, 1000, GHND), h);
    {
        GlobalLockGuard<> p(h);
        EXPECT_EQ(p[99], 0xAB);
        for (std::size_t i = 100; i < 1000; ++i) ASSERT_EQ(p[i], 0) << i;
    }
    ASSERT_EQ(GlobalReAlloc(h, 10, GHND), h);
    EXPECT_EQ(GlobalSize(h), 10u);
    EXPECT_EQ(GlobalFree(h), 0u);
    EXPECT_EQ(GlobalLiveBlocks(), before);
}

TEST(Memory, StaleAndBogusHandlesAreRejected) {
    HGLOBAL h = GlobalAlloc(GHND, 8);
    GlobalFree(h);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalFree(h), h) << "a second free must fail, not free a reused slot";
    HGLOBAL again = GlobalAlloc(GHND, 8); // likely reuses the slot
    EXPECT_NE(again, h);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalLock(0), nullptr);
    EXPECT_EQ(GlobalLock(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(GlobalReAlloc(0x00FFFFFFu, 10, GHND), 0u);
    GlobalFree(again);
}

TEST(Memory, LockCountsAndZeroSizeBlocks) {
    HGLOBAL h = GlobalAlloc(GHND, 0);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_NE(GlobalLock(h), nullptr);
    EXPECT_NE(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalLockCount(h), 2);
    EXPECT_EQ(GlobalUnlock(h), 1);
    EXPECT_EQ(GlobalUnlock(h), 0);
    EXPECT_EQ(GlobalUnlock(h), 0) << "unlocking an unlocked block stays at 0";
    GlobalFree(h);
}

TEST(Memory, AbsurdSizesAndInjectedFailuresFailCleanly) {
    std::size_t before = GlobalLiveBlocks();
    EXPECT_EQ(GlobalAlloc(GHND, kMaxBlockBytes + 1), 0u);
    GlobalFailAfter(0);
    EXPECT_EQ(GlobalAlloc(GHND, 4), 0u);
    HGLOBAL h = GlobalAlloc(GHND, 4);
    ASSERT_NE(h, 0u) << "the injected failure affects one allocation only";
    GlobalFailAfter(0);
    EXPECT_EQ(GlobalReAlloc(h, 400, GHND), 0u);
    EXPECT_EQ(GlobalSize(h), 4u) << "a failed growth leaves the block as it was";
    GlobalFree(h);
    EXPECT_EQ(GlobalLiveBlocks(), before);
}

TEST(Memory, ShareFlagIsKept) {
    HGLOBAL h = GlobalAlloc(GHND | GMEM_SHARE, 4);
    EXPECT_TRUE(GlobalFlags(h) & GMEM_SHARE);
    GlobalReAlloc(h, 8, GHND);
    EXPECT_TRUE(GlobalFlags(h) & GMEM_SHARE);
    GlobalFree(h);
}

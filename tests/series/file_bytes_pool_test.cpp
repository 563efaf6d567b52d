// The memory a walk keeps whole files in: one block of its budget, cut into buffers that are
// handed out again for files of their size, cut anew once every buffer is back, and given up
// with the last buffer once the pool keeps no more.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "series/file_bytes_pool.h"

namespace pelorin {
namespace {

TEST(FileBytesPool, CutsItsBudgetIntoBuffersAndHandsThemOutAgain) {
    FileBytesPool pool(4096, 4096);
    auto a = pool.take(1000);  // a buffer of 1 KiB
    auto b = pool.take(2000);  // of 2 KiB
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->capacity(), 1024u);
    EXPECT_EQ(b->capacity(), 2048u);
    std::memset(a->data(), 'a', a->capacity());
    std::memset(b->data(), 'b', b->capacity());
    EXPECT_EQ(pool.take(2048), nullptr);  // 1 KiB left
    EXPECT_EQ(pool.take(5000), nullptr);  // larger than the largest file
    auto c = pool.take(1);
    ASSERT_TRUE(c);
    EXPECT_EQ(pool.heldBytes(), 4096u);
    EXPECT_EQ(std::string(a->data(), 4), "aaaa");  // no buffer overlaps another

    // A buffer that comes back serves the next file of its size.
    char* const kept = b->data();
    b.reset();
    auto d = pool.take(2040);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->data(), kept);

    // Once every buffer is back, the block is cut anew for files of another size.
    a.reset();
    c.reset();
    d.reset();
    EXPECT_EQ(pool.heldBytes(), 0u);
    auto whole = pool.take(4096);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->capacity(), 4096u);
}

TEST(FileBytesPool, KeepsNoMoreOnceToldAndItsBuffersStayWhileHeld) {
    auto pool = std::make_unique<FileBytesPool>(8192, 4096);
    std::vector<std::shared_ptr<FileBytes>> held{pool->take(3000), pool->take(3000)};
    ASSERT_TRUE(held[0] && held[1]);
    std::memset(held[0]->data(), 'x', held[0]->capacity());
    pool->stopKeeping();
    EXPECT_EQ(pool->take(100), nullptr);
    held[1].reset();
    // The other is still whole, even with the pool gone (the sanitizer build reads it).
    pool.reset();
    EXPECT_EQ(std::string(held[0]->data(), 3), "xxx");
    EXPECT_EQ(held[0]->data()[held[0]->capacity() - 1], 'x');
    held[0].reset();
}

}  // namespace
}  // namespace pelorin

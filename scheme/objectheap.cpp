#include "scheme/objectheap.h"

#include <atomic>
#include <new>

namespace scheme::objectheap {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kBlocks = false;
#else
constexpr bool kBlocks = true;
#endif
#else
constexpr bool kBlocks = true;
#endif

// A block starts with its count of objects; each object follows a prefix naming its block (null
// for an object from the general heap), so that release knows where it came from.
struct alignas(16) Block {
    std::atomic<int64_t> live{0};
};
constexpr std::size_t kPrefix = 16;
static_assert(sizeof(Block) == 16 && sizeof(Block*) <= kPrefix);
// Below the size from which malloc maps memory apart for a request: blocks come from the heap
// and go back to it as the objects' own memory did.
constexpr std::size_t kBlockSize = 64 * 1024 - 64;
// Anything larger comes from the general heap even while loading.
constexpr std::size_t kMaxInBlock = 2048;
// What a block counts while objects are still being placed in it, more than it can ever hold:
// objects deleted meanwhile never bring the count to zero.
constexpr int64_t kOpen = int64_t{1} << 40;

std::atomic<std::size_t> g_blocks{0};

void takeAway(Block* b, int64_t n) noexcept {
    if (b->live.fetch_sub(n, std::memory_order_acq_rel) == n) {
        b->~Block();
        ::operator delete(b);
        g_blocks.fetch_sub(1, std::memory_order_relaxed);
    }
}

// The block this thread places objects in.
struct Cursor {
    bool active = false;
    Block* block = nullptr;
    char* at = nullptr;
    char* end = nullptr;
    int64_t placed = 0;  // objects placed in the block

    // Counts the objects placed in the block and lets it go.
    void close() noexcept {
        if (!block) return;
        Block* b = block;
        const int64_t n = placed;
        block = nullptr;
        at = end = nullptr;
        placed = 0;
        takeAway(b, kOpen - n);
    }
};
thread_local Cursor t_cursor;

}  // namespace

void* allocate(std::size_t size) {
    Cursor& c = t_cursor;
    if (c.active && size <= kMaxInBlock) {
        const std::size_t need = kPrefix + ((size + 15) & ~std::size_t{15});
        if (static_cast<std::size_t>(c.end - c.at) < need) {
            void* raw = ::operator new(kBlockSize);  // throws before anything changed
            c.close();
            auto* b = new (raw) Block;
            b->live.store(kOpen, std::memory_order_relaxed);
            g_blocks.fetch_add(1, std::memory_order_relaxed);
            c.block = b;
            c.at = static_cast<char*>(raw) + sizeof(Block);
            c.end = static_cast<char*>(raw) + kBlockSize;
        }
        char* p = c.at;
        c.at += need;
        ++c.placed;
        *reinterpret_cast<Block**>(p) = c.block;
        return p + kPrefix;
    }
    auto* p = static_cast<char*>(::operator new(size + kPrefix));
    *reinterpret_cast<Block**>(p) = nullptr;
    return p + kPrefix;
}

void release(void* object) noexcept {
    if (!object) return;
    char* p = static_cast<char*>(object) - kPrefix;
    Block* b = *reinterpret_cast<Block**>(p);
    if (b)
        takeAway(b, 1);
    else
        ::operator delete(p);
}

BlockScope::BlockScope() {
    if (!kBlocks || t_cursor.active) return;
    t_cursor.active = true;
    m_owner = true;
}

BlockScope::~BlockScope() {
    if (!m_owner) return;
    t_cursor.close();
    t_cursor.active = false;
}

bool usesBlocks() {
    return kBlocks;
}

std::size_t blocksInUse() {
    return g_blocks.load(std::memory_order_relaxed);
}

}  // namespace scheme::objectheap

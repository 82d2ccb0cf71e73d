#pragma once
// Where scheme objects live. While a list loads, its objects are placed one after another in
// blocks of memory taken for them (taking memory for an object is moving a pointer, and the
// objects of a list lie in memory in list order, as those who walk the list read them); every
// other object comes from the general heap. A block is given back when the last object in it
// is deleted, on whichever thread.

#include <cstddef>
#include <cstdint>

namespace scheme::objectheap {

/// Memory for an object of `size` bytes: from the loading block of this thread when a
/// BlockScope lives on it, else from the general heap. Throws std::bad_alloc.
void* allocate(std::size_t size);
/// Gives back what allocate gave (null is ignored).
void release(void* p) noexcept;

/// While one lives, objects made on this thread go into blocks (a scope inside another one adds
/// nothing). Builds with AddressSanitizer leave every object on the general heap, where overruns
/// are caught.
class BlockScope {
public:
    BlockScope();
    ~BlockScope();
    BlockScope(const BlockScope&) = delete;
    BlockScope& operator=(const BlockScope&) = delete;

private:
    bool m_owner = false;
};

/// Whether this build places objects in blocks at all.
[[nodiscard]] bool usesBlocks();
/// Blocks taken and not yet given back.
[[nodiscard]] std::size_t blocksInUse();

}  // namespace scheme::objectheap

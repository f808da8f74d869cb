/*
 * Keeps records in raw blocks of BlockSize and constructs each one in place, never moving a block.
 * A reference returned by emplace therefore stays valid until the pool is destroyed. Records are
 * reached by index across blocks and destroyed newest first.
 */
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace ostrel {

// Records that stay where they are made: blocks of a fixed number of them, never moved.
template <typename T> class DocxRecordPool
{
public:
    static constexpr std::size_t BlockSize = 1024;

    DocxRecordPool() = default;
    DocxRecordPool(const DocxRecordPool&) = delete;
    DocxRecordPool& operator=(const DocxRecordPool&) = delete;
    ~DocxRecordPool()
    {
        // Records are destroyed in reverse order of making, before the unique_ptrs free the raw
        // blocks.
        for (std::size_t i = m_size; i > 0; --i)
            (*this)[i - 1].~T();
    }

    template <typename... Args> T& emplace(Args&&... args)
    {
        // A new block is needed only when every slot is used: with one block, record 1024 goes to
        // slot 0 of block 1.
        if (m_size == m_blocks.size() * BlockSize)
            m_blocks.emplace_back(std::allocator<T>().allocate(BlockSize));
        T* made = new (m_blocks.back().get() + m_size % BlockSize) T(std::forward<Args>(args)...);
        ++m_size;
        return *made;
    }
    // Index i lives in block i / 1024 at slot i % 1024, so index 2050 is slot 2 of block 2.
    T& operator[](std::size_t i) { return m_blocks[i / BlockSize].get()[i % BlockSize]; }
    const T& operator[](std::size_t i) const { return m_blocks[i / BlockSize].get()[i % BlockSize]; }
    std::size_t size() const { return m_size; }

private:
    struct Release
    {
        // Release only frees the memory; the records themselves are destroyed by the pool's
        // destructor.
        void operator()(T* block) const { std::allocator<T>().deallocate(block, BlockSize); }
    };
    std::vector<std::unique_ptr<T, Release>> m_blocks;
    std::size_t m_size = 0;
};

} // namespace ostrel

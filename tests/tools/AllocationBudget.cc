// A heap of limited size for the program under test, to see how it handles running out of memory:
// loaded with LD_PRELOAD, it fails every allocation (malloc and the rest return null, so operator
// new throws std::bad_alloc and Qt's containers do the same) that would take the bytes in use
// beyond OSTREL_ALLOCATION_BUDGET_MB megabytes. Unlike a limit on the address space, the budget
// does not depend on how much the libraries map or reserve, so a test fails allocations at the
// same place on every machine. Without the variable nothing is limited.
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <malloc.h>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

std::atomic<size_t> inUse{0};
std::atomic<long long> budget{-1}; // bytes; -1 until read, 0 for none

size_t budgetBytes()
{
    long long b = budget.load(std::memory_order_relaxed);
    if (b < 0) {
        const char* text = std::getenv("OSTREL_ALLOCATION_BUDGET_MB");
        b = text ? std::atoll(text) * 1024 * 1024 : 0;
        budget.store(b, std::memory_order_relaxed);
    }
    return size_t(b);
}

// Whether `size` more bytes fit the budget; they are counted when they do.
bool take(size_t size)
{
    const size_t limit = budgetBytes();
    if (limit == 0)
        return true;
    size_t used = inUse.load(std::memory_order_relaxed);
    do {
        if (size > limit || used > limit - size) {
            errno = ENOMEM;
            return false;
        }
    } while (!inUse.compare_exchange_weak(used, used + size, std::memory_order_relaxed));
    return true;
}

void give(void* p)
{
    if (p && budgetBytes() != 0)
        inUse.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
}

// Counts what the allocation really holds, which may be more than was asked for.
void* counted(void* p, size_t asked)
{
    if (p && budgetBytes() != 0) {
        const size_t held = malloc_usable_size(p);
        if (held > asked)
            inUse.fetch_add(held - asked, std::memory_order_relaxed);
    }
    if (!p && budgetBytes() != 0)
        inUse.fetch_sub(asked, std::memory_order_relaxed);
    return p;
}

} // namespace

extern "C" {

void* malloc(size_t size)
{
    return take(size) ? counted(__libc_malloc(size), size) : nullptr;
}

void* calloc(size_t count, size_t size)
{
    if (size != 0 && count > size_t(-1) / size) {
        errno = ENOMEM;
        return nullptr;
    }
    return take(count * size) ? counted(__libc_calloc(count, size), count * size) : nullptr;
}

void* realloc(void* p, size_t size)
{
    if (!p)
        return malloc(size);
    if (size == 0) {
        free(p);
        return nullptr;
    }
    const size_t old = malloc_usable_size(p);
    if (size > old && !take(size - old))
        return nullptr;
    void* moved = __libc_realloc(p, size);
    if (budgetBytes() != 0) {
        if (!moved) {
            if (size > old)
                inUse.fetch_sub(size - old, std::memory_order_relaxed);
        } else {
            // Now the block holds usable_size(moved) instead of `old` (plus what take() added).
            const size_t counted = size > old ? size : old;
            const size_t held = malloc_usable_size(moved);
            if (held > counted)
                inUse.fetch_add(held - counted, std::memory_order_relaxed);
            else
                inUse.fetch_sub(counted - held, std::memory_order_relaxed);
        }
    }
    return moved;
}

void free(void* p)
{
    give(p);
    __libc_free(p);
}

void* memalign(size_t alignment, size_t size)
{
    return take(size) ? counted(__libc_memalign(alignment, size), size) : nullptr;
}

void* aligned_alloc(size_t alignment, size_t size)
{
    return memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size)
{
    void* p = memalign(alignment, size);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}

void* valloc(size_t size)
{
    return memalign(4096, size);
}

void* pvalloc(size_t size)
{
    return memalign(4096, (size + 4095) & ~size_t(4095));
}

} // extern "C"

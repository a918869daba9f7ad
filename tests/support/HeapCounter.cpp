/*
 * Replaces the C allocation functions and the global operators new and delete with versions that
 * forward to glibc and keep a tally. Each replacement passes its block through noteBlock or
 * noteRelease, which do nothing unless start() has switched counting on for that thread. The tally
 * and byte levels are thread-local, so no locking is needed, and they stay readable after stop()
 * until the next start(). Where the replacements are compiled out, the same interface remains and
 * its counts stay zero.
 */
#include "support/HeapCounter.h"

#include <cstddef>
#include <cstdlib>
#include <malloc.h>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    #define THUDWELL_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
    #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
        #define THUDWELL_SANITIZER_ALLOCATOR 1
    #endif
#endif

#if ! defined(THUDWELL_SANITIZER_ALLOCATOR) && defined(__GLIBC__)
    // The replacements lean on glibc's own __libc_ entry points and malloc_usable_size, hence the
    // check for glibc as well as for sanitizers.
    #define THUDWELL_COUNT_ALLOCATIONS 1
#else
    #define THUDWELL_COUNT_ALLOCATIONS 0
#endif

namespace
{
// Per thread: only the thread that switched counting on is counted, so a framework thread that
// allocates meanwhile cannot make a test fail. Plain types with constant initialisation, so
// reaching them from inside malloc needs no allocation.
thread_local bool countingOn = false;
thread_local HeapCounter::Counts counted;
// Signed because it may fall below zero: freeing a block made before start() takes off bytes that
// were never added.
thread_local juce::int64 heldBytes = 0;
thread_local juce::int64 mostHeldBytes = 0;

#if THUDWELL_COUNT_ALLOCATIONS
// The block's real size, as glibc gives it out, so that a block's release takes off exactly
// what its allocation added.
void* noteBlock (void* block, long& kind)
{
    if (! countingOn)
        return block;

    // Counted before the null check, so a failed allocation is still a call, though it adds no
    // bytes.
    ++kind;

    if (block != nullptr)
    {
        heldBytes += (juce::int64) malloc_usable_size (block);
        mostHeldBytes = juce::jmax (mostHeldBytes, heldBytes);
    }

    return block;
}

// Has to run before the block is given back, because its size can only be read while it is still
// allocated. Releasing null is not counted.
void noteRelease (void* block, long& kind)
{
    if (! countingOn || block == nullptr)
        return;

    ++kind;
    heldBytes -= (juce::int64) malloc_usable_size (block);
}
#endif
} // namespace

namespace HeapCounter
{
bool isActive() { return THUDWELL_COUNT_ALLOCATIONS; }

// Resets the calling thread's tally, so a start() inside a counted stretch discards what was
// counted so far. Counting goes on last, once everything is zero.
void start()
{
    counted = {};
    heldBytes = 0;
    mostHeldBytes = 0;
    countingOn = true;
}

Counts stop()
{
    countingOn = false;
    return counted;
}

Counts counts() { return counted; }

juce::int64 peakBytes() { return mostHeldBytes; }
}

#if THUDWELL_COUNT_ALLOCATIONS

// C linkage gives these the plain names that the rest of the process links against. They must call
// the __libc_ functions, as calling malloc by name in here would recurse without end.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);

    void* malloc (size_t size) noexcept
    {
        return noteBlock (__libc_malloc (size), counted.mallocs);
    }

    void* calloc (size_t count, size_t size) noexcept
    {
        return noteBlock (__libc_calloc (count, size), counted.mallocs);
    }

    void* realloc (void* pointer, size_t size) noexcept
    {
        if (! countingOn)
            return __libc_realloc (pointer, size);

        // Read up front, since the old block may be gone after the call. Growing a block from 104
        // to 296 usable bytes takes off 104 and adds 296, a rise of 192, and counts as one call.
        const auto before = pointer != nullptr ? (juce::int64) malloc_usable_size (pointer) : 0;
        auto* block = __libc_realloc (pointer, size);

        // A failed realloc keeps the old block; a realloc to 0 may free it and return null.
        if (block != nullptr || size == 0)
            heldBytes -= before;

        return noteBlock (block, counted.mallocs);
    }

    void* aligned_alloc (size_t alignment, size_t size) noexcept
    {
        return noteBlock (__libc_memalign (alignment, size), counted.mallocs);
    }

    int posix_memalign (void** result, size_t alignment, size_t size) noexcept
    {
        // A power of two shares no bits with the number below it: 16 & 15 is 0, but 24 & 23 is 16,
        // so 24 is refused although it is a multiple of 8.
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        {
            if (countingOn)
                ++counted.mallocs;
            return 22; // EINVAL
        }

        *result = noteBlock (__libc_memalign (alignment, size), counted.mallocs);
        // The error is returned as a value; a null block for a size of 0 still counts as success.
        return *result != nullptr || size == 0 ? 0 : 12; // ENOMEM
    }

    void free (void* pointer) noexcept
    {
        noteRelease (pointer, counted.frees);
        __libc_free (pointer);
    }
}

namespace
{
// Takes its memory straight from glibc, so one new adds to news and not to mallocs too. An
// alignment of 0 means none was asked for and leads to the plain malloc branch.
void* countedNew (size_t size, size_t alignment)
{
    // Operator new must return a usable, non-null pointer even for zero bytes.
    if (size == 0)
        size = 1;

    for (;;)
    {
        auto* p = alignment > alignof (std::max_align_t) ? __libc_memalign (alignment, size) : __libc_malloc (size);
        if (p != nullptr)
            return noteBlock (p, counted.news);

        // The installed handler may free some memory, so the allocation is tried again after it
        // returns; without a handler the failure is counted and thrown.
        if (auto handler = std::get_new_handler())
            handler();
        else
        {
            if (countingOn)
                ++counted.news;
            throw std::bad_alloc();
        }
    }
}

// Goes through the throwing version so that the new handler still gets its chance, then turns the
// exception into null.
void* countedNewNoThrow (size_t size, size_t alignment) noexcept
{
    try
    {
        return countedNew (size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}

void countedDelete (void* pointer) noexcept
{
    noteRelease (pointer, counted.deletes);
    __libc_free (pointer);
}
} // namespace

void* operator new (size_t size) { return countedNew (size, 0); }
void* operator new[] (size_t size) { return countedNew (size, 0); }
void* operator new (size_t size, const std::nothrow_t&) noexcept { return countedNewNoThrow (size, 0); }
void* operator new[] (size_t size, const std::nothrow_t&) noexcept { return countedNewNoThrow (size, 0); }
void* operator new (size_t size, std::align_val_t alignment) { return countedNew (size, (size_t) alignment); }
void* operator new[] (size_t size, std::align_val_t alignment) { return countedNew (size, (size_t) alignment); }
void* operator new (size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return countedNewNoThrow (size, (size_t) alignment); }
void* operator new[] (size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return countedNewNoThrow (size, (size_t) alignment); }

// Size and alignment are ignored in all the forms below, because glibc's free takes blocks from
// malloc and memalign alike.
void operator delete (void* pointer) noexcept { countedDelete (pointer); }
void operator delete[] (void* pointer) noexcept { countedDelete (pointer); }
void operator delete (void* pointer, size_t) noexcept { countedDelete (pointer); }
void operator delete[] (void* pointer, size_t) noexcept { countedDelete (pointer); }
void operator delete (void* pointer, const std::nothrow_t&) noexcept { countedDelete (pointer); }
void operator delete[] (void* pointer, const std::nothrow_t&) noexcept { countedDelete (pointer); }
void operator delete (void* pointer, std::align_val_t) noexcept { countedDelete (pointer); }
void operator delete[] (void* pointer, std::align_val_t) noexcept { countedDelete (pointer); }
void operator delete (void* pointer, size_t, std::align_val_t) noexcept { countedDelete (pointer); }
void operator delete[] (void* pointer, size_t, std::align_val_t) noexcept { countedDelete (pointer); }
void operator delete (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { countedDelete (pointer); }
void operator delete[] (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { countedDelete (pointer); }

#endif // THUDWELL_COUNT_ALLOCATIONS

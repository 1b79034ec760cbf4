/*
 * Stands in front of the system allocator and of mmap under their own names, passes requests on to
 * the __libc_ functions or the kernel, and sets one process-wide flag when memory is refused.
 * memoryWasRefused reads that flag; nothing here clears it, so it tells that a refusal happened at
 * some time, not that the latest request failed. The wrappers exist only with glibc and without a
 * sanitizer.
 */
#include "PluginJobs/MemoryRefusals.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
std::atomic<bool> refused {false};
// An atomic built on a lock could hang a signal handler that interrupts the lock's holder.
static_assert (std::atomic<bool>::is_always_lock_free);

// `asked` is false for a request of 0 bytes, where a null block is a valid answer and no shortage.
void* noted (void* block, bool asked) noexcept
{
    if (block == nullptr && asked)
        refused.store (true, std::memory_order_relaxed);
    return block;
}
} // namespace

namespace sarnik
{
bool memoryWasRefused() noexcept
{
    return refused.load (std::memory_order_relaxed);
}
} // namespace sarnik

// A sanitizer brings its own allocator in place of these (the build says so where this file
// itself is not instrumented).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SARNIK_SYSTEM_ALLOCATOR_ONLY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define SARNIK_SYSTEM_ALLOCATOR_ONLY 1
#endif
#endif

#if ! defined(SARNIK_SYSTEM_ALLOCATOR_ONLY) && defined(__GLIBC__)
extern "C"
{
// The system allocator under the names it keeps for programs that stand in front of it.
void* __libc_malloc (std::size_t size);
void* __libc_calloc (std::size_t count, std::size_t size);
void* __libc_realloc (void* block, std::size_t size);
void* __libc_memalign (std::size_t alignment, std::size_t size);
void* __libc_valloc (std::size_t size);
void* __libc_pvalloc (std::size_t size);

void* malloc (std::size_t size) noexcept
{
    return noted (__libc_malloc (size), size != 0);
}

void* calloc (std::size_t count, std::size_t size) noexcept
{
    return noted (__libc_calloc (count, size), count != 0 && size != 0);
}

void* realloc (void* block, std::size_t size) noexcept
{
    // A size of 0 frees the block and asks for nothing.
    return noted (__libc_realloc (block, size), size != 0);
}

void* reallocarray (void* block, std::size_t count, std::size_t size) noexcept
{
    // Checked by division, as the product itself may wrap: with 64-bit sizes, 2^60 items of 16
    // bytes would come to 0, and realloc would free the block. On this refusal the old block stays
    // valid.
    if (size != 0 && count > SIZE_MAX / size)
    {
        errno = ENOMEM;
        return noted (nullptr, true);
    }
    return realloc (block, count * size);
}

void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    return noted (__libc_memalign (alignment, size), true);
}

void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    // A wrong alignment is the caller's error, not a shortage, so the flag stays as it is: 24 & 23
    // is 16, so 24 is turned away.
    if (alignment == 0 || (alignment & (alignment - 1)) != 0)
    {
        errno = EINVAL;
        return nullptr;
    }
    return noted (__libc_memalign (alignment, size), true);
}

int posix_memalign (void** block, std::size_t alignment, std::size_t size) noexcept
{
    const auto words = alignment / sizeof (void*);
    if (alignment % sizeof (void*) != 0 || words == 0 || (words & (words - 1)) != 0)
        return EINVAL;
    void* made = noted (__libc_memalign (alignment, size), true);
    // The error is the return value here, and the caller's pointer is left untouched.
    if (made == nullptr)
        return ENOMEM;
    *block = made;
    return 0;
}

void* valloc (std::size_t size) noexcept
{
    return noted (__libc_valloc (size), true);
}

void* pvalloc (std::size_t size) noexcept
{
    return noted (__libc_pvalloc (size), true);
}

void* mmap (void* address, std::size_t length, int protection, int flags, int file, off_t offset) noexcept
{
    // The kernel is called directly, since mmap by name would come back into this function.
    const auto made = (void*) ::syscall (SYS_mmap, address, length, protection, flags, file, offset);
    // Only anonymous mappings that fail for want of memory count; a file mapping or a bad argument
    // does not.
    if (made == MAP_FAILED && errno == ENOMEM && (flags & MAP_ANONYMOUS) != 0)
        refused.store (true, std::memory_order_relaxed);
    return made;
}

void* mmap64 (void* address, std::size_t length, int protection, int flags, int file, off64_t offset) noexcept
{
    return mmap (address, length, protection, flags, file, (off_t) offset);
}
}
#endif

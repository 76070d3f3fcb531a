// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/host/RealtimeWatch.h"

#include <atomic>
#include <ctime>

#if SORVADINE_REALTIME_WATCH

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <new>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <sys/epoll.h>
#include <sys/mman.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

// glibc's own entry points to its allocator: the watch's malloc forwards to
// them without looking anything up, so that the lookup of the other real
// functions, which may allocate, cannot recurse.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void __libc_free (void*);
    void* __libc_memalign (size_t, size_t);
    void* __libc_valloc (size_t);
    void* __libc_pvalloc (size_t);
}

namespace
{
    using Kind = RealtimeWatch::Kind;

    struct Slot
    {
        Kind kind;
        const char* function;
        const void* caller;
        const void* object;
        std::int64_t block;
        bool contended;
    };

    struct ForeignSlot
    {
        std::int64_t nanoseconds;
        const void* caller;
    };

    constexpr std::int64_t capacity = 4096;

    // Static storage, zero before any code runs: the functions below are
    // called from the first moments of the program on.
    Slot slots[capacity];
    std::atomic<std::int64_t> numSlots { 0 };
    ForeignSlot foreignSlots[capacity];
    std::atomic<std::int64_t> numForeignSlots { 0 };
    std::atomic<bool> recording { false };
    std::atomic<std::int64_t> currentBlock { 0 };
    std::atomic<const void*> callbackLock { nullptr };
    std::atomic<std::int64_t> callbackLockContended { 0 };
    std::atomic<std::int64_t> callbackLockLocks { 0 };
    std::atomic<std::int64_t> callbackLockUnlocks { 0 };

    // Static thread-local storage of the executable: reading it takes no call.
    thread_local int insideCallback = 0;

    // Where this program's own code lies. A call made from there is the
    // host's: its framework's hosting code, which runs inside the span too,
    // and the host's side of the plug-in interfaces (the VST3 event lists
    // that the plug-in reads, for one). It is counted, not recorded. The
    // return address names the code that made the call, except where that
    // code ended with a jump to the function: a plug-in's entry point that
    // did so would pass as the host. The wrappers' process and run do not.
    std::uintptr_t hostCodeStart = 0, hostCodeEnd = 0;
    std::atomic<std::int64_t> numHostCalls { 0 };

    inline bool isHostCode (const void* address) noexcept
    {
        const auto at = reinterpret_cast<std::uintptr_t> (address);
        return at >= hostCodeStart && at < hostCodeEnd;
    }

    int findHostCode (dl_phdr_info* info, size_t, void*) noexcept
    {
        // The first object listed is the program itself.
        for (int i = 0; i < info->dlpi_phnum; ++i)
        {
            const auto& header = info->dlpi_phdr[i];

            if (header.p_type == PT_LOAD && (header.p_flags & PF_X) != 0)
            {
                const auto start = info->dlpi_addr + header.p_vaddr;
                hostCodeStart = hostCodeStart == 0 ? start : std::min (hostCodeStart, start);
                hostCodeEnd = std::max (hostCodeEnd, start + header.p_memsz);
            }
        }

        return 1;
    }

    inline bool inCallback() noexcept
    {
        return recording.load (std::memory_order_relaxed) && insideCallback > 0;
    }

    void record (Kind kind, const char* function, const void* caller, const void* object = nullptr,
                 bool contended = false) noexcept
    {
        if (isHostCode (caller))
        {
            numHostCalls.fetch_add (1, std::memory_order_relaxed);
            return;
        }

        const auto index = numSlots.fetch_add (1, std::memory_order_relaxed);

        if (index < capacity)
            slots[index] = { kind, function, caller, object, currentBlock.load (std::memory_order_relaxed), contended };
    }

    std::int64_t monotonicNanoseconds() noexcept
    {
        timespec now {};
        clock_gettime (CLOCK_MONOTONIC, &now); // the vDSO's: no system call
        return (std::int64_t) now.tv_sec * 1000000000 + now.tv_nsec;
    }

    /** The next definition of a function after this program's, found once. */
    template <typename Function>
    Function real (std::atomic<void*>& slot, const char* name) noexcept
    {
        auto* address = slot.load (std::memory_order_acquire);

        if (address == nullptr)
        {
            address = dlsym (RTLD_NEXT, name);

            if (address == nullptr)
                abort();

            slot.store (address, std::memory_order_release);
        }

        return reinterpret_cast<Function> (address);
    }

#define SORVADINE_REAL(name) real<decltype (&::name)> (name##Slot, #name)
#define SORVADINE_CALLER __builtin_return_address (0)

    std::atomic<void*> pthread_mutex_lockSlot, pthread_mutex_trylockSlot, pthread_mutex_timedlockSlot,
        pthread_mutex_unlockSlot, pthread_rwlock_rdlockSlot, pthread_rwlock_wrlockSlot,
        pthread_rwlock_tryrdlockSlot, pthread_rwlock_trywrlockSlot, pthread_rwlock_unlockSlot,
        pthread_spin_lockSlot, pthread_cond_waitSlot, pthread_cond_timedwaitSlot, pthread_cond_signalSlot,
        pthread_cond_broadcastSlot, pthread_joinSlot, sem_waitSlot, sem_timedwaitSlot, sem_postSlot,
        readSlot, writeSlot, preadSlot, pwriteSlot, openSlot, open64Slot, openatSlot, closeSlot, pollSlot,
        ppollSlot, selectSlot, epoll_waitSlot, recvSlot, sendSlot, recvfromSlot, sendtoSlot, fopenSlot,
        fcloseSlot, freadSlot, fwriteSlot, fflushSlot, fputsSlot, putsSlot, vfprintfSlot, nanosleepSlot,
        clock_nanosleepSlot, usleepSlot, sleepSlot, sched_yieldSlot, syscallSlot, mmapSlot, munmapSlot,
        mremapSlot;
}

bool RealtimeWatch::isAvailable() noexcept
{
    return true;
}

void RealtimeWatch::start() noexcept
{
    recording = false;

    if (hostCodeEnd == 0)
        dl_iterate_phdr (findHostCode, nullptr);

    numSlots = 0;
    numHostCalls = 0;
    numForeignSlots = 0;
    callbackLock = nullptr;
    callbackLockContended = 0;
    callbackLockLocks = 0;
    callbackLockUnlocks = 0;
    recording = true;
}

RealtimeWatch::Report RealtimeWatch::stop()
{
    recording = false;

    // The file and the offset in it, which addr2line turns into a function.
    const auto describe = [] (const void* address)
    {
        Dl_info info {};

        if (address != nullptr && dladdr (address, &info) != 0 && info.dli_fname != nullptr)
        {
            char offset[32];
            std::snprintf (offset, sizeof (offset), "+0x%lx",
                           (unsigned long) ((const char*) address - (const char*) info.dli_fbase));
            return std::string (info.dli_fname) + offset;
        }

        return std::string ("(unknown)");
    };

    Report report;
    report.numCalls = numSlots;
    report.numHostCalls = numHostCalls;
    report.callbackLock = callbackLock;
    report.callbackLockLocks = callbackLockLocks;
    report.callbackLockUnlocks = callbackLockUnlocks;
    report.callbackLockContended = callbackLockContended;
    report.numForeignLocks = numForeignSlots;

    for (std::int64_t i = 0; i < std::min (report.numCalls, capacity); ++i)
    {
        const auto& slot = slots[i];
        report.calls.push_back ({ slot.kind, slot.function, slot.caller, slot.object, describe (slot.caller), slot.block,
                                  slot.contended });
    }

    for (std::int64_t i = 0; i < std::min (report.numForeignLocks, capacity); ++i)
        report.foreignLocks.push_back ({ foreignSlots[i].nanoseconds, describe (foreignSlots[i].caller) });

    return report;
}

void RealtimeWatch::setBlock (std::int64_t block) noexcept
{
    currentBlock.store (block, std::memory_order_relaxed);
}

std::int64_t RealtimeWatch::now() noexcept
{
    return monotonicNanoseconds();
}

RealtimeWatch::InsideCallback::InsideCallback() noexcept
{
    ++insideCallback;
}

RealtimeWatch::InsideCallback::~InsideCallback()
{
    --insideCallback;
}

//==============================================================================
// The replacements. Each records, when its thread is inside the callback,
// and forwards. They are exported from the executable (see CMakeLists.txt)
// so that the plug-ins' libraries bind to them.

#define SORVADINE_EXPORT extern "C" __attribute__ ((visibility ("default")))

// The allocation operators have the same bodies in pairs; folded into one
// that calls the other, the caller recorded would be the watch itself.
#if defined(__clang__)
#define SORVADINE_UNFOLDED __attribute__ ((noinline))
#else
#define SORVADINE_UNFOLDED __attribute__ ((noipa))
#endif

SORVADINE_EXPORT void* malloc (size_t size)
{
    if (inCallback())
        record (Kind::allocate, "malloc", SORVADINE_CALLER);

    return __libc_malloc (size);
}

SORVADINE_EXPORT void* calloc (size_t count, size_t size)
{
    if (inCallback())
        record (Kind::allocate, "calloc", SORVADINE_CALLER);

    return __libc_calloc (count, size);
}

SORVADINE_EXPORT void* realloc (void* pointer, size_t size)
{
    if (inCallback())
        record (Kind::allocate, "realloc", SORVADINE_CALLER);

    return __libc_realloc (pointer, size);
}

SORVADINE_EXPORT void free (void* pointer)
{
    if (pointer != nullptr && inCallback())
        record (Kind::release, "free", SORVADINE_CALLER);

    __libc_free (pointer);
}

SORVADINE_EXPORT void* memalign (size_t alignment, size_t size)
{
    if (inCallback())
        record (Kind::allocate, "memalign", SORVADINE_CALLER);

    return __libc_memalign (alignment, size);
}

SORVADINE_EXPORT void* aligned_alloc (size_t alignment, size_t size)
{
    if (inCallback())
        record (Kind::allocate, "aligned_alloc", SORVADINE_CALLER);

    return __libc_memalign (alignment, size);
}

SORVADINE_EXPORT int posix_memalign (void** result, size_t alignment, size_t size)
{
    if (inCallback())
        record (Kind::allocate, "posix_memalign", SORVADINE_CALLER);

    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    auto* pointer = __libc_memalign (alignment, size);

    if (pointer == nullptr)
        return ENOMEM;

    *result = pointer;
    return 0;
}

SORVADINE_EXPORT void* valloc (size_t size)
{
    if (inCallback())
        record (Kind::allocate, "valloc", SORVADINE_CALLER);

    return __libc_valloc (size);
}

SORVADINE_EXPORT void* pvalloc (size_t size)
{
    if (inCallback())
        record (Kind::allocate, "pvalloc", SORVADINE_CALLER);

    return __libc_pvalloc (size);
}

//==============================================================================
namespace
{
    void* allocateOrThrow (size_t size, const void* caller)
    {
        if (inCallback())
            record (Kind::allocate, "operator new", caller);

        if (auto* pointer = __libc_malloc (size == 0 ? 1 : size))
            return pointer;

        throw std::bad_alloc();
    }

    void* allocateAlignedOrThrow (size_t size, std::align_val_t alignment, const void* caller)
    {
        if (inCallback())
            record (Kind::allocate, "operator new", caller);

        if (auto* pointer = __libc_memalign ((size_t) alignment, size == 0 ? 1 : size))
            return pointer;

        throw std::bad_alloc();
    }

    void release (void* pointer, const void* caller) noexcept
    {
        if (pointer != nullptr && inCallback())
            record (Kind::release, "operator delete", caller);

        __libc_free (pointer);
    }
}

SORVADINE_UNFOLDED void* operator new (size_t size) { return allocateOrThrow (size, SORVADINE_CALLER); }
SORVADINE_UNFOLDED void* operator new[] (size_t size) { return allocateOrThrow (size, SORVADINE_CALLER); }
SORVADINE_UNFOLDED void* operator new (size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment, SORVADINE_CALLER); }
SORVADINE_UNFOLDED void* operator new[] (size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment, SORVADINE_CALLER); }

SORVADINE_UNFOLDED void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    if (inCallback())
        record (Kind::allocate, "operator new", SORVADINE_CALLER);

    return __libc_malloc (size == 0 ? 1 : size);
}

SORVADINE_UNFOLDED void* operator new[] (size_t size, const std::nothrow_t&) noexcept
{
    if (inCallback())
        record (Kind::allocate, "operator new", SORVADINE_CALLER);

    return __libc_malloc (size == 0 ? 1 : size);
}

SORVADINE_UNFOLDED void* operator new (size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    if (inCallback())
        record (Kind::allocate, "operator new", SORVADINE_CALLER);

    return __libc_memalign ((size_t) alignment, size == 0 ? 1 : size);
}

SORVADINE_UNFOLDED void* operator new[] (size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    if (inCallback())
        record (Kind::allocate, "operator new", SORVADINE_CALLER);

    return __libc_memalign ((size_t) alignment, size == 0 ? 1 : size);
}

SORVADINE_UNFOLDED void operator delete (void* pointer) noexcept { release (pointer, SORVADINE_CALLER); }
SORVADINE_UNFOLDED void operator delete[] (void* pointer) noexcept { release (pointer, SORVADINE_CALLER); }
SORVADINE_UNFOLDED void operator delete (void* pointer, size_t) noexcept { release (pointer, SORVADINE_CALLER); }
SORVADINE_UNFOLDED void operator delete[] (void* pointer, size_t) noexcept { release (pointer, SORVADINE_CALLER); }
SORVADINE_UNFOLDED void operator delete (void* pointer, std::align_val_t) noexcept { release (pointer, SORVADINE_CALLER); }
SORVADINE_UNFOLDED void operator delete[] (void* pointer, std::align_val_t) noexcept { release (pointer, SORVADINE_CALLER); }
SORVADINE_UNFOLDED void operator delete (void* pointer, size_t, std::align_val_t) noexcept { release (pointer, SORVADINE_CALLER); }
SORVADINE_UNFOLDED void operator delete[] (void* pointer, size_t, std::align_val_t) noexcept { release (pointer, SORVADINE_CALLER); }
SORVADINE_UNFOLDED void operator delete (void* pointer, const std::nothrow_t&) noexcept { release (pointer, SORVADINE_CALLER); }
SORVADINE_UNFOLDED void operator delete[] (void* pointer, const std::nothrow_t&) noexcept { release (pointer, SORVADINE_CALLER); }
SORVADINE_UNFOLDED void operator delete (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { release (pointer, SORVADINE_CALLER); }
SORVADINE_UNFOLDED void operator delete[] (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { release (pointer, SORVADINE_CALLER); }

//==============================================================================
SORVADINE_EXPORT int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    const auto lock = SORVADINE_REAL (pthread_mutex_lock);

    if (recording.load (std::memory_order_relaxed))
    {
        if (insideCallback > 0 && isHostCode (SORVADINE_CALLER))
        {
            numHostCalls.fetch_add (1, std::memory_order_relaxed);
        }
        else if (insideCallback > 0)
        {
            // The first mutex the plug-in's code takes in a watched callback
            // is taken as the callback lock; it is counted rather than recorded, and the
            // test checks that it is taken once in every block. Every mutex
            // is tried first, to tell whether another thread held it.
            const void* none = nullptr;
            callbackLock.compare_exchange_strong (none, mutex);

            const auto attempt = SORVADINE_REAL (pthread_mutex_trylock) (mutex);
            const auto contended = attempt == EBUSY;

            if (mutex != callbackLock.load (std::memory_order_relaxed))
            {
                record (Kind::mutexLock, "pthread_mutex_lock", SORVADINE_CALLER, mutex, contended);
            }
            else
            {
                callbackLockLocks.fetch_add (1, std::memory_order_relaxed);

                if (contended)
                    callbackLockContended.fetch_add (1, std::memory_order_relaxed);
            }

            if (! contended)
                return attempt;
        }
        else if (mutex == callbackLock.load (std::memory_order_relaxed))
        {
            const auto index = numForeignSlots.fetch_add (1, std::memory_order_relaxed);

            if (index < capacity)
                foreignSlots[index] = { monotonicNanoseconds(), SORVADINE_CALLER };
        }
    }

    return lock (mutex);
}

SORVADINE_EXPORT int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    if (inCallback())
        record (Kind::mutexLock, "pthread_mutex_trylock", SORVADINE_CALLER, mutex);

    return SORVADINE_REAL (pthread_mutex_trylock) (mutex);
}

SORVADINE_EXPORT int pthread_mutex_timedlock (pthread_mutex_t* mutex, const timespec* deadline)
{
    if (inCallback())
        record (Kind::mutexLock, "pthread_mutex_timedlock", SORVADINE_CALLER, mutex);

    return SORVADINE_REAL (pthread_mutex_timedlock) (mutex, deadline);
}

SORVADINE_EXPORT int pthread_mutex_unlock (pthread_mutex_t* mutex)
{
    if (inCallback())
    {
        if (mutex == callbackLock.load (std::memory_order_relaxed))
            callbackLockUnlocks.fetch_add (1, std::memory_order_relaxed);
        else
            record (Kind::mutexUnlock, "pthread_mutex_unlock", SORVADINE_CALLER, mutex);
    }

    return SORVADINE_REAL (pthread_mutex_unlock) (mutex);
}

#define SORVADINE_WATCHED(kind, result, name, parameters, arguments) \
    SORVADINE_EXPORT result name parameters                          \
    {                                                                \
        if (inCallback())                                            \
            record (kind, #name, SORVADINE_CALLER);                  \
                                                                     \
        return SORVADINE_REAL (name) arguments;                      \
    }

SORVADINE_WATCHED (Kind::otherLock, int, pthread_rwlock_rdlock, (pthread_rwlock_t * lock), (lock))
SORVADINE_WATCHED (Kind::otherLock, int, pthread_rwlock_wrlock, (pthread_rwlock_t * lock), (lock))
SORVADINE_WATCHED (Kind::otherLock, int, pthread_rwlock_tryrdlock, (pthread_rwlock_t * lock), (lock))
SORVADINE_WATCHED (Kind::otherLock, int, pthread_rwlock_trywrlock, (pthread_rwlock_t * lock), (lock))
SORVADINE_WATCHED (Kind::otherLock, int, pthread_rwlock_unlock, (pthread_rwlock_t * lock), (lock))
SORVADINE_WATCHED (Kind::otherLock, int, pthread_spin_lock, (pthread_spinlock_t * lock), (lock))
SORVADINE_WATCHED (Kind::wait, int, pthread_cond_wait, (pthread_cond_t * condition, pthread_mutex_t* mutex), (condition, mutex))
SORVADINE_WATCHED (Kind::wait, int, pthread_cond_timedwait, (pthread_cond_t * condition, pthread_mutex_t* mutex, const timespec* deadline), (condition, mutex, deadline))
SORVADINE_WATCHED (Kind::wait, int, pthread_cond_signal, (pthread_cond_t * condition), (condition))
SORVADINE_WATCHED (Kind::wait, int, pthread_cond_broadcast, (pthread_cond_t * condition), (condition))
SORVADINE_WATCHED (Kind::wait, int, pthread_join, (pthread_t thread, void** result), (thread, result))
SORVADINE_WATCHED (Kind::wait, int, sem_wait, (sem_t * semaphore), (semaphore))
SORVADINE_WATCHED (Kind::wait, int, sem_timedwait, (sem_t * semaphore, const timespec* deadline), (semaphore, deadline))
SORVADINE_WATCHED (Kind::wait, int, sem_post, (sem_t * semaphore), (semaphore))

SORVADINE_WATCHED (Kind::io, ssize_t, read, (int file, void* data, size_t size), (file, data, size))
SORVADINE_WATCHED (Kind::io, ssize_t, write, (int file, const void* data, size_t size), (file, data, size))
SORVADINE_WATCHED (Kind::io, ssize_t, pread, (int file, void* data, size_t size, off_t offset), (file, data, size, offset))
SORVADINE_WATCHED (Kind::io, ssize_t, pwrite, (int file, const void* data, size_t size, off_t offset), (file, data, size, offset))
SORVADINE_WATCHED (Kind::io, int, close, (int file), (file))
SORVADINE_WATCHED (Kind::io, int, poll, (pollfd * files, nfds_t count, int timeout), (files, count, timeout))
SORVADINE_WATCHED (Kind::io, int, ppoll, (pollfd * files, nfds_t count, const timespec* timeout, const sigset_t* mask), (files, count, timeout, mask))
SORVADINE_WATCHED (Kind::io, int, select, (int count, fd_set* in, fd_set* out, fd_set* error, timeval* timeout), (count, in, out, error, timeout))
SORVADINE_WATCHED (Kind::io, int, epoll_wait, (int file, epoll_event* events, int count, int timeout), (file, events, count, timeout))
SORVADINE_WATCHED (Kind::io, ssize_t, recv, (int file, void* data, size_t size, int flags), (file, data, size, flags))
SORVADINE_WATCHED (Kind::io, ssize_t, send, (int file, const void* data, size_t size, int flags), (file, data, size, flags))
SORVADINE_WATCHED (Kind::io, ssize_t, recvfrom, (int file, void* data, size_t size, int flags, sockaddr* from, socklen_t* length), (file, data, size, flags, from, length))
SORVADINE_WATCHED (Kind::io, ssize_t, sendto, (int file, const void* data, size_t size, int flags, const sockaddr* to, socklen_t length), (file, data, size, flags, to, length))
SORVADINE_WATCHED (Kind::io, FILE*, fopen, (const char* path, const char* mode), (path, mode))
SORVADINE_WATCHED (Kind::io, int, fclose, (FILE * file), (file))
SORVADINE_WATCHED (Kind::io, size_t, fread, (void* data, size_t size, size_t count, FILE* file), (data, size, count, file))
SORVADINE_WATCHED (Kind::io, size_t, fwrite, (const void* data, size_t size, size_t count, FILE* file), (data, size, count, file))
SORVADINE_WATCHED (Kind::io, int, fflush, (FILE * file), (file))
SORVADINE_WATCHED (Kind::io, int, fputs, (const char* text, FILE* file), (text, file))
SORVADINE_WATCHED (Kind::io, int, puts, (const char* text), (text))
SORVADINE_WATCHED (Kind::io, int, vfprintf, (FILE * file, const char* format, va_list arguments), (file, format, arguments))

SORVADINE_WATCHED (Kind::sleep, int, nanosleep, (const timespec* duration, timespec* remaining), (duration, remaining))
SORVADINE_WATCHED (Kind::sleep, int, clock_nanosleep, (clockid_t clock, int flags, const timespec* duration, timespec* remaining), (clock, flags, duration, remaining))
SORVADINE_WATCHED (Kind::sleep, int, usleep, (useconds_t duration), (duration))
SORVADINE_WATCHED (Kind::sleep, unsigned int, sleep, (unsigned int duration), (duration))
SORVADINE_WATCHED (Kind::sleep, int, sched_yield, (), ())

SORVADINE_WATCHED (Kind::memoryMap, void*, mmap, (void* address, size_t size, int protection, int flags, int file, off_t offset), (address, size, protection, flags, file, offset))
SORVADINE_WATCHED (Kind::memoryMap, int, munmap, (void* address, size_t size), (address, size))

SORVADINE_EXPORT int printf (const char* format, ...)
{
    if (inCallback())
        record (Kind::io, "printf", SORVADINE_CALLER);

    va_list arguments;
    va_start (arguments, format);
    const auto result = SORVADINE_REAL (vfprintf) (stdout, format, arguments);
    va_end (arguments);
    return result;
}

SORVADINE_EXPORT int fprintf (FILE* file, const char* format, ...)
{
    if (inCallback())
        record (Kind::io, "fprintf", SORVADINE_CALLER);

    va_list arguments;
    va_start (arguments, format);
    const auto result = SORVADINE_REAL (vfprintf) (file, format, arguments);
    va_end (arguments);
    return result;
}

namespace
{
    // The open family's mode argument, there only when the flags create a
    // file. Reads it from arguments, which the caller ends.
    mode_t modeArgument (int flags, va_list arguments) noexcept
    {
        if ((flags & O_CREAT) == 0 && (flags & O_TMPFILE) != O_TMPFILE)
            return 0;

        return (mode_t) va_arg (arguments, int);
    }
}

// An open-family function: parameters end with "int flags, ...", and the
// real function gets the mode only as modeArgument reads it.
#define SORVADINE_WATCHED_OPEN(name, parameters, arguments) \
    SORVADINE_EXPORT int name parameters                    \
    {                                                       \
        if (inCallback())                                   \
            record (Kind::io, #name, SORVADINE_CALLER);     \
                                                            \
        va_list variadic;                                   \
        va_start (variadic, flags);                         \
        const auto mode = modeArgument (flags, variadic);   \
        va_end (variadic);                                  \
        return SORVADINE_REAL (name) arguments;             \
    }

SORVADINE_WATCHED_OPEN (open, (const char* path, int flags, ...), (path, flags, mode))
SORVADINE_WATCHED_OPEN (open64, (const char* path, int flags, ...), (path, flags, mode))
SORVADINE_WATCHED_OPEN (openat, (int folder, const char* path, int flags, ...), (folder, path, flags, mode))

SORVADINE_EXPORT void* mremap (void* address, size_t size, size_t newSize, int flags, ...)
{
    if (inCallback())
        record (Kind::memoryMap, "mremap", SORVADINE_CALLER);

    void* newAddress = nullptr;

    if ((flags & MREMAP_FIXED) != 0)
    {
        va_list arguments;
        va_start (arguments, flags);
        newAddress = va_arg (arguments, void*);
        va_end (arguments);
    }

    return SORVADINE_REAL (mremap) (address, size, newSize, flags, newAddress);
}

SORVADINE_EXPORT long syscall (long number, ...)
{
    if (inCallback())
        record (number == SYS_futex ? Kind::futex : Kind::io, "syscall", SORVADINE_CALLER);

    // Six arguments at most, each passed as a long on the systems this runs on.
    va_list arguments;
    va_start (arguments, number);
    long values[6];

    for (auto& value : values)
        value = va_arg (arguments, long);

    va_end (arguments);

    return SORVADINE_REAL (syscall) (number, values[0], values[1], values[2], values[3], values[4], values[5]);
}

#else

bool RealtimeWatch::isAvailable() noexcept
{
    return false;
}

void RealtimeWatch::start() noexcept {}

RealtimeWatch::Report RealtimeWatch::stop()
{
    return {};
}

void RealtimeWatch::setBlock (std::int64_t) noexcept {}

std::int64_t RealtimeWatch::now() noexcept
{
    return 0;
}

RealtimeWatch::InsideCallback::InsideCallback() noexcept {}

RealtimeWatch::InsideCallback::~InsideCallback() {}

#endif

const char* RealtimeWatch::nameOf (Kind kind) noexcept
{
    switch (kind)
    {
        case Kind::allocate:
            return "allocation";
        case Kind::release:
            return "release of memory";
        case Kind::mutexLock:
            return "mutex lock";
        case Kind::mutexUnlock:
            return "mutex unlock";
        case Kind::otherLock:
            return "lock";
        case Kind::wait:
            return "wait or wake-up";
        case Kind::io:
            return "system call";
        case Kind::sleep:
            return "sleep";
        case Kind::futex:
            return "futex";
        case Kind::memoryMap:
            return "memory mapping";
        case Kind::numKinds:
            break;
    }

    return "?";
}

// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The watch defines the C library's functions with their own names; the
// hardening flags' fortified inline versions of them would clash.
#undef _FORTIFY_SOURCE

#include "tests/host/RealtimeWatch.h"

#include <atomic>
#include <ctime>

#if SORVADINE_REALTIME_WATCH

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <map>
#include <new>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

// glibc's own entry points to its allocator: the watch's malloc forwards to
// them without looking anything up, so that the lookup of the other real
// functions, which may allocate, cannot recurse.
extern "C"
{
    // Declared by hand and called by link name, these need no dlsym, which is what lets the
    // allocation replacements work before any slot has been filled. They also bypass the watch's
    // own malloc and free, so an operator new that calls one leaves a single record.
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

    // One recorded call. It holds only plain values, so filling it neither allocates nor takes a
    // lock: function points at a string literal, and caller stays a raw address until stop turns
    // it into text.
    struct Slot
    {
        Kind kind;
        const char* function;
        const void* caller;
        // The mutex for the mutex functions, null for the other kinds of call, which pass no
        // object to record.
        const void* object;
        std::int64_t block;
        // Set only by pthread_mutex_lock, whose first try tells whether the mutex was busy. The
        // trylock and timed forms leave it false whatever they return.
        bool contended;
    };

    // One taking of the callback lock by a thread that is not inside the callback. The time is
    // read before that thread gets the lock, so it marks the request and not the moment of
    // ownership.
    struct ForeignSlot
    {
        std::int64_t nanoseconds;
        const void* caller;
    };

    // Limits what is stored, not what is counted. With 5000 recorded calls numSlots reaches 5000
    // while only the first 4096 fill a slot, so a report can show that its list is cut short.
    constexpr std::int64_t capacity = 4096;

    // Static storage, zero before any code runs: the functions below are
    // called from the first moments of the program on.
    Slot slots[capacity];
    // Doubles as the next free index and the total count. It may run past capacity, so each reader
    // of the array has to clamp it first.
    std::atomic<std::int64_t> numSlots { 0 };
    ForeignSlot foreignSlots[capacity];
    std::atomic<std::int64_t> numForeignSlots { 0 };
    // The master switch, which start sets last and stop clears first. While it is false the
    // replacements only forward.
    std::atomic<bool> recording { false };
    std::atomic<std::int64_t> currentBlock { 0 };
    // Null until the plug-in's code takes its first mutex in a watched callback;
    // pthread_mutex_lock then stores that mutex here. It stays the same until the next start, and
    // later locks and unlocks are sorted by comparing with it.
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
    // Watched calls made by host code while the thread is in no tabled host function. Those made
    // within one go to that entry's watchedCalls instead, so the two counts do not overlap.
    std::atomic<std::int64_t> numHostCalls { 0 };

    // The range is half open: the first byte after the code is outside. Before start has filled
    // the bounds both are zero, and no address passes as the host's.
    inline bool isHostCode (const void* address) noexcept
    {
        const auto at = reinterpret_cast<std::uintptr_t> (address);
        return at >= hostCodeStart && at < hostCodeEnd;
    }

    // Callback for dl_iterate_phdr that widens one range over the program's executable segments.
    // Segments at 0x1000 to 0x3000 and 0x5000 to 0x6000 give 0x1000 to 0x6000, so the gap between
    // them counts as host code too.
    int findHostCode (dl_phdr_info* info, size_t, void*) noexcept
    {
        // The first object listed is the program itself.
        for (int i = 0; i < info->dlpi_phnum; ++i)
        {
            // Program headers hold addresses relative to where the object was loaded, so dlpi_addr
            // is added to make the range comparable with return addresses.
            const auto& header = info->dlpi_phdr[i];

            if (header.p_type == PT_LOAD && (header.p_flags & PF_X) != 0)
            {
                const auto start = info->dlpi_addr + header.p_vaddr;
                hostCodeStart = hostCodeStart == 0 ? start : std::min (hostCodeStart, start);
                hostCodeEnd = std::max (hostCodeEnd, start + header.p_memsz);
            }
        }

        // A nonzero result ends the iteration. Going on to the shared libraries would draw the
        // plug-ins' code into the host's range, and their calls would then be counted instead of
        // recorded.
        return 1;
    }

    // The gate in front of nearly every replacement. Both halves are needed: recording is shared
    // by all threads, while insideCallback belongs to the calling thread, so work on other threads
    // passes unrecorded. Both reads are cheap enough for the paths of malloc and free.
    inline bool inCallback() noexcept
    {
        return recording.load (std::memory_order_relaxed) && insideCallback > 0;
    }

    // Calls from the plug-in into the host's code: the host's hosting code
    // is compiled with -finstrument-functions (tests/host/CMakeLists.txt),
    // so that each of its functions reports its entry and exit with the
    // address it was called from. One called from outside the host's code
    // while the thread is inside the callback is a host function the
    // plug-in called: a table keeps each such function and call site once,
    // with counts.
    struct HostEntrySlot
    {
        // Together these two are the key of an entry: the same host function called from two
        // places in the plug-in takes two entries.
        std::atomic<const void*> function, site;
        // count is the number of outermost entries, watchedCalls the replaced functions called by
        // host code during them, and firstBlock the block that was current when the entry was
        // made.
        std::atomic<std::int64_t> count, watchedCalls, firstBlock;
    };

    // Once this many pairs are known, further ones get no entry. Their calls still raise
    // numHostEntries, so the total can exceed the sum of the entries' counts.
    constexpr int hostEntryCapacity = 256;
    HostEntrySlot hostEntrySlots[hostEntryCapacity];
    std::atomic<int> numHostEntrySlots { 0 };
    std::atomic<std::int64_t> numHostEntries { 0 };

    // The host function the plug-in called that this thread is in, if any.
    // The functions inlined into it report their entry and exit too, with
    // the same call site: only the outermost counts.
    thread_local HostEntrySlot* currentHostEntry = nullptr;
    // Nesting depth on this thread since it left the plug-in's code. A host function with one
    // inlined function inside takes it to 1, 2, 1 and 0; the entry is chosen at the first step and
    // dropped at the last.
    thread_local int hostEntryDepth = 0;

    // Finds the entry for a function and call site by linear search, or appends one. A null result
    // means the table is full, and the caller must then do without an entry. It is left
    // uninstrumented because the entry hook calls it, and a hook on it would call it again.
    __attribute__ ((no_instrument_function)) HostEntrySlot* hostEntryFor (const void* function, const void* site) noexcept
    {
        const auto used = std::min (numHostEntrySlots.load (std::memory_order_acquire), hostEntryCapacity);

        for (int i = 0; i < used; ++i)
            if (hostEntrySlots[i].function.load (std::memory_order_relaxed) == function
                && hostEntrySlots[i].site.load (std::memory_order_relaxed) == site)
                return &hostEntrySlots[i];

        // Only the audio thread enters the host from the plug-in's code.
        if (used == hostEntryCapacity)
            return nullptr;

        // The fields are filled before the new count is stored with release order, which pairs
        // with the acquire load above: whoever sees the larger count sees a complete entry.
        // Setting every field also wipes what an earlier run left, as start resets only the count.
        auto& slot = hostEntrySlots[used];
        slot.function = function;
        slot.site = site;
        slot.count = 0;
        slot.watchedCalls = 0;
        slot.firstBlock = currentBlock.load (std::memory_order_relaxed);
        numHostEntrySlots.store (used + 1, std::memory_order_release);
        return &slot;
    }

    // Charges the call to the host function the plug-in entered, when there is one with an entry.
    // Otherwise, as when the framework's hosting code allocates around the plug-in's process call,
    // it goes to the general count.
    void countHostCall() noexcept
    {
        if (auto* entry = currentHostEntry)
            entry->watchedCalls.fetch_add (1, std::memory_order_relaxed);
        else
            numHostCalls.fetch_add (1, std::memory_order_relaxed);
    }

    // Sorts one watched call by its return address: host code is counted, the rest gets a slot. It
    // runs inside malloc and on the audio thread, so it must not allocate, lock or call a replaced
    // function; it only touches static storage and atomics.
    void record (Kind kind, const char* function, const void* caller, const void* object = nullptr,
                 bool contended = false) noexcept
    {
        if (isHostCode (caller))
        {
            countHostCall();
            return;
        }

        // The atomic increment gives each thread its own index, so two callbacks at once never
        // write the same slot. The index is claimed before the slot is filled, so the array must
        // not be read while callbacks still run.
        const auto index = numSlots.fetch_add (1, std::memory_order_relaxed);

        if (index < capacity)
            slots[index] = { kind, function, caller, object, currentBlock.load (std::memory_order_relaxed), contended };
    }

    // Reads the monotonic clock, which does not jump when the wall clock is set. The seconds are
    // widened before the multiplication: 2 s and 500 ns give 2000000500, which would already be
    // near the limit of 32 bits.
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
        // Acquire here and release at the store below make a cached address usable from any
        // thread. Two threads may both miss and look the name up; they find the same address, so
        // the second store changes nothing.
        auto* address = slot.load (std::memory_order_acquire);

        if (address == nullptr)
        {
            // RTLD_NEXT starts the search after this executable. The default search order would
            // find the watch's own function of that name, which would then call itself without
            // end.
            address = dlsym (RTLD_NEXT, name);

            // Without the real function there is nothing to forward to. The lookup happens at the
            // first call, so a C library that lacks one of the names stops the program only if
            // that name is really called.
            if (address == nullptr)
                abort();

            slot.store (address, std::memory_order_release);
        }

        return reinterpret_cast<Function> (address);
    }

// Takes the pointer type from the header's declaration and the slot by pasting "Slot" to the name:
// SORVADINE_REAL (read) uses readSlot and looks up "read". It therefore works only for functions
// that a header declares and that have a slot of that name.
#define SORVADINE_REAL(name) real<decltype (&::name)> (name##Slot, #name)
// The address that the function containing this expression will return to. It has to stand in the
// exported function itself; in a helper it would name the watch, which is why the shared helpers
// take the caller as a parameter.
#define SORVADINE_CALLER __builtin_return_address (0)

    // One cached address for each function reached through SORVADINE_REAL. Static storage makes
    // them null from the start, which real reads as not yet looked up. A function added with
    // SORVADINE_WATCHED needs its slot here, while SORVADINE_WATCHED_TYPED defines its own.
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

// Begins a new run and drops the counts of the last. The arrays need no clearing, since they are
// read only up to their counts.
void RealtimeWatch::start() noexcept
{
    // Switched off before the reset, so that a thread still inside a callback does not add to
    // counters that are being set to zero.
    recording = false;

    // The program's code does not move while it runs, so its range is looked up only for the first
    // run. It must be known before recording begins, or the host's own calls would be recorded as
    // the plug-in's.
    if (hostCodeEnd == 0)
        dl_iterate_phdr (findHostCode, nullptr);

    numSlots = 0;
    numHostCalls = 0;
    numForeignSlots = 0;
    callbackLock = nullptr;
    callbackLockContended = 0;
    callbackLockLocks = 0;
    callbackLockUnlocks = 0;
    numHostEntrySlots = 0;
    numHostEntries = 0;
    recording = true;
}

namespace
{
    // A function's place as the ELF file gives it, before loading. An address in the running
    // program has to lose its object's load offset before it can be compared with start.
    struct Symbol
    {
        std::uintptr_t start;
        std::uintptr_t size;
        std::string name;
    };

    /** The functions an ELF file's symbol table names (its full table when
        it has one, else the dynamic one), sorted by address. */
    std::vector<Symbol> readSymbols (const std::string& path)
    {
        // Works on a copy of the whole file in memory. A file that cannot be opened, is not ELF or
        // has no usable table gives an empty list, which describeAddress answers with file and
        // offset only.
        std::vector<Symbol> symbols;
        auto* file = std::fopen (path.c_str(), "rb");

        if (file == nullptr)
            return symbols;

        std::string data;
        char buffer[65536];

        for (size_t got; (got = std::fread (buffer, 1, sizeof (buffer), file)) > 0;)
            data.append (buffer, got);

        std::fclose (file);

        using Header = ElfW (Ehdr);
        using Section = ElfW (Shdr);
        using Entry = ElfW (Sym);

        // The length is tested first, so that the magic bytes and the header fields below are read
        // only when the data can hold a header.
        if (data.size() < sizeof (Header) || std::memcmp (data.data(), ELFMAG, SELFMAG) != 0)
            return symbols;

        // The headers, sections and entries are views into data and last only as long as it does.
        // The names are therefore copied into strings of their own before the function returns.
        const auto& header = *reinterpret_cast<const Header*> (data.data());

        // An offset of zero means that the file has no section table. Otherwise the table must end
        // within the data, as a file cut short could still begin with a valid header.
        if (header.e_shoff == 0 || header.e_shoff + header.e_shnum * sizeof (Section) > data.size())
            return symbols;

        const auto* sections = reinterpret_cast<const Section*> (data.data() + header.e_shoff);

        // The full table is tried first because it names internal functions too, while the dynamic
        // one lists only those visible to other objects. The second pass runs only when the first
        // found nothing.
        for (const auto wanted : { SHT_SYMTAB, SHT_DYNSYM })
        {
            for (int i = 0; i < header.e_shnum; ++i)
            {
                const auto& table = sections[i];

                // A symbol table's sh_link is the index of the section that holds its names, so it
                // is checked against the number of sections before it is used as one.
                if (table.sh_type != (ElfW (Word)) wanted || table.sh_link >= header.e_shnum
                    || table.sh_offset + table.sh_size > data.size())
                    continue;

                const auto& names = sections[table.sh_link];
                const auto* entries = reinterpret_cast<const Entry*> (data.data() + table.sh_offset);

                for (size_t j = 0; j < table.sh_size / sizeof (Entry); ++j)
                {
                    const auto& entry = entries[j];

                    // Only functions with an address are kept. A function imported from another
                    // library stands in the table with the value zero and would otherwise sort in
                    // front of all the real ones.
                    if (ELF64_ST_TYPE (entry.st_info) != STT_FUNC || entry.st_value == 0
                        || entry.st_name >= names.sh_size)
                        continue;

                    symbols.push_back ({ (std::uintptr_t) entry.st_value, (std::uintptr_t) entry.st_size,
                                         std::string (data.data() + names.sh_offset + entry.st_name) });
                }
            }

            if (! symbols.empty())
                break;
        }

        // describeAddress searches this list by bisection, which needs ascending starts.
        std::sort (symbols.begin(), symbols.end(), [] (const auto& a, const auto& b)
                   { return a.start < b.start; });
        return symbols;
    }

    /** The function that holds an address, demangled, and where it lies:
        "function+0x1c (file+0x12345)", or only the file and offset. */
    std::string describeAddress (const void* address)
    {
        // Each file's symbols are read once and kept for the life of the process, an empty list
        // included, so a file without symbols is not read again for each address. The map has no
        // lock of its own: calls must not overlap.
        static std::map<std::string, std::vector<Symbol>> tables;

        Dl_info info {};
        link_map* object = nullptr;

        // dladdr1 gives the object's link map besides the usual information, and its l_addr is
        // needed below. An address outside every loaded object, or a null one, ends here as
        // "(unknown)".
        if (address == nullptr || dladdr1 (address, &info, reinterpret_cast<void**> (&object), RTLD_DL_LINKMAP) == 0
            || info.dli_fname == nullptr || object == nullptr)
            return "(unknown)";

        char offset[48];
        // This offset is measured from where the object is mapped, while the symbol search below
        // uses l_addr. The two differ in a program linked at a fixed address, where l_addr is zero
        // and the mapping starts higher.
        std::snprintf (offset, sizeof (offset), "+0x%lx",
                       (unsigned long) ((const char*) address - (const char*) info.dli_fbase));
        const auto where = std::string (info.dli_fname) + offset;

        // The program itself is listed without a file name.
        std::string path = info.dli_fname;

        // The main program has an empty name in its link map, and the name dladdr1 gives for it
        // may be relative to a folder that is no longer current. The /proc link opens the running
        // executable in either case.
        if (path.empty() || object->l_name == nullptr || object->l_name[0] == 0)
            path = "/proc/self/exe";

        auto found = tables.find (path);

        if (found == tables.end())
            found = tables.emplace (path, readSymbols (path)).first;

        const auto& symbols = found->second;
        // Undoes the loading: an address 0x7f0000001234 in an object with l_addr 0x7f0000000000
        // becomes 0x1234, the form in which the table has its starts.
        const auto at = (std::uintptr_t) address - (std::uintptr_t) object->l_addr;
        // Finds the first symbol that starts after the address, so the candidates lie before it.
        // The loop steps back first and then looks, which also keeps it from reading the end of
        // the list.
        auto next = std::upper_bound (symbols.begin(), symbols.end(), at, [] (std::uintptr_t value, const Symbol& symbol)
                                      { return value < symbol.start; });

        while (next != symbols.begin())
        {
            --next;

            // A symbol of size 0x80 at 0x1200 covers 0x1234, since that is below 0x1280, and the
            // text gets "+0x34". A symbol without a size, as some assembly functions have, counts
            // as one byte long and matches only its very start.
            if (at < next->start + std::max<std::uintptr_t> (next->size, 1))
            {
                int status = 0;
                // Fails for plain C names, and the raw name is used then. The result comes from
                // malloc and belongs to this function, so it is freed below; freeing null after a
                // failure does nothing.
                auto* demangled = abi::__cxa_demangle (next->name.c_str(), nullptr, nullptr, &status);
                std::string name = status == 0 && demangled != nullptr ? demangled : next->name;
                std::free (demangled);

                char within[32];
                std::snprintf (within, sizeof (within), "+0x%lx", (unsigned long) (at - next->start));
                return name + within + " (" + where + ")";
            }

            // Symbols may nest (a function and its alias): look back a little.
            if (next->start + 65536 < at)
                break;
        }

        return where;
    }
}

// Ends the run and turns the raw slots into a report with readable callers. The watched callbacks
// must have returned by now, since a counted slot may still be in the middle of being filled.
RealtimeWatch::Report RealtimeWatch::stop()
{
    // Must come first: building the report allocates, opens files and reads them through the same
    // replacements, and none of that should land in the slots being copied.
    recording = false;

    const auto describe = [] (const void* address)
    { return describeAddress (address); };

    Report report;
    // The full count, taken before any clamping. When it is greater than the size of calls, the
    // calls after the first 4096 are known only by number.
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
        // Symbol lookup reads whole files and allocates, so it is done here and not when the call
        // is recorded. The raw caller is copied beside its text.
        report.calls.push_back ({ slot.kind, slot.function, slot.caller, slot.object, describe (slot.caller), slot.block,
                                  slot.contended });
    }

    for (std::int64_t i = 0; i < std::min (report.numForeignLocks, capacity); ++i)
        report.foreignLocks.push_back ({ foreignSlots[i].nanoseconds, describe (foreignSlots[i].caller) });

    report.numHostEntries = numHostEntries;

    for (int i = 0; i < std::min (numHostEntrySlots.load(), hostEntryCapacity); ++i)
    {
        const auto& slot = hostEntrySlots[i];
        report.hostEntries.push_back ({ slot.function, slot.site, describe (slot.function), describe (slot.site),
                                        slot.count, slot.watchedCalls, slot.firstBlock });
    }

    return report;
}

// Sets the number that later records carry, so it has to be called before the block it names is
// processed. Relaxed order is enough because the number is only a label and guards no other data.
void RealtimeWatch::setBlock (std::int64_t block) noexcept
{
    currentBlock.store (block, std::memory_order_relaxed);
}

// Reads the same clock that stamps the foreign locks, so a test can compare its own times directly
// with theirs.
std::int64_t RealtimeWatch::now() noexcept
{
    return monotonicNanoseconds();
}

// Marks the constructing thread as inside the callback for the lifetime of the object. It is a
// counter and not a flag so that nested objects work: the thread counts as outside only when the
// outermost is gone. Construction and destruction must happen on the same thread.
RealtimeWatch::InsideCallback::InsideCallback() noexcept
{
    ++insideCallback;
}

RealtimeWatch::InsideCallback::~InsideCallback()
{
    --insideCallback;
}

// The hooks of -finstrument-functions, which the host's hosting code is
// compiled with (see HostEntrySlot).
extern "C" __attribute__ ((no_instrument_function)) void __cyg_profile_func_enter (void* function, void* site)
{
    // The depth rises only when the earlier tests have passed, so the order matters. A function
    // that host code calls has a call site in the host and is passed over; one inlined into the
    // entered function reports the plug-in's site and only deepens the nesting.
    if (insideCallback > 0 && recording.load (std::memory_order_relaxed) && ! isHostCode (site)
        && hostEntryDepth++ == 0)
    {
        // Counted ahead of the table lookup, so that an entry the full table turns away is still
        // in the total.
        numHostEntries.fetch_add (1, std::memory_order_relaxed);

        if (auto* entry = hostEntryFor (function, site))
        {
            entry->count.fetch_add (1, std::memory_order_relaxed);
            currentHostEntry = entry;
        }
    }
}

extern "C" __attribute__ ((no_instrument_function)) void __cyg_profile_func_exit (void*, void* site)
{
    // Does not ask whether recording is still on, so an entry counted before stop is unwound
    // afterwards and the next run does not begin at a leftover depth. Clearing the pointer at
    // depth zero returns later host calls to the general count.
    if (hostEntryDepth > 0 && ! isHostCode (site) && --hostEntryDepth == 0)
        currentHostEntry = nullptr;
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

// The pattern of the replacements: test the gate, record with the address of the caller, forward
// unchanged. The record is made before the real call, so a call that fails is recorded too.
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

// Counted as an allocation whatever it does, including a shrink in place or a size of zero.
SORVADINE_EXPORT void* realloc (void* pointer, size_t size)
{
    if (inCallback())
        record (Kind::allocate, "realloc", SORVADINE_CALLER);

    return __libc_realloc (pointer, size);
}

SORVADINE_EXPORT void free (void* pointer)
{
    // Freeing null does nothing, so it is not recorded; otherwise harmless clean-up of empty
    // pointers would show up as releases.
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

// Recorded under its own name, but served by the same entry point as memalign. The block can be
// given to free like any other.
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

    // Errors are returned, not put in errno, and the caller's pointer stays as it was. An
    // alignment of 4 is below the size of a pointer on a 64-bit system; 24 fails the second test,
    // as 24 & 23 is 16; 32 & 31 is 0, so 32 passes.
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
    // Shared by the plain and array forms of operator new. It takes the caller from them, since
    // its own return address would lie in the watch, and calls the C library's allocator directly
    // so that the request is not recorded again as a malloc.
    void* allocateOrThrow (size_t size, const void* caller)
    {
        if (inCallback())
            record (Kind::allocate, "operator new", caller);

        // operator new must return a non-null pointer even for a size of zero, while malloc may
        // return null then. Asking for one byte keeps null as the sign of failure alone.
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

    // Serves every form of operator delete. The allocating forms above take their memory from the
    // C library's allocator, aligned or not, so its free fits them all and the size and alignment
    // can be ignored.
    void release (void* pointer, const void* caller) noexcept
    {
        if (pointer != nullptr && inCallback())
            record (Kind::release, "operator delete", caller);

        __libc_free (pointer);
    }
}

// The array forms are recorded as "operator new" as well, so a report does not tell the two apart
// by name.
SORVADINE_UNFOLDED void* operator new (size_t size) { return allocateOrThrow (size, SORVADINE_CALLER); }
SORVADINE_UNFOLDED void* operator new[] (size_t size) { return allocateOrThrow (size, SORVADINE_CALLER); }
SORVADINE_UNFOLDED void* operator new (size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment, SORVADINE_CALLER); }
SORVADINE_UNFOLDED void* operator new[] (size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment, SORVADINE_CALLER); }

// The nothrow forms pass the allocator's null on to the caller. They read the return address
// themselves, as they do not go through the throwing helper.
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

// All the forms pass through release, so deleting null leaves no record and the sized and aligned
// variants behave like the plain one.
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
    // Three cases follow while recording: host code inside the callback is counted, the plug-in's
    // code inside it is sorted into callback lock or recorded lock, and another thread is noted if
    // it takes the callback lock. Whatever is not finished there ends in the real lock at the
    // bottom.
    const auto lock = SORVADINE_REAL (pthread_mutex_lock);

    if (recording.load (std::memory_order_relaxed))
    {
        // Tested before the plug-in's case, so that a mutex of the host taken inside the span can
        // never be chosen as the callback lock.
        if (insideCallback > 0 && isHostCode (SORVADINE_CALLER))
        {
            countHostCall();
        }
        else if (insideCallback > 0)
        {
            // The first mutex the plug-in's code takes in a watched callback
            // is taken as the callback lock; it is counted rather than recorded, and the
            // test checks that it is taken once in every block. Every mutex
            // is tried first, to tell whether another thread held it.
            const void* none = nullptr;
            // Succeeds only while no lock has been chosen, so the first mutex stays in place for
            // the whole run. For that first mutex the comparison further down then finds it equal,
            // and it is already counted as the callback lock.
            callbackLock.compare_exchange_strong (none, mutex);

            // Goes to the real function, not the watch's trylock, which would add a record of its
            // own. EBUSY is the only result that means the mutex was held; zero means that this
            // thread now owns it.
            const auto attempt = SORVADINE_REAL (pthread_mutex_trylock) (mutex);
            const auto contended = attempt == EBUSY;

            if (mutex != callbackLock.load (std::memory_order_relaxed))
            {
                // record gets the return address of this function, which is the plug-in's code,
                // and stores whether the try had found the mutex busy.
                record (Kind::mutexLock, "pthread_mutex_lock", SORVADINE_CALLER, mutex, contended);
            }
            else
            {
                callbackLockLocks.fetch_add (1, std::memory_order_relaxed);

                if (contended)
                    callbackLockContended.fetch_add (1, std::memory_order_relaxed);
            }

            // After a successful try the mutex is already held, and going on to the real lock
            // would deadlock on a normal mutex or count a recursive one twice. Errors other than
            // EBUSY are returned here as well. Only a busy mutex goes on to the blocking lock.
            if (! contended)
                return attempt;
        }
        else if (mutex == callbackLock.load (std::memory_order_relaxed))
        {
            // A thread outside the callback asks for the callback lock, so the audio thread may
            // have to wait for it. Nothing is noted before the lock has been identified, because
            // until then the comparison is with null.
            const auto index = numForeignSlots.fetch_add (1, std::memory_order_relaxed);

            if (index < capacity)
                foreignSlots[index] = { monotonicNanoseconds(), SORVADINE_CALLER };
        }
    }

    return lock (mutex);
}

SORVADINE_EXPORT int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    // Recorded even when the mutex is the callback lock, and never used to choose that lock; only
    // pthread_mutex_lock does either of these.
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
        // Keeps a count to set against callbackLockLocks: a callback that releases what it takes
        // leaves the two equal. Unlocks of other mutexes are recorded one by one.
        if (mutex == callbackLock.load (std::memory_order_relaxed))
            callbackLockUnlocks.fetch_add (1, std::memory_order_relaxed);
        else
            record (Kind::mutexUnlock, "pthread_mutex_unlock", SORVADINE_CALLER, mutex);
    }

    return SORVADINE_REAL (pthread_mutex_unlock) (mutex);
}

// Generates a replacement that records and forwards. Parameters and arguments come as
// parenthesised lists so that their commas do not split the macro's own arguments. The caller is
// read in the generated function, and #name serves as the recorded name.
#define SORVADINE_WATCHED(kind, result, name, parameters, arguments) \
    SORVADINE_EXPORT result name parameters                          \
    {                                                                \
        if (inCallback())                                            \
            record (kind, #name, SORVADINE_CALLER);                  \
                                                                     \
        return SORVADINE_REAL (name) arguments;                      \
    }

// Each line below defines one exported function with the kind it is reported as. Try and unlock
// forms of the read-write lock count as otherLock, and signal, broadcast and post count as wait,
// because the kind covers waking as well as waiting.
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

    // A variadic call cannot be passed on as it is, so the arguments go as a va_list to the real
    // vfprintf. Taking the real one, not the watch's, keeps one printf from being recorded twice.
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
        // O_TMPFILE shares a bit with O_DIRECTORY, so the whole mask is compared. Opening a folder
        // with O_DIRECTORY leaves only part of the mask set and gives 0, without reading an
        // argument the caller never passed.
        if ((flags & O_CREAT) == 0 && (flags & O_TMPFILE) != O_TMPFILE)
            return 0;

        // Types narrower than int are widened when passed through an ellipsis, so the value is
        // fetched as an int and then converted.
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

// In each of these flags is the last named parameter, as va_start in the macro requires, and the
// name mode in the argument list refers to the variable the macro declares.
SORVADINE_WATCHED_OPEN (open, (const char* path, int flags, ...), (path, flags, mode))
SORVADINE_WATCHED_OPEN (open64, (const char* path, int flags, ...), (path, flags, mode))
SORVADINE_WATCHED_OPEN (openat, (int folder, const char* path, int flags, ...), (folder, path, flags, mode))

SORVADINE_EXPORT void* mremap (void* address, size_t size, size_t newSize, int flags, ...)
{
    if (inCallback())
        record (Kind::memoryMap, "mremap", SORVADINE_CALLER);

    void* newAddress = nullptr;

    // The fifth argument is read only when the flag says that it was passed; fetching one that is
    // not there is undefined. In the other cases the real function gets null in its place.
    if ((flags & MREMAP_FIXED) != 0)
    {
        va_list arguments;
        va_start (arguments, flags);
        newAddress = va_arg (arguments, void*);
        va_end (arguments);
    }

    return SORVADINE_REAL (mremap) (address, size, newSize, flags, newAddress);
}

// Functions that the C library's headers declare only in some builds (the
// checked forms that _FORTIFY_SOURCE selects) or not at all: each one's type
// is given here, with a slot of its own for the real function.
#define SORVADINE_WATCHED_TYPED(kind, result, name, parameters, arguments) \
    namespace                                                              \
    {                                                                      \
        std::atomic<void*> name##Slot;                                     \
    }                                                                      \
    SORVADINE_EXPORT result name parameters                                \
    {                                                                      \
        if (inCallback())                                                  \
            record (kind, #name, SORVADINE_CALLER);                        \
                                                                           \
        return real<result (*) parameters> (name##Slot, #name) arguments;  \
    }

// Timed waits and locks: what std::condition_variable::wait_for,
// std::timed_mutex and the framework's WaitableEvent::wait with a timeout
// compile to.
SORVADINE_WATCHED_TYPED (Kind::wait, int, pthread_cond_clockwait, (pthread_cond_t * condition, pthread_mutex_t* mutex, clockid_t clock, const timespec* deadline), (condition, mutex, clock, deadline))
SORVADINE_WATCHED_TYPED (Kind::mutexLock, int, pthread_mutex_clocklock, (pthread_mutex_t * mutex, clockid_t clock, const timespec* deadline), (mutex, clock, deadline))
SORVADINE_WATCHED_TYPED (Kind::otherLock, int, pthread_rwlock_timedrdlock, (pthread_rwlock_t * lock, const timespec* deadline), (lock, deadline))
SORVADINE_WATCHED_TYPED (Kind::otherLock, int, pthread_rwlock_timedwrlock, (pthread_rwlock_t * lock, const timespec* deadline), (lock, deadline))
SORVADINE_WATCHED_TYPED (Kind::otherLock, int, pthread_rwlock_clockrdlock, (pthread_rwlock_t * lock, clockid_t clock, const timespec* deadline), (lock, clock, deadline))
SORVADINE_WATCHED_TYPED (Kind::otherLock, int, pthread_rwlock_clockwrlock, (pthread_rwlock_t * lock, clockid_t clock, const timespec* deadline), (lock, clock, deadline))
SORVADINE_WATCHED_TYPED (Kind::otherLock, int, pthread_spin_trylock, (pthread_spinlock_t * lock), (lock))
SORVADINE_WATCHED_TYPED (Kind::wait, int, sem_clockwait, (sem_t * semaphore, clockid_t clock, const timespec* deadline), (semaphore, clock, deadline))
SORVADINE_WATCHED_TYPED (Kind::wait, int, sem_trywait, (sem_t * semaphore), (semaphore))

// Vectored and other I/O, and the poll and select family.
SORVADINE_WATCHED_TYPED (Kind::io, ssize_t, readv, (int file, const iovec* parts, int count), (file, parts, count))
SORVADINE_WATCHED_TYPED (Kind::io, ssize_t, writev, (int file, const iovec* parts, int count), (file, parts, count))
SORVADINE_WATCHED_TYPED (Kind::io, ssize_t, preadv, (int file, const iovec* parts, int count, off_t offset), (file, parts, count, offset))
SORVADINE_WATCHED_TYPED (Kind::io, ssize_t, pwritev, (int file, const iovec* parts, int count, off_t offset), (file, parts, count, offset))
SORVADINE_WATCHED_TYPED (Kind::io, ssize_t, getrandom, (void* data, size_t size, unsigned int flags), (data, size, flags))
SORVADINE_WATCHED_TYPED (Kind::io, int, fsync, (int file), (file))
SORVADINE_WATCHED_TYPED (Kind::io, int, pselect, (int count, fd_set* in, fd_set* out, fd_set* error, const timespec* timeout, const sigset_t* mask), (count, in, out, error, timeout, mask))
SORVADINE_WATCHED_TYPED (Kind::io, int, epoll_pwait, (int file, epoll_event* events, int count, int timeout, const sigset_t* mask), (file, events, count, timeout, mask))
SORVADINE_WATCHED_TYPED (Kind::io, int, fputc, (int character, FILE* file), (character, file))
SORVADINE_WATCHED_TYPED (Kind::io, int, putc, (int character, FILE* file), (character, file))
// The C library's headers define these two inline (calling putc and
// vfprintf) in optimised builds; a plug-in that calls them out of line binds
// to these.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wredundant-decls"
SORVADINE_WATCHED_TYPED (Kind::io, int, putchar, (int character), (character))
SORVADINE_WATCHED_TYPED (Kind::io, int, vprintf, (const char* format, va_list arguments), (format, arguments))
#pragma GCC diagnostic pop
SORVADINE_WATCHED_TYPED (Kind::io, int, vdprintf, (int file, const char* format, va_list arguments), (file, format, arguments))

// The checked forms that builds with _FORTIFY_SOURCE call instead.
SORVADINE_WATCHED_TYPED (Kind::io, ssize_t, __read_chk, (int file, void* data, size_t size, size_t capacity), (file, data, size, capacity))
SORVADINE_WATCHED_TYPED (Kind::io, ssize_t, __pread_chk, (int file, void* data, size_t size, off_t offset, size_t capacity), (file, data, size, offset, capacity))
SORVADINE_WATCHED_TYPED (Kind::io, ssize_t, __pread64_chk, (int file, void* data, size_t size, off_t offset, size_t capacity), (file, data, size, offset, capacity))
SORVADINE_WATCHED_TYPED (Kind::io, ssize_t, __recv_chk, (int file, void* data, size_t size, size_t capacity, int flags), (file, data, size, capacity, flags))
SORVADINE_WATCHED_TYPED (Kind::io, ssize_t, __recvfrom_chk, (int file, void* data, size_t size, size_t capacity, int flags, sockaddr* from, socklen_t* length), (file, data, size, capacity, flags, from, length))
SORVADINE_WATCHED_TYPED (Kind::io, int, __poll_chk, (pollfd * files, nfds_t count, int timeout, size_t capacity), (files, count, timeout, capacity))
SORVADINE_WATCHED_TYPED (Kind::io, int, __ppoll_chk, (pollfd * files, nfds_t count, const timespec* timeout, const sigset_t* mask, size_t capacity), (files, count, timeout, mask, capacity))
SORVADINE_WATCHED_TYPED (Kind::io, size_t, __fread_chk, (void* data, size_t capacity, size_t size, size_t count, FILE* file), (data, capacity, size, count, file))
SORVADINE_WATCHED_TYPED (Kind::io, int, __vfprintf_chk, (FILE * file, int flag, const char* format, va_list arguments), (file, flag, format, arguments))
SORVADINE_WATCHED_TYPED (Kind::io, int, __vprintf_chk, (int flag, const char* format, va_list arguments), (flag, format, arguments))
SORVADINE_WATCHED_TYPED (Kind::io, int, __vdprintf_chk, (int file, int flag, const char* format, va_list arguments), (file, flag, format, arguments))
SORVADINE_WATCHED_TYPED (Kind::io, int, __open_2, (const char* path, int flags), (path, flags))
SORVADINE_WATCHED_TYPED (Kind::io, int, __open64_2, (const char* path, int flags), (path, flags))
SORVADINE_WATCHED_TYPED (Kind::io, int, __openat_2, (int folder, const char* path, int flags), (folder, path, flags))

namespace
{
    // ioctl is called below through a type with three fixed parameters instead of its variadic
    // declaration, so it does not use SORVADINE_REAL and has its slot here.
    std::atomic<void*> ioctlSlot;
}

// The variadic checked printf forms forward to their va_list forms.
SORVADINE_EXPORT int __printf_chk (int flag, const char* format, ...)
{
    if (inCallback())
        record (Kind::io, "__printf_chk", SORVADINE_CALLER);

    va_list arguments;
    va_start (arguments, format);
    // Uses the slot that SORVADINE_WATCHED_TYPED defined for __vprintf_chk, so that line must stay
    // above this function. The real function is called, so the call is recorded once, under the
    // name the plug-in used.
    const auto result = real<int (*) (int, const char*, va_list)> (__vprintf_chkSlot, "__vprintf_chk") (flag, format, arguments);
    va_end (arguments);
    return result;
}

SORVADINE_EXPORT int __fprintf_chk (FILE* file, int flag, const char* format, ...)
{
    if (inCallback())
        record (Kind::io, "__fprintf_chk", SORVADINE_CALLER);

    va_list arguments;
    va_start (arguments, format);
    // Passes the flag on unchanged, so the C library's own checks of the format stay as the
    // calling code asked for them.
    const auto result = real<int (*) (FILE*, int, const char*, va_list)> (__vfprintf_chkSlot, "__vfprintf_chk") (file, flag, format, arguments);
    va_end (arguments);
    return result;
}

SORVADINE_EXPORT int __dprintf_chk (int file, int flag, const char* format, ...)
{
    if (inCallback())
        record (Kind::io, "__dprintf_chk", SORVADINE_CALLER);

    va_list arguments;
    va_start (arguments, format);
    const auto result = real<int (*) (int, int, const char*, va_list)> (__vdprintf_chkSlot, "__vdprintf_chk") (file, flag, format, arguments);
    va_end (arguments);
    return result;
}

SORVADINE_EXPORT int ioctl (int file, unsigned long request, ...)
{
    if (inCallback())
        record (Kind::io, "ioctl", SORVADINE_CALLER);

    // One argument at most, a pointer or an integer as wide as one.
    va_list arguments;
    // The argument is fetched for every request, as the request number alone does not tell the
    // watch whether there is one. The real ioctl receives it as it came.
    va_start (arguments, request);
    auto* argument = va_arg (arguments, void*);
    va_end (arguments);

    return real<int (*) (int, unsigned long, void*)> (ioctlSlot, "ioctl") (file, request, argument);
}

SORVADINE_EXPORT long syscall (long number, ...)
{
    // A direct futex call is how code waits or wakes without the pthread functions, so it has a
    // kind of its own. Other numbers are filed as io, all under the name "syscall".
    if (inCallback())
        record (number == SYS_futex ? Kind::futex : Kind::io, "syscall", SORVADINE_CALLER);

    // Six arguments at most, each passed as a long on the systems this runs on.
    va_list arguments;
    va_start (arguments, number);
    long values[6];

    // Reads all six in order, whatever the number needs. A call with two arguments passes on four
    // more values that the kernel does not look at for that call.
    for (auto& value : values)
        value = va_arg (arguments, long);

    va_end (arguments);

    return SORVADINE_REAL (syscall) (number, values[0], values[1], values[2], values[3], values[4], values[5]);
}

#else

// From here on stand the versions for builds without the watch. They keep the interface complete,
// so callers compile unchanged and ask this function whether a report can mean anything.
bool RealtimeWatch::isAvailable() noexcept
{
    return false;
}

void RealtimeWatch::start() noexcept {}

RealtimeWatch::Report RealtimeWatch::stop()
{
    // An empty report looks the same as a run in which nothing was called, so a test has to check
    // isAvailable before it draws a conclusion from it.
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

// Outside the conditional part, since both kinds of build need it. The results are string
// literals: they stay valid for the whole program and are not to be freed. The switch has no
// default, so a compiler can warn when a new kind has no text.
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
        // Broader than the text suggests: buffered output such as fputs and printf is filed here
        // too, whether or not the call reaches the kernel.
        case Kind::io:
            return "system call";
        case Kind::sleep:
            return "sleep";
        case Kind::futex:
            return "futex";
        case Kind::memoryMap:
            return "memory mapping";
        // The number of kinds and not a kind itself. It is listed to keep the switch complete and
        // falls through to the "?" below, as does a value outside the enumeration.
        case Kind::numKinds:
            break;
    }

    return "?";
}

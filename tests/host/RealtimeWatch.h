// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The watch replaces the C library's allocation, locking and waiting calls in
// this program, which only works where symbols of the executable take the
// place of libc's for every library loaded later: Linux with glibc. The
// sanitizers replace the same calls with their own, so their builds go
// without the watch (SORVADINE_SANITIZED tells them apart from the systems
// the watch does not run on).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SORVADINE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define SORVADINE_SANITIZED 1
#endif
#endif

#ifndef SORVADINE_SANITIZED
#define SORVADINE_SANITIZED 0
#endif

#if defined(__linux__) && defined(__GLIBC__) && ! SORVADINE_SANITIZED
#define SORVADINE_REALTIME_WATCH 1
#else
#define SORVADINE_REALTIME_WATCH 0
#endif

/**
    Watches what a hosted plug-in's audio callback calls that may allocate,
    lock or wait: this program defines the C library's malloc and free, the
    C++ allocation operators, pthread's locks and waits, and the system calls
    that wait or do I/O, forwards each to the real one and, while the calling
    thread is inside the plug-in's callback (see InsideCallback), records it
    with its caller's address. Calls made by this program's own code (the
    framework's hosting code and the host's side of the plug-in interfaces)
    are only counted: they are the host's, not the plug-in's. The hosting
    code is compiled with -finstrument-functions, so that every call the
    plug-in makes into it while inside the callback is kept too, by function
    and call site (Report::hostEntries), with the watched calls the host made
    inside it.

    The plug-in's callback lock (the first mutex the plug-in's code takes in
    the callback) is counted, not recorded; every mutex the callback takes is
    tried first, to tell whether another thread held it; and locks of the
    callback lock by any other thread are recorded with their time, so that a
    test can show that no other thread held it while the audio thread ran.

    The recording needs no allocation, lock or system call of its own: the
    records live in fixed arrays and are read only after the watched span.
*/
class RealtimeWatch
{
public:
    enum class Kind : int
    {
        allocate,
        release,
        mutexLock,
        mutexUnlock,
        otherLock,
        wait,
        io,
        sleep,
        futex,
        memoryMap,
        numKinds
    };

    struct Call
    {
        Kind kind;
        std::string function; // e.g. "malloc", "pthread_mutex_lock"
        const void* caller = nullptr; // return address of the call
        const void* object = nullptr; // the mutex, for locks
        std::string callerObject; // the caller's function where its file names it, its file and offset
        std::int64_t block = -1; // the host's count of blocks when it happened
        bool contended = false; // a mutex that another thread held
    };

    struct ForeignLock
    {
        std::int64_t nanoseconds; // CLOCK_MONOTONIC
        std::string callerObject;
    };

    /** A function of the host's code that the plug-in called, from one call site. */
    struct HostEntry
    {
        const void* function = nullptr;
        const void* site = nullptr; // return address in the plug-in's code
        std::string functionName, siteName; // as callerObject
        std::int64_t count = 0; // times called
        std::int64_t watchedCalls = 0; // calls the watch watches, made inside it
        std::int64_t firstBlock = -1;
    };

    struct Report
    {
        std::vector<Call> calls; // in the callback, at most a few thousand kept
        std::int64_t numCalls = 0; // all of them, kept or not
        std::int64_t numHostCalls = 0; // made by the host's own code, not kept
        const void* callbackLock = nullptr;
        std::int64_t callbackLockLocks = 0, callbackLockUnlocks = 0; // in the callback
        std::int64_t callbackLockContended = 0; // times the callback found it taken
        std::vector<ForeignLock> foreignLocks; // of the callback lock, by other threads
        std::int64_t numForeignLocks = 0;
        std::vector<HostEntry> hostEntries; // one for each function and call site
        std::int64_t numHostEntries = 0; // calls into the host's code, all of them
    };

    /** False in builds without the watch (other systems, sanitizers). */
    static bool isAvailable() noexcept;

    /** Clears what was recorded and starts recording. */
    static void start() noexcept;

    /** Stops recording and hands over what was recorded. */
    static Report stop();

    /** The host's count of blocks, kept with every call recorded. */
    static void setBlock (std::int64_t block) noexcept;

    static std::int64_t now() noexcept;

    static const char* nameOf (Kind kind) noexcept;

    /** Marks the calling thread as inside the plug-in's callback while it lives. */
    class InsideCallback
    {
    public:
        InsideCallback() noexcept;
        ~InsideCallback();

        InsideCallback (const InsideCallback&) = delete;
        InsideCallback& operator= (const InsideCallback&) = delete;
    };
};

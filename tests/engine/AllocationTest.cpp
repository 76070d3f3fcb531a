// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/PluginProcessor.h"
#include "engine/PlainValue.h"
#include "tests/engine/MidiEvent.h"
#include "tests/support/TestPlayHead.h"

#include <gtest/gtest.h>

#include <new>

// Every heap allocation and release in the program goes through these: the
// global operator new and delete, and (because the framework's containers
// call malloc and realloc directly) the C allocation functions too, which
// pass on to glibc's own. Only what the thread inside a counted stretch does
// is counted, so the framework's other threads do not disturb the count.

extern "C"
{
    // glibc's own entry points. The replacements below have to call these, because calling malloc
    // or free would lead straight back into themselves.
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);
}

namespace
{
    // These start from constants, so they are ready for allocations made before main, when
    // counting is still off.
    thread_local bool counting = false;
    thread_local long allocations = 0;
    thread_local long releases = 0;

    void countAllocation() noexcept
    {
        if (counting)
            ++allocations;
    }
    // Freeing a null pointer releases nothing, so it is not counted.
    void countRelease (void* p) noexcept
    {
        if (counting && p != nullptr)
            ++releases;
    }

    // Calls glibc directly and not the malloc below, which would count the same request twice. A
    // size of 0 becomes 1, because operator new has to return a non-null pointer even then.
    void* allocate (std::size_t size)
    {
        countAllocation();

        if (auto* p = __libc_malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        countAllocation();

        if (auto* p = __libc_memalign ((std::size_t) alignment, size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }

    // Serves the aligned forms too, since glibc frees memory from memalign with the same call.
    void release (void* p) noexcept
    {
        countRelease (p);
        __libc_free (p);
    }

    /** Counts the heap traffic of this thread while it exists. */
    struct CountedStretch
    {
        // The totals are zeroed before counting starts. Stretches must not be nested: an inner one
        // would clear the outer one's totals and switch counting off when it ends.
        CountedStretch()
        {
            allocations = 0;
            releases = 0;
            counting = true;
        }
        ~CountedStretch() { counting = false; }
    };
}

extern "C"
{
    void* malloc (std::size_t size)
    {
        countAllocation();
        return __libc_malloc (size);
    }
    void* calloc (std::size_t n, std::size_t size)
    {
        countAllocation();
        return __libc_calloc (n, size);
    }
    // Counts as one allocation even if the block can grow where it is, because any realloc may
    // have to move it. No release is counted for the old block.
    void* realloc (void* p, std::size_t size)
    {
        countAllocation();
        return __libc_realloc (p, size);
    }
    void free (void* p)
    {
        countRelease (p);
        __libc_free (p);
    }
    void* memalign (std::size_t a, std::size_t size)
    {
        countAllocation();
        return __libc_memalign (a, size);
    }
    void* aligned_alloc (std::size_t a, std::size_t size)
    {
        countAllocation();
        return __libc_memalign (a, size);
    }

    // Unlike the others, this one hands the block back through its first argument and reports
    // failure by its return value.
    int posix_memalign (void** result, std::size_t a, std::size_t size)
    {
        countAllocation();
        *result = __libc_memalign (a, size);
        return *result != nullptr ? 0 : 12;
    }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// The nothrow forms reuse allocate() and turn its exception into null. As they are noexcept, an
// exception that got out would end the program.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
// The sized forms ignore the size, since glibc keeps track of it. They are replaced as well so
// that every form of delete matches the replaced new.
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }

// The control for the next test: a count of zero there means something only if the hooks are shown
// to see real heap use.
TEST (EngineAllocation, CounterSeesHeapUse)
{
    // A MIDI buffer with no room allocates when it takes an event and frees
    // when it goes; so do a string and a plain new.
    long allocated = 0, released = 0;

    {
        CountedStretch stretch;

        {
            juce::MidiBuffer grows;
            grows.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            juce::String text ("a string long enough to need the heap");
            auto* p = new std::vector<int> (100);
            delete p;
        }

        // Read after the inner block has closed, so the releases made by its destructors are
        // included, and before the assertions, which may allocate themselves.
        allocated = allocations;
        released = releases;
    }

    // Lower bounds, because the exact number depends on how the containers grow. The vector alone
    // takes two allocations, one for the object and one for its elements.
    EXPECT_GE (allocated, 3);
    EXPECT_GE (released, 3);
}

TEST (EngineAllocation, NoHeapUseInProcessBlock)
{
    SorvadineAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);

    auto set = [&] (const char* id, float raw)
    { setPlainValue (processor.parameters, id, raw); };

    // A high note rate, nearly the whole note range and every pitch class on make the blocks as
    // busy as the claim needs.
    set ("notesPerSecond", 500);
    set ("noteRangeLowerLimit", 1);
    set ("noteRangeUpperLimit", 127);

    for (auto* id : NoteQuantiser::pitchClassIds)
        set (id, 1.0f);

    TestPlayHead head;

    // Everything a host allocates is made up front: buffers of every length
    // used, and a MIDI buffer with room for the busiest block.
    const int lengths[] { 512, 0, 1, 100, 2048, 513, 4096, 64 };
    // No channels, as only the length of a block matters here. The lengths include 0, 1 and
    // several above the 512 given to prepareToPlay, so a larger block must not allocate either.
    std::vector<juce::AudioBuffer<float>> buffers;

    for (auto n : lengths)
        buffers.emplace_back (0, n);

    juce::MidiBuffer midi;
    // Reserves 65536 bytes. clear() keeps that room, so adding events inside a counted stretch
    // need not grow the buffer.
    midi.ensureSize (1 << 16);
    const EventList incoming { { 0, 3, { 0x91, 40, 99 } }, { 50, 3, { 0xb0, 7, 1 } } };

    struct Phase
    {
        const char* what;
        float noteLength;
        juce::AudioPlayHead* playHead;
        bool playing;
        int numBlocks;
        bool bypassed = false;
        float seed = 1024.0f;
    };

    // The order matters, as one processor runs through all phases: the stop and the bypass release
    // notes started in the phase before. The eight lengths add up to 7334 samples, so 600 blocks
    // are 75 rounds, about 12.5 s at 44.1 kHz, enough for 10 s notes to run out as well as start.
    const Phase phases[] {
        { "zero-length notes, no play head", 0.0f, nullptr, true, 300 },
        { "10 s notes, no play head", 10.0f, nullptr, true, 600 },
        { "10 s notes, playing", 10.0f, &head, true, 300 },
        { "stopped: every sounding note released", 10.0f, &head, false, 5 },
        { "stopped, new seed", 10.0f, &head, false, 5, false, 5.0f },
        { "playing again", 10.0f, &head, true, 300, false, 5.0f },
        { "bypassed: every sounding note released", 10.0f, &head, false, 5, true },
        { "playing after the bypass", 10.0f, &head, true, 300 },
        { "no position", 10.0f, &head, true, 50 },
    };

    long totalNotes = 0;
    size_t maxPending = 0;

    for (const auto& phase : phases)
    {
        set ("noteLength", phase.noteLength);
        set ("noiseGenerationSeed", phase.seed);
        processor.setPlayHead (phase.playHead);
        // The play head keeps running during the bypass, so the notes released there are due to
        // the bypass and not to a stop.
        head.playing = phase.playing || phase.bypassed;
        head.hasPosition = juce::String (phase.what) != "no position";

        for (int block = 0; block < phase.numBlocks; ++block)
        {
            auto& buffer = buffers[(size_t) block % buffers.size()];
            midi.clear();
            addTo (midi, incoming);

            long allocated = 0, released = 0;

            {
                // Only the processing call is inside the stretch. Filling the buffer, the
                // assertions and their messages may use the heap freely.
                CountedStretch stretch;
                if (phase.bypassed)
                    processor.processBlockBypassed (buffer, midi);
                else
                    processor.processBlock (buffer, midi);

                allocated = allocations;
                released = releases;
            }

            ASSERT_EQ (allocated, 0) << phase.what << ", block " << block;
            ASSERT_EQ (released, 0) << phase.what << ", block " << block;

            // 0x90 is a note-on for channel 1. The incoming note uses 0x91, channel 2, so it is
            // not counted as a generated one.
            for (const auto meta : midi)
                totalNotes += (meta.data[0] == 0x90) ? 1 : 0;

            // Takes off the two incoming events, which relies on the processor passing them
            // through. What remains in a stopped or bypassed block is the processor's own output,
            // largest when all sounding notes end together.
            if (! phase.playing)
                maxPending = std::max (maxPending, (size_t) midi.getNumEvents() - incoming.size());
        }
    }

    // The run really was busy: many notes, and a stop that ended a full set of sounding notes.
    EXPECT_GT (totalNotes, 5000);
    // Without this, the release phases could pass with hardly a note sounding and would say
    // nothing about a full set.
    EXPECT_GE (maxPending, 100u);
}

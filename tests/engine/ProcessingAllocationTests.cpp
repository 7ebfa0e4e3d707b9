// processBlock must never allocate or free: the global allocation functions of this test binary count
// calls made while the current thread has forbidden them.

#include "ProcessingHarness.h"

#include <cstdlib>
#include <new>
#include <thread>

namespace
{
// Thread-local, so only allocations on the thread under test count. forbidden is a depth, so it
// stays above zero while any guard on this thread lives.
thread_local int forbidden = 0;
thread_local int violations = 0;

// Marked unused because sanitized builds compile out every replacement that calls it.
[[maybe_unused]] void noteAllocation() noexcept
{
    if (forbidden > 0)
        ++violations;
}

/** Counts allocations made on this thread while it lives. */
struct AllocationGuard
{
    // Each guard starts the count from zero, so count reports the calls made since the latest
    // guard on this thread was made.
    AllocationGuard() noexcept
    {
        violations = 0;
        ++forbidden;
    }
    // Lifts this guard's ban; the count stays readable until the next guard resets it.
    ~AllocationGuard() { --forbidden; }
    int count() const noexcept { return violations; }
};
} // namespace

// Sanitizer runtimes own the allocation functions; their builds skip these tests.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZAN_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ZAN_SANITIZED_BUILD 1
#endif
#endif

#if !defined(ZAN_SANITIZED_BUILD)
// The C allocator too: the framework's heap blocks call malloc directly.
#if defined(__GLIBC__)
extern "C"
{
    // glibc's internal entry points: the replacements forward to them so they do not call
    // themselves.
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void __libc_free (void*);

    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, size_t size)
    {
        noteAllocation();
        return __libc_realloc (p, size);
    }

    // Freeing null does nothing, so it is not counted; the delete operators below follow the same
    // rule.
    void free (void* p)
    {
        if (p != nullptr)
            noteAllocation();
        __libc_free (p);
    }
}
#endif

// Counts, then allocates through std::malloc, which in glibc builds is the replaced malloc and
// counts a second time; the tests compare the count against zero, so counting twice changes no
// result.
void* operator new (std::size_t size)
{
    noteAllocation();
    // A request of size 0 is raised to 1, so a zero-size new still returns a distinct non-null
    // pointer.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    // The throwing form must not return null, so a failed malloc becomes std::bad_alloc.
    throw std::bad_alloc();
}

// The array forms forward to the single forms, so each request is counted there once.
void* operator new[] (std::size_t size)
{
    return operator new (size);
}
// The nothrow form returns whatever malloc gives, null included, instead of throwing.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new (size, tag);
}

void operator delete (void* p) noexcept
{
    if (p != nullptr)
        noteAllocation();
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    operator delete (p);
}
// The sized forms ignore the size and forward to the plain delete.
void operator delete (void* p, std::size_t) noexcept
{
    operator delete (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    operator delete (p);
}
void operator delete (void* p, const std::nothrow_t&) noexcept
{
    operator delete (p);
}
void operator delete[] (void* p, const std::nothrow_t&) noexcept
{
    operator delete (p);
}
#endif

// Sanitizer runtimes own the allocation functions: these checks run in the plain build only.
#if !defined(ZAN_SANITIZED_BUILD)
namespace
{
// A mode under test: its label, the side-chain channel count given to makeProcessor, a setup run
// once, a hook run before each block, and a per-block choice of bypassed processing.
struct Scenario
{
    const char* what;
    int sideChainChannels;
    void (*configure) (ZanOrvoAudioProcessor&);
    void (*betweenBlocks) (ZanOrvoAudioProcessor&, int block);
    // A captureless lambda converts to the function pointer, so by default no block is bypassed.
    bool (*bypassed) (int block) = [] (int) { return false; };
};

// No-op setup and per-block hooks for scenarios that need neither.
void nothing (ZanOrvoAudioProcessor&) {}
void noChange (ZanOrvoAudioProcessor&, int) {}
} // namespace

TEST_F (ProcessingTest, ProcessBlockNeverAllocatesInAnyMode)
{
    const Scenario scenarios[] = {
        { "plain", 0, nothing, noChange },
        { "plain with meters", 0, [] (ZanOrvoAudioProcessor& p) { p.editorOpen.store (true); }, noChange },
        { "feedback", 0, [] (ZanOrvoAudioProcessor& p) { setPlain (p, FEEDBACK_ID, 1.0f); }, noChange },
        { "audition", 0,
          [] (ZanOrvoAudioProcessor& p)
          {
              p.auditionOn.store (true);
              p.updateModeIndex();
          },
          noChange },
        { "look-ahead", 0, [] (ZanOrvoAudioProcessor& p) { lookAheadOn (p, 5.0f); }, noChange },
        { "look-ahead feedback with meters", 0,
          [] (ZanOrvoAudioProcessor& p)
          {
              setPlain (p, FEEDBACK_ID, 1.0f);
              p.editorOpen.store (true);
              lookAheadOn (p, 20.0f);
          },
          noChange },
        { "look-ahead audition", 0,
          [] (ZanOrvoAudioProcessor& p)
          {
              p.auditionOn.store (true);
              lookAheadOn (p, 5.0f);
          },
          noChange },
        { "side-chain filter frequency changes", 0, nothing,
          [] (ZanOrvoAudioProcessor& p, int block) { setPlain (p, FILTER_FREQ_ID, 200.0f + 900.0f * (float)block); } },
        { "threshold and gains ramping", 0, nothing,
          [] (ZanOrvoAudioProcessor& p, int block)
          {
              setPlain (p, THRESHOLD_ID, block % 2 == 0 ? -30.0f : -10.0f);
              setPlain (p, OUTPUT_ID, block % 2 == 0 ? -3.0f : 3.0f);
              setPlain (p, DRYWET_ID, block % 2 == 0 ? 40.0f : 90.0f);
          } },
        { "heavy compression", 0, [] (ZanOrvoAudioProcessor& p) { setPlain (p, THRESHOLD_ID, -40.0f); }, noChange },
        { "heavy compression with feedback", 0,
          [] (ZanOrvoAudioProcessor& p)
          {
              setPlain (p, THRESHOLD_ID, -40.0f);
              setPlain (p, FEEDBACK_ID, 1.0f);
          },
          noChange },
        { "heavy compression with look-ahead", 0,
          [] (ZanOrvoAudioProcessor& p)
          {
              setPlain (p, THRESHOLD_ID, -40.0f);
              lookAheadOn (p, 5.0f);
          },
          noChange },
        { "threshold ramping with look-ahead and feedback", 0,
          [] (ZanOrvoAudioProcessor& p)
          {
              setPlain (p, FEEDBACK_ID, 1.0f);
              lookAheadOn (p, 5.0f);
          },
          [] (ZanOrvoAudioProcessor& p, int block) { setPlain (p, THRESHOLD_ID, block % 2 == 0 ? -40.0f : -10.0f); } },
        { "threshold ramping with feedback", 0, [] (ZanOrvoAudioProcessor& p) { setPlain (p, FEEDBACK_ID, 1.0f); },
          [] (ZanOrvoAudioProcessor& p, int block) { setPlain (p, THRESHOLD_ID, block % 2 == 0 ? -40.0f : -10.0f); } },
        { "look-ahead time moving", 0, nothing,
          [] (ZanOrvoAudioProcessor& p, int block) { lookAheadOn (p, block % 2 == 0 ? 2.0f : 18.0f); } },
        { "switching on and off", 0, nothing,
          [] (ZanOrvoAudioProcessor& p, int block) { setPlain (p, ON_OFF_ID, block % 3 == 0 ? 0.0f : 1.0f); } },
        { "switched off with look-ahead", 0,
          [] (ZanOrvoAudioProcessor& p)
          {
              lookAheadOn (p, 5.0f);
              setPlain (p, ON_OFF_ID, 0.0f);
          },
          noChange },
        { "mono external side-chain", 1, [] (ZanOrvoAudioProcessor& p) { p.setSideChain (true); }, noChange },
        { "external side-chain missing, look-ahead", 0,
          [] (ZanOrvoAudioProcessor& p)
          {
              p.setSideChain (true);
              lookAheadOn (p, 5.0f);
          },
          noChange },
        { "host bypass with look-ahead", 0, [] (ZanOrvoAudioProcessor& p) { lookAheadOn (p, 5.0f); }, noChange,
          [] (int) { return true; } },
        { "host bypass switched on and off with look-ahead", 0,
          [] (ZanOrvoAudioProcessor& p) { lookAheadOn (p, 5.0f); }, noChange,
          [] (int block) { return block % 3 == 1; } },
    };

    for (const auto& scenario : scenarios)
    {
        auto p = makeProcessor (scenario.sideChainChannels);
        scenario.configure (*p);

        // The input count includes any side-chain channels, so noise is generated for every input
        // the processor reports.
        const int channels = p->getTotalNumInputChannels();
        const auto input = sweptNoise (channels, 12 * blockSize, 29);
        juce::AudioBuffer<float> buffer (channels, blockSize);
        juce::MidiBuffer midi;

        int allocations = 0;
        for (int block = 0; block < 12; ++block)
        {
            // The hook and the input copy run before the guard is made, so parameter changes and
            // buffer filling may allocate; only the processing call is checked.
            scenario.betweenBlocks (*p, block);
            for (int ch = 0; ch < channels; ++ch)
                buffer.copyFrom (ch, 0, input[(size_t)ch].data() + block * blockSize, blockSize);

            // A guard per block resets the count, so each block's calls are added once to the
            // total.
            AllocationGuard guard;
            if (scenario.bypassed (block))
                p->processBlockBypassed (buffer, midi);
            else
                p->processBlock (buffer, midi);
            allocations += guard.count();
        }
        EXPECT_EQ (allocations, 0) << scenario.what;
    }
}

TEST_F (ProcessingTest, PreparingAgainForAnotherBlockSizeOnTheAudioThreadNeverAllocates)
{
    // Ardour prepares again for a new buffer size on its audio engine's thread, between two blocks.
    for (const bool withLookAhead : { false, true })
    {
        auto p = makeProcessor();
        if (withLookAhead)
            lookAheadOn (*p, 5.0f);
        render (*p, sweptNoise (2, 4 * blockSize, 31));

        // Starts at -1 so that a thread which never reported would fail the check.
        int allocations = -1;
        // Run on a separate thread: with thread-local counters, only allocations made on that
        // thread while its guard lives are counted.
        std::thread engine (
            [&]
            {
                AllocationGuard guard;
                p->releaseResources();
                // Prepares for a block four times as long as the one used so far.
                p->prepareToPlay (sampleRate, 4 * blockSize);
                allocations = guard.count();
            });
        engine.join();
        EXPECT_EQ (allocations, 0) << (withLookAhead ? "look-ahead on" : "look-ahead off");
    }
}

TEST_F (ProcessingTest, TheAllocationCheckCatchesAnAllocation)
{
    // Shows the replacements are linked and counting; without them every other test here would
    // pass no matter what processBlock did.
    AllocationGuard guard;
    auto coefficients = juce::dsp::IIR::Coefficients<float>::makeHighPass (48000.0, 1000.0f, 0.5f);
    EXPECT_GT (guard.count(), 0) << "the framework's design allocates, and the check must see it";
}
#endif

// Peak memory of the state save and restore with the largest sample embedded, each measured in
// a fresh process of its own, so that one phase's high-water mark cannot hide another's.
//
//   thudwell_state_memory            writes the fixture, runs the three phases, prints a table
//   thudwell_state_memory save <wav> <state-out>
//   thudwell_state_memory restore-fresh <state>
//   thudwell_state_memory restore-replace <wav> <state>
//   thudwell_state_memory fixture <wav>       only writes the 64 MiB sample (for heap profilers)
//
// The peak is the process's maximum resident size (VmHWM, the figure getrusage reports as
// ru_maxrss), reset just before the measured call where the kernel allows it; the baseline is
// the resident size just before the call: the processor with whatever it already holds, and
// the state block that the host keeps.

#include "BenchSupport.h"

#include <juce_events/juce_events.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace
{
double residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return (double) resident * (double) sysconf (_SC_PAGESIZE);
}

bool resetPeak()
{
    std::ofstream clearRefs ("/proc/self/clear_refs");
    clearRefs << "5";
    clearRefs.flush();
    return clearRefs.good();
}

double peakBytes()
{
    std::ifstream status ("/proc/self/status");
    std::string line;

    while (std::getline (status, line))
        if (line.rfind ("VmHWM:", 0) == 0)
            return std::stod (line.substr (6)) * 1024.0;

    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_maxrss * 1024.0;
}

double maxRssBytes()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_maxrss * 1024.0;
}

std::unique_ptr<KickProcessor> makeProcessor()
{
    auto processor = std::make_unique<KickProcessor>();
    processor->setRateAndBufferSizeDetails (bench::hostRate, bench::blockFrames);
    processor->prepareToPlay (bench::hostRate, bench::blockFrames);
    return processor;
}

constexpr double mib = 1024.0 * 1024.0;

// One phase: prints "phase seconds baselineMiB peakMiB peakAboveMiB afterMiB peakWasReset".
template <typename Operation>
int measure (const char* phase, Operation&& operation)
{
    const auto baseline = residentBytes();
    const bool wasReset = resetPeak();
    const auto start = std::chrono::steady_clock::now();
    const bool ok = operation();
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    const auto peak = wasReset ? peakBytes() : maxRssBytes();
    const auto after = residentBytes();

    std::printf ("%-16s %8.3f %10.1f %10.1f %12.1f %10.1f %s%s\n",
                 phase,
                 seconds,
                 baseline / mib,
                 peak / mib,
                 (peak - baseline) / mib,
                 after / mib,
                 wasReset ? "yes" : "no",
                 ok ? "" : "  FAILED");
    return ok ? 0 : 1;
}

bool restoreBrings (KickProcessor& processor, const juce::MemoryBlock& block)
{
    const auto generation = processor.sampleGeneration.load();
    processor.setStateInformation (block.getData(), (int) block.getSize());
    const auto sample = processor.getCurrentSample();
    return processor.sampleGeneration.load() == generation + 1 && sample != nullptr
           && sample->buffer.getNumSamples() == 10000000;
}

int runPhase (const juce::StringArray& args)
{
    const auto phase = args[1];

    if (phase == "fixture" && args.size() == 3)
        return bench::writeLargestSample (juce::File (args[2])) ? 0 : 2;

    if (phase == "save" && args.size() == 4)
    {
        auto processor = makeProcessor();
        if (! processor->loadSampleFile (juce::File (args[2])))
            return 2;

        juce::MemoryBlock block;
        const auto result = measure ("save", [&]
                                     {
            processor->getStateInformation (block);
            return block.getSize() > 0; });
        return juce::File (args[3]).replaceWithData (block.getData(), block.getSize()) ? result : 2;
    }

    if (phase == "restore-fresh" && args.size() == 3)
    {
        auto processor = makeProcessor();
        juce::MemoryBlock block;
        if (! juce::File (args[2]).loadFileAsData (block))
            return 2;

        return measure ("restore-fresh", [&]
                        { return restoreBrings (*processor, block); });
    }

    if (phase == "restore-replace" && args.size() == 4)
    {
        auto processor = makeProcessor();
        juce::MemoryBlock block;
        if (! processor->loadSampleFile (juce::File (args[2])) || ! juce::File (args[3]).loadFileAsData (block))
            return 2;

        return measure ("restore-replace", [&]
                        { return restoreBrings (*processor, block); });
    }

    std::fprintf (stderr, "unknown phase\n");
    return 2;
}

int runAll()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("thudwell-memory", "", false);
    folder.createDirectory();
    const auto wav = folder.getChildFile ("largest.wav");
    const auto stateFile = folder.getChildFile ("state.bin");
    int result = 0;

    if (! bench::writeLargestSample (wav))
    {
        std::fprintf (stderr, "could not write %s\n", wav.getFullPathName().toRawUTF8());
        result = 2;
    }
    else
    {
        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
        std::printf ("%-16s %8s %10s %10s %12s %10s %s\n", "phase", "seconds", "base MiB", "peak MiB", "above MiB", "after MiB", "peak reset");
        std::fflush (stdout);

        const juce::StringArray phases[] = {
            { self, "save", wav.getFullPathName(), stateFile.getFullPathName() },
            { self, "restore-fresh", stateFile.getFullPathName() },
            { self, "restore-replace", wav.getFullPathName(), stateFile.getFullPathName() },
        };

        for (const auto& phase : phases)
        {
            juce::ChildProcess child;
            if (! child.start (phase))
                return 2;

            std::fputs (child.readAllProcessOutput().toRawUTF8(), stdout);
            std::fflush (stdout);
            if (child.getExitCode() != 0)
                result = 1;
        }
    }

    folder.deleteRecursively();
    return result;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 0; i < argc; ++i)
        args.add (argv[i]);

    return args.size() == 1 ? runAll() : runPhase (args);
}

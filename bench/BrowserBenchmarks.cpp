// The sample browser on a folder of the size users really have: 10,000 samples (and a few
// other files) scanned and sorted, and one search keystroke over the 10,000 rows. Both run on
// the message thread, so they hold up the window while they run.

#include "editor/SampleFolder.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int sampleFiles = 10000;

// A folder of empty files named the way sample packs name them: packs, numbered takes,
// mixed case and extensions, and some files the browser skips.
struct LargeFolder
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("thudwell-bench-browser", "", false);
    bool ok = false;

    LargeFolder()
    {
        ok = folder.createDirectory().wasOk();
        const char* packs[] = { "Punchy", "Deep 808", "Tight", "Analog", "Distorted", "Room", "Sub", "Click" };
        const char* extensions[] = { ".wav", ".WAV", ".aif", ".flac", ".aiff" };

        for (int i = 0; ok && i < sampleFiles; ++i)
        {
            const auto name = juce::String ("Kick ") + packs[i % 8] + " " + juce::String (i / 8 + 1)
                              + (i % 3 == 0 ? " (hard)" : "") + extensions[i % 5];
            ok = folder.getChildFile (name).create().wasOk();
        }

        for (int i = 0; ok && i < 200; ++i)
            ok = folder.getChildFile ("notes " + juce::String (i) + ".txt").create().wasOk();
    }

    ~LargeFolder() { folder.deleteRecursively(); }

    static LargeFolder& get()
    {
        static LargeFolder instance;
        return instance;
    }
};

void BM_ScanAndSortFolder (benchmark::State& state)
{
    auto& fixture = LargeFolder::get();
    if (! fixture.ok)
    {
        state.SkipWithError ("the folder could not be written");
        return;
    }

    for (auto _ : state)
    {
        auto files = SampleFolder::scan (fixture.folder);
        benchmark::DoNotOptimize (files.size());
        if (files.size() != sampleFiles)
            state.SkipWithError ("the scan missed files");
    }
}

// One character typed after "808": every row is tested again and the loaded row looked up.
void BM_SearchKeystroke (benchmark::State& state)
{
    auto& fixture = LargeFolder::get();
    const auto files = SampleFolder::scan (fixture.folder);
    const auto loadedPath = files[files.size() / 2].getFullPathName();
    juce::Array<juce::File> rows;

    for (auto _ : state)
    {
        const auto row = SampleFolder::filter (files, "808 1", loadedPath, rows);
        benchmark::DoNotOptimize (row);
    }

    state.counters["rows"] = (double) rows.size();
}
} // namespace

BENCHMARK (BM_ScanAndSortFolder)->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (BM_SearchKeystroke)->Unit (benchmark::kMillisecond)->MinTime (0.5);

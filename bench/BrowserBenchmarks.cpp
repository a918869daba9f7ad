// The sample browser on a folder of the size users really have: 10,000 samples (and a few
// other files) scanned and sorted, and one search keystroke over the 10,000 rows. Both run on
// the message thread, so they hold up the window while they run.

#include "editor/SampleFolder.h"
#include "processor/KickProcessor.h"
#include "support/AudioFileBytes.h"
#include "support/KickEditorTestAccess.h"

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

// The same keystroke through the window: the search box's callback rebuilds the rows, updates
// the list box and selects the loaded sample's row.
void BM_EditorSearchKeystroke (benchmark::State& state)
{
    auto& fixture = LargeFolder::get();
    KickProcessor processor;
    KickEditor editor (processor);
    KickEditorTestAccess ui (editor);
    ui.rescan (fixture.folder);

    // The folder's files are empty; the loaded sample only names one of them.
    const auto loaded = ui.allFiles()[ui.allFiles().size() / 2];
    juce::AudioBuffer<float> kick (1, 4800);
    kick.clear();
    processor.loadSampleFromMemory (makeWavBytes (kick, 48000.0, 16), loaded.getFileName(), loaded.getFullPathName());
    ui.tick();

    bool longer = true;
    for (auto _ : state)
    {
        // Alternate between typing a character and deleting it, as someone trying names does.
        ui.searchBox().setText (longer ? "808 1" : "808 ", false);
        ui.searchBox().onTextChange();
        longer = ! longer;
    }

    state.counters["rows"] = (double) ui.rows().size();
    if (processor.getCurrentSample() == nullptr || processor.getCurrentSample()->path != loaded.getFullPathName())
        state.SkipWithError ("the loaded sample is not the one selected");
}
} // namespace

BENCHMARK (BM_ScanAndSortFolder)->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (BM_SearchKeystroke)->Unit (benchmark::kMillisecond)->MinTime (0.5);
BENCHMARK (BM_EditorSearchKeystroke)->Unit (benchmark::kMillisecond)->MinTime (0.5);

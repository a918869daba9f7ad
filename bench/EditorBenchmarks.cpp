// The window's steady cost: one 25 Hz refresh tick while nothing new was loaded, and one full
// repaint of the window at its opening size into a software image.

#include "BenchSupport.h"

#include "support/KickEditorTestAccess.h"

namespace
{
// A window showing a loaded sample with playback running, so that every view has its
// content and the switches light their knobs.
struct ShowingEditor
{
    ShowingEditor()
    {
        const auto kick = bench::makeKick (48000, bench::hostRate);
        processor.setRateAndBufferSizeDetails (bench::hostRate, bench::blockFrames);
        processor.prepareToPlay (bench::hostRate, bench::blockFrames);
        loaded = processor.loadSampleFromMemory (makeWavBytes (kick, bench::hostRate, 24), "kick.wav", "/tmp/kick.wav");

        for (const auto* id : { "eqOn", "transientOn", "bassMonoOn" })
            processor.parameters.getParameter (id)->setValueNotifyingHost (1.0f);

        juce::AudioBuffer<float> block (2, bench::blockFrames);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
        processor.processBlock (block, midi);

        editor = std::make_unique<KickEditor> (processor);
    }

    KickProcessor processor;
    std::unique_ptr<KickEditor> editor;
    bool loaded = false;
};

void BM_RefreshTick (benchmark::State& state)
{
    ShowingEditor showing;
    if (! showing.loaded)
    {
        state.SkipWithError ("the sample did not load");
        return;
    }

    KickEditorTestAccess ui (*showing.editor);
    for (auto _ : state)
        ui.tick();
}

void BM_FullRepaint (benchmark::State& state)
{
    ShowingEditor showing;
    auto& editor = *showing.editor;
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
    }

    state.counters["width"] = editor.getWidth();
    state.counters["height"] = editor.getHeight();
}

// The first repaint at a new size also draws the backdrop that later repaints copy.
void BM_FirstRepaintAfterResize (benchmark::State& state)
{
    ShowingEditor showing;
    auto& editor = *showing.editor;
    juce::Image image (juce::Image::ARGB, 1152, 774, true, juce::SoftwareImageType());
    bool wider = false;

    for (auto _ : state)
    {
        editor.setSize (wider ? 1152 : 1151, 774);
        wider = ! wider;
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
    }
}
} // namespace

BENCHMARK (BM_RefreshTick)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_FullRepaint)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FirstRepaintAfterResize)->Unit (benchmark::kMillisecond);

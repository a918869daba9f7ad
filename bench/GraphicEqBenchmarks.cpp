// The graphic EQ's two message-thread costs: the spectrum tick (25 times a second) with a new
// block each time, and one paint at the editor's default scale into a software image.

#include "BenchSupport.h"

#include "editor/GraphicEQ.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace
{
constexpr float defaultEditorScale = 0.9f;

void setParameter (KickProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// A processor whose hand-off holds a block of a kick, and the view at the editor's size with
// its bands moved off 0 dB, so that every curve has real work.
struct EqBench
{
    EqBench()
    {
        eq->setSize (820, 133);
        setParameter (*processor, "eqOn", 1.0f);
        setParameter (*processor, "lowDb", 6.0f);
        setParameter (*processor, "midHz", 420.0f);
        setParameter (*processor, "midDb", -7.5f);
        setParameter (*processor, "midQ", 2.5f);
        setParameter (*processor, "highDb", 4.0f);

        const auto kick = bench::makeKick (SpectrumFifo::blockFrames, bench::hostRate);
        for (int i = 0; i < SpectrumFifo::blockFrames; ++i)
            processor->spectrumFifo.push (kick.getSample (0, i), kick.getSample (1, i), bench::hostRate);
    }

    std::unique_ptr<KickProcessor> processor = std::make_unique<KickProcessor>();
    std::unique_ptr<GraphicEQ> eq = std::make_unique<GraphicEQ> (*processor);
};

// The block stays in the hand-off; raising the flag again hands the view a "new" one, so every
// tick copies and analyses a full block, as while a kick plays.
void BM_GraphicEqUpdateSpectrum (benchmark::State& state)
{
    EqBench rig;

    for (auto _ : state)
    {
        rig.processor->spectrumFifo.readyFlag.store (true, std::memory_order_release);
        rig.eq->updateSpectrum();
    }
}

void BM_GraphicEqPaint (benchmark::State& state)
{
    EqBench rig;
    rig.eq->updateSpectrum();

    juce::Image image (juce::Image::ARGB,
                       juce::roundToInt (820 * defaultEditorScale),
                       juce::roundToInt (133 * defaultEditorScale),
                       true,
                       juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (defaultEditorScale));
        rig.eq->paint (g);
    }
}
} // namespace

BENCHMARK (BM_GraphicEqUpdateSpectrum)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_GraphicEqPaint)->Unit (benchmark::kMicrosecond);

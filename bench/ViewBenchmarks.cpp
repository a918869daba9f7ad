#include "BenchSupport.h"
#include "editor/KickMeter.h"
#include "editor/KickWave.h"

#include <juce_gui_basics/juce_gui_basics.h>

// One paint of a view as the window draws it at its opening size (scale 0.9 of the canvas),
// into a software image: the editor repaints both views on every 25 Hz tick.
namespace
{
constexpr float windowScale = 0.9f;

juce::Image imageFor (const juce::Component& view)
{
    return juce::Image (juce::Image::ARGB,
                        juce::roundToInt ((float) view.getWidth() * windowScale),
                        juce::roundToInt ((float) view.getHeight() * windowScale),
                        true,
                        juce::SoftwareImageType());
}

void paintScaled (juce::Component& view, juce::Image& image)
{
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (windowScale));
    view.paintEntireComponent (g, false);
}

void BM_PaintWave (benchmark::State& state)
{
    KickProcessor processor;
    KickWave wave (processor);
    wave.setSize (820, 147);

    // A 600 ms stereo kick, part of it played, with a fade and the playhead inside it.
    auto sample = std::make_shared<KickSample>();
    sample->sampleRate = bench::hostRate;
    sample->buffer = bench::makeKick (28800, bench::hostRate);
    sample->overview = buildOverview (sample->buffer);
    wave.sample = sample;

    processor.parameters.getRawParameterValue ("start")->store (30.0f);
    processor.parameters.getRawParameterValue ("length")->store (400.0f);
    processor.parameters.getRawParameterValue ("fade")->store (120.0f);
    processor.parameters.getRawParameterValue ("pitch")->store (3.0f);
    processor.playheadPosition.store (9000.0);

    auto image = imageFor (wave);

    for (auto _ : state)
    {
        paintScaled (wave, image);
        benchmark::DoNotOptimize (image.getPixelData());
    }
}

void BM_PaintMeter (benchmark::State& state)
{
    KickProcessor processor;
    KickMeter meter (processor);
    meter.setSize (136, 658);

    // Lit, dim and dark segments on both bars, every readout showing a number.
    processor.meterPeakLeft.store (0.8f);
    processor.meterPeakRight.store (0.6f);
    processor.meterRmsLeft.store (0.3f);
    processor.meterRmsRight.store (0.25f);
    processor.meterMaxPeak.store (0.95f);
    processor.meterClip.store (false);

    auto image = imageFor (meter);

    for (auto _ : state)
    {
        paintScaled (meter, image);
        benchmark::DoNotOptimize (image.getPixelData());
    }
}
}

BENCHMARK (BM_PaintWave)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_PaintMeter)->Unit (benchmark::kMicrosecond);

#include "editor/KickWave.h"

#include "processor/KickProcessor.h"

#include <cmath>
#include <limits>

namespace
{
// Clamps into [low, high], with NaN taken as low: the plot's positions must stay inside it
// whatever the atomics hold.
double within (double value, double low, double high)
{
    if (! (value >= low))
        return low;

    return value > high ? high : value;
}
}

KickWave::KickWave (KickProcessor& processorToShow)
    : processor (&processorToShow)
{
}

KickWave::~KickWave() = default;

void KickWave::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    const auto frame = juce::Rectangle<float> ((float) bounds.getX() + 1.0f,
                                               (float) bounds.getY() + 1.0f,
                                               juce::jmax ((float) bounds.getWidth() - 2.0f, 0.0f),
                                               juce::jmax ((float) bounds.getHeight() - 2.0f, 0.0f));

    const auto left = frame.getX() + 16.0f;
    const auto top = frame.getY() + 25.0f;
    const auto plotWidth = juce::jmax (frame.getWidth() - 32.0f, 0.0f);
    const auto plotHeight = juce::jmax (frame.getHeight() - 50.0f, 0.0f);
    const auto bottom = top + plotHeight;
    const auto centre = top + plotHeight / 2.0f;

    g.setColour (juce::Colour (0xff0d1721));
    g.fillRoundedRectangle (frame, 10.0f);

    g.setColour (juce::Colours::white.withAlpha (0.08f));

    for (int i = 0; i <= 8; ++i)
        g.drawVerticalLine ((int) (left + (float) i * plotWidth * 0.125f), top, bottom);

    g.drawHorizontalLine ((int) centre, left, left + plotWidth);

    if (sample == nullptr)
    {
        g.setColour (juce::Colours::lightgrey);
        g.drawText ("Drag a kick here or open a folder", frame, juce::Justification::centred, true);
        return;
    }

    const auto sampleRate = sample->sampleRate;
    const auto duration = (double) sample->buffer.getNumSamples() * 1000.0 / sampleRate;

    // A sample without duration has no time axis to draw on.
    if (! (duration > 0.0 && std::isfinite (duration)))
        return;

    // The settings the voices play: a value that is not a number reads as its default.
    const auto settings = processor->readVoiceSettings();
    const auto ratio = std::pow (2.0, settings.pitch / 12.0);
    const auto maxTime = std::numeric_limits<double>::max();

    const auto start = within (settings.start, 0.0, duration);
    const auto played = within (juce::jmin ((duration - start) / ratio, settings.length), 0.0, maxTime);
    const auto end = within (start + played * ratio, start, duration);
    const auto fadeStart = within (end - juce::jmin (settings.fade, played) * ratio, start, end);

    const auto xOf = [&] (double time)
    { return left + plotWidth * (float) (time / duration); };

    const auto xStart = xOf (start);
    const auto xEnd = xOf (end);
    const auto xFade = xOf (fadeStart);

    g.setColour (juce::Colour (0xff31d5f1).withAlpha (0.08f));
    g.fillRect (xStart, top, xEnd - xStart, plotHeight);

    // Values beyond full scale are drawn up to the plot's edge, not across the labels.
    const auto yOf = [&] (float value)
    {
        const auto y = centre - (std::isnan (value) ? 0.0f : value) * plotHeight * 0.43f;
        return juce::jlimit (top, bottom, y);
    };

    for (int i = 0; i < KickSample::overviewColumns; ++i)
    {
        const auto [minimum, maximum] = sample->overview[(size_t) i];
        const auto columnTime = (double) i * duration / (double) KickSample::overviewColumns;
        const auto isPlayed = start <= columnTime && columnTime <= end;
        const auto x = left + plotWidth * (float) i / (float) KickSample::overviewColumns;

        // A vertical line 1.2 wide is this rectangle; filled as one it rasterises about five
        // times faster than as a line's path under the window's scale, to the same pixels.
        const auto yTop = yOf (maximum);
        g.setColour (isPlayed ? juce::Colour (0xff31d5f1) : juce::Colour (0xff3b4a57));
        g.fillRect (juce::Rectangle<float> (x - 0.6f, yTop, 1.2f, yOf (minimum) - yTop));
    }

    g.setColour (juce::Colour (0xffffbd69).withAlpha (0.1f));
    g.fillRect (xFade, top, xEnd - xFade, plotHeight);

    g.setColour (juce::Colour (0xffffbd69));
    g.drawLine (xStart, top + 3.0f, xFade, top + 3.0f, 2.0f);
    g.drawLine (xFade, top + 3.0f, xEnd, bottom - 3.0f, 2.0f);
    g.drawVerticalLine ((int) xEnd, top, bottom);

    g.setColour (juce::Colour (0xff31d5f1));
    g.drawVerticalLine ((int) xStart, top, bottom);

    const auto position = processor->playheadPosition.load();

    if (position >= 0.0)
    {
        // A position past the sample's end stands at the plot's right edge.
        const auto time = within (position * 1000.0 / sampleRate, 0.0, duration);
        g.setColour (juce::Colours::white.withAlpha (0.85f));
        g.drawVerticalLine ((int) xOf (time), top, bottom);
    }

    g.setColour (juce::Colours::lightgrey);
    g.setFont (12.0f);

    const auto height = getHeight();

    for (int i = 0; i < 5; ++i)
    {
        const auto tickX = (int) ((double) left + (double) ((float) i * plotWidth) / 5.0);
        g.drawText (juce::String ((double) i * duration / 5.0), tickX, height - 22, 65, 18, juce::Justification::left, true);
    }

    g.drawText (juce::String (duration, 1) + " ms", (int) (left + plotWidth - 110.0f), height - 22, 110, 18, juce::Justification::right, true);
    g.drawText ("End: " + juce::String (played, 1) + " ms  |  fade included", 16, 5, getWidth() - 32, 18, juce::Justification::right, true);
}

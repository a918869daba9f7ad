/*
 * Draws the stereo output meter out of linear gains that it turns into decibels. The parts under
 * the bars are placed from the bars' lower end, which keeps a fixed distance from the component's
 * bottom, so a change of height stretches the bars alone. Scale labels and level markers take
 * their positions from one function, and the segments use its inverse, which keeps them aligned.
 */
#include "editor/KickMeter.h"

#include "processor/KickProcessor.h"

#include <cmath>

namespace
{
// The height at which 0 dB stands; the headings above it end at 51.
constexpr float scaleTop = 70.0f;

// The level floor also takes a NaN to the floor, so no position derives from one.
float atLeastFloor (float level)
{
    // The floor lies far below the scale's -60 dB, so a silent channel sits at the very bottom.
    return level > 1.0e-6f ? level : 1.0e-6f;
}

juce::String readoutText (float level)
{
    // A gain of 0.5 reads "-6.0". At or below 0.00001, which is -100 dB, and for a NaN, dashes
    // appear instead.
    return level > 1.0e-5f ? juce::String (juce::Decibels::gainToDecibels (level), 1) : juce::String ("--");
}
}

// Keeps a pointer to the processor, which must therefore outlive this component.
KickMeter::KickMeter (KickProcessor& processorToShow)
    : processor (&processorToShow)
{
}

KickMeter::~KickMeter() = default;

void KickMeter::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();
    // The 219 pixels hold the channel letters, three readouts and the clip box. At a height of 658
    // the bars end at 439 and are 369 high.
    const auto bottom = (float) height - 219.0f;
    const auto barHeight = bottom - scaleTop;

    // A meter no taller than its fixed parts has no bar: positions collapse onto the bottom
    // instead of turning the scale upside down.
    const auto hasBars = barHeight > 0.0f;
    const auto yOf = [&] (float decibels)
    {
        // Maps -60 to 0 dB onto 0 to 1: -15 dB gives 0.75, which is y 162.25 at a height of 658.
        // Levels above 0 dB stop at the top.
        const auto proportion = juce::jlimit (0.0f, 1.0f, (decibels + 60.0f) / 60.0f);
        return hasBars ? bottom - barHeight * proportion : bottom;
    };

    g.setFont (juce::Font (15.0f, juce::Font::bold));
    g.setColour (juce::Colour (0xffe3eef4));
    g.drawText ("OUTPUT", 8, 4, width - 16, 25, juce::Justification::centred, true);

    g.setFont (11.0f);
    g.setColour (juce::Colour (0xff92aab9));
    g.drawText ("dBFS", 8, 33, width - 16, 18, juce::Justification::centred, true);

    // Loaded once, so that bars, markers and readouts of one paint agree. The four loads are
    // separate, so the values need not stem from the same moment.
    const float peaks[] = { processor->meterPeakLeft.load(), processor->meterPeakRight.load() };
    const float rmsLevels[] = { processor->meterRmsLeft.load(), processor->meterRmsRight.load() };

    if (hasBars)
    {
        g.setColour (juce::Colour (0xff6d899b));

        for (int decibels = -60; decibels <= 0; decibels += 6)
            g.drawText (juce::String (decibels), 1, (int) yOf ((float) decibels) - 8, 28, 16, juce::Justification::right, true);
    }

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto x = 43.0f + 43.0f * (float) channel;

        if (hasBars)
        {
            g.setColour (juce::Colour (0xff06121a));
            g.fillRect (x, scaleTop, 24.0f, barHeight);

            const auto peakY = yOf (juce::Decibels::gainToDecibels (atLeastFloor (peaks[channel])));
            const auto rmsY = yOf (juce::Decibels::gainToDecibels (atLeastFloor (rmsLevels[channel])));

            // Segments are 3 high with gaps of 2, built from the bottom up.
            for (auto y = bottom - 3.0f; y >= scaleTop; y -= 5.0f)
            {
                // The inverse of yOf, giving the level at the segment's own position; hasBars has
                // ruled out a division by zero. The lowest segment of a bar 369 high stands for
                // about -59.5 dB.
                const auto level = (bottom - y) * 60.0f / barHeight - 60.0f;
                const auto colour = level >= -1.0f   ? juce::Colour (0xffff6875)
                                    : level >= -9.0f ? juce::Colour (0xffffbd69)
                                                     : juce::Colour (0xff31d5f1);
                // A smaller y means a louder level. With a peak of -6 dB and an RMS of -15 dB, a
                // segment at -10 dB is dim, one at -20 dB is full and one at -3 dB is barely
                // visible.
                const auto alpha = y < peakY ? 0.07f : (y < rmsY ? 0.4f : 1.0f);

                g.setColour (colour.withAlpha (alpha));
                g.fillRect (x, y, 24.0f, 3.0f);
            }

            // Drawn after the segments and a pixel wider on both sides, so that it stays visible
            // on a lit bar.
            g.setColour (juce::Colour (0xffffd193));
            g.fillRect (x - 1.0f, peakY, 26.0f, 2.0f);
        }

        g.setColour (juce::Colour (0xffb9cedc));
        g.drawText (channel == 0 ? "L" : "R", (int) x, (int) (bottom + 8.0f), 24, 18, juce::Justification::centred, true);
    }

    // Averages the power of both channels, not their levels: 0.3 and 0.1 give about 0.224, or
    // -13.0 dB, where a plain mean would give 0.2.
    const auto rms = std::sqrt ((rmsLevels[0] * rmsLevels[0] + rmsLevels[1] * rmsLevels[1]) * 0.5f);

    drawReadout (g, bottom, 0, "PEAK", readoutText (juce::jmax (peaks[0], peaks[1])), juce::Colour (0xffffbd69));
    drawReadout (g, bottom, 1, "RMS", readoutText (rms), juce::Colours::white);
    drawReadout (g, bottom, 2, "MAX", readoutText (processor->meterMaxPeak.load()), juce::Colour (0xffb5cbd8));

    // Read once, so that the box and its text cannot disagree within one paint.
    const auto clip = processor->meterClip.load();
    const auto clipBox = juce::Rectangle<int> (5, height - 27, width - 10, 23);

    g.setColour (clip ? juce::Colour (0xffff6875) : juce::Colour (0xff223642));
    g.fillRoundedRectangle (clipBox.toFloat(), 4.0f);

    g.setFont (11.0f);
    g.setColour (clip ? juce::Colours::black : juce::Colour (0xffa0b7c5));
    g.drawText (clip ? "CLIP" : "NO CLIP", clipBox, juce::Justification::centred, true);
}

void KickMeter::drawReadout (juce::Graphics& g, float barBottom, int index, const juce::String& label, const juce::String& valueText, juce::Colour colour) const
{
    const auto width = getWidth();
    // Boxes 43 high at steps of 48 leave gaps of 5. The third ends 177 below the bars, 15 above
    // the clip box.
    const auto y = barBottom + 38.0f + 48.0f * (float) index;

    g.setColour (juce::Colour (0xff091620));
    g.fillRoundedRectangle (5.0f, y, (float) width - 10.0f, 43.0f, 4.0f);

    g.setFont (11.0f);
    g.setColour (juce::Colour (0xffa1b8c8));
    g.drawText (label, 13, (int) (y + 2.0f), width - 26, 15, juce::Justification::left, true);

    g.setFont (juce::Font (18.0f, juce::Font::bold));
    g.setColour (colour);
    g.drawText (valueText + " dB", 9, (int) (y + 17.0f), width - 18, 23, juce::Justification::centred, true);
}

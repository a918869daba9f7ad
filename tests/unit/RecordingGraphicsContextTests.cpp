/*
 * Draws through juce::Graphics into a recording context and checks both what was logged and what
 * came out. One test puts the recorder in front of a software renderer, so the log and the image's
 * pixels can be compared; the other gives it only a clip rectangle and follows that clip through
 * scaling, reduction and restore.
 */
#include "support/RecordingGraphicsContext.h"

#include <gtest/gtest.h>

using Kind = RecordingGraphicsContext::Kind;

// The fixture itself: if it misreads what the framework draws, every view test built on it
// checks the wrong thing.
TEST (RecordingGraphicsContext, LogsShapesColoursAndTextWhileForwardingThePixels)
{
    juce::Image image (juce::Image::ARGB, 200, 100, true, juce::SoftwareImageType());
    juce::LowLevelGraphicsSoftwareRenderer renderer (image);
    RecordingGraphicsContext recorder (renderer);

    {
        juce::Graphics g (recorder);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        g.setColour (juce::Colour (0xff31d5f1).withAlpha (0.5f));
        g.fillRect (juce::Rectangle<float> (1.0f, 2.0f, 10.0f, 5.0f));
        g.setColour (juce::Colours::white);
        g.fillEllipse (20.0f, 10.0f, 8.0f, 8.0f);
        g.setFont (12.0f);
        g.drawText ("End: 5.0 ms  |  fade", 0, 20, 100, 18, juce::Justification::left, true);
    }

    const auto rects = recorder.callsOf (Kind::fillRect);
    ASSERT_EQ (rects.size(), 1u);
    EXPECT_EQ (rects[0].bounds, juce::Rectangle<float> (1.0f, 2.0f, 10.0f, 5.0f));
    // Bounds are logged in the caller's units; deviceBounds() applies the transform in force at
    // the call, here doubling (1, 2, 10, 5).
    EXPECT_EQ (rects[0].deviceBounds(), juce::Rectangle<float> (2.0f, 4.0f, 20.0f, 10.0f));
    EXPECT_EQ (rects[0].colour(), juce::Colour (0xff31d5f1).withAlpha (0.5f));

    // The ellipse arrives as a filled path, so it is looked up under fillPath.
    const auto paths = recorder.callsOf (Kind::fillPath);
    ASSERT_EQ (paths.size(), 1u);
    EXPECT_EQ (paths[0].bounds, juce::Rectangle<float> (20.0f, 10.0f, 8.0f, 8.0f));
    EXPECT_EQ (paths[0].colour(), juce::Colours::white);

    const auto runs = recorder.textRuns();
    ASSERT_EQ (runs.size(), 1u);
    EXPECT_EQ (runs[0].text, "End: 5.0 ms  |  fade");
    EXPECT_EQ (runs[0].font.getHeight(), 12.0f);
    EXPECT_NEAR (runs[0].bounds.getX(), 0.0f, 1.0f);

    // The forwarded paint reached the image, scaled.
    EXPECT_EQ (image.getPixelAt (12, 8).getAlpha(), 0x80);
    // The ellipse's centre, (24, 14), doubled by the scale.
    EXPECT_EQ (image.getPixelAt (48, 28), juce::Colours::white);
}

TEST (RecordingGraphicsContext, StandaloneClipFollowsTransformsAndSavedStates)
{
    RecordingGraphicsContext recorder (juce::Rectangle<int> (0, 0, 100, 50));
    juce::Graphics g (recorder);

    EXPECT_EQ (g.getClipBounds(), juce::Rectangle<int> (0, 0, 100, 50));

    g.saveState();
    g.addTransform (juce::AffineTransform::scale (0.5f));
    // Clip bounds are reported in the caller's units: at half scale, 100 x 50 device pixels span
    // 200 x 100.
    EXPECT_EQ (g.getClipBounds(), juce::Rectangle<int> (0, 0, 200, 100));
    g.reduceClipRegion (10, 10, 20, 20);
    EXPECT_EQ (g.getClipBounds(), juce::Rectangle<int> (10, 10, 20, 20));
    // Inside the 200 x 100 clip but outside the reduced one, which ends at 30.
    EXPECT_FALSE (g.clipRegionIntersects ({ 40, 40, 5, 5 }));
    g.restoreState();

    EXPECT_EQ (g.getClipBounds(), juce::Rectangle<int> (0, 0, 100, 50));
    // Restoring the state brings back the clip but leaves the logged call in place, and clipping
    // does not count as drawing.
    EXPECT_EQ (recorder.callsOf (Kind::clipToRectangle).size(), 1u);
    EXPECT_TRUE (recorder.drawingCalls().empty());
}

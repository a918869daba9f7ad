// The plug-in's own window as a VST 3 host opens it: the view embedded in an X11 window of
// the host under Xvfb, resized through the view's interface, with audio playing on another
// thread, closed with the folder dialog open and opened again; and the kicks that a user loads
// in it with clicks and drops, which the host must hear of. Every size leaves a screenshot
// read back from the X server (build/tests/artefacts/host-window-*.png).

#include "host/HostWindowFixture.h"
#include "host/XScreen.h"
#include "host/window/ViewPixels.h"
#include "support/XErrors.h"

#include <cmath>
#include <functional>

namespace
{
constexpr double rate = 48000.0;

bool writeKick (const juce::File& file, double frequency)
{
    juce::AudioBuffer<float> audio (2, 24000);
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        const auto t = i / rate;
        const auto value = (float) (0.8 * std::sin (juce::MathConstants<double>::twoPi * frequency * t) * std::exp (-t * 8.0));
        audio.setSample (0, i, value);
        audio.setSample (1, i, value * 0.7f);
    }
    return thudwellhost::writeWav (file, audio, rate);
}

struct Screenshot
{
    juce::Image image;
    float scale = 1.0f;

    // The pixel at a point of the 1280 by 860 design canvas.
    juce::Colour atCanvas (float x, float y) const
    {
        return image.getPixelAt (juce::roundToInt (x * scale), juce::roundToInt (y * scale));
    }

    template <typename Predicate>
    int countIn (juce::Rectangle<float> canvasArea, Predicate&& matches) const
    {
        const auto area = (canvasArea * scale).getSmallestIntegerContainer().getIntersection (image.getBounds());
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += matches (image.getPixelAt (x, y)) ? 1 : 0;
        return count;
    }

    // Pixels that are the logo's or the selected row's cyan.
    int cyanPixelsIn (juce::Rectangle<float> canvasArea) const
    {
        return countIn (canvasArea, [] (juce::Colour c)
                        { return c.getRed() < 0x70 && c.getGreen() > 0xb0 && c.getBlue() > 0xc8; });
    }

    // Pixels of light text, such as a row's file name.
    int lightPixelsIn (juce::Rectangle<float> canvasArea) const
    {
        return countIn (canvasArea, [] (juce::Colour c)
                        { return c.getRed() > 0xb0 && c.getGreen() > 0xb0 && c.getBlue() > 0xb0; });
    }

    static juce::Rectangle<float> row (int index) { return { 26.0f, 219.0f + 43.0f * (float) index, 206.0f, 43.0f }; }
};

Screenshot takeScreenshot (juce::Component& view, const juce::String& name)
{
    Screenshot shot;
    shot.scale = (float) view.getScreenBounds().getWidth() / 1280.0f;
    shot.image = grabView (view);
    if (shot.image.isValid())
        writePng (shot.image, artefactFolder().getChildFile ("host-window-" + name + ".png"));
    return shot;
}

// The background's diagonal gradient at a canvas point.
juce::Colour backgroundAt (float x, float y)
{
    const auto t = (x * 1280.0f + y * 860.0f) / (1280.0f * 1280.0f + 860.0f * 860.0f);
    return juce::Colour (0xff172b38).interpolatedWith (juce::Colour (0xff09131d), t);
}

void expectNear (juce::Colour actual, juce::Colour expected, int tolerance, const char* what)
{
    EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << what << ": " << actual.toDisplayString (false) << " for " << expected.toDisplayString (false);
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << what << ": " << actual.toDisplayString (false) << " for " << expected.toDisplayString (false);
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance) << what << ": " << actual.toDisplayString (false) << " for " << expected.toDisplayString (false);
}

// Background, panels and logo where they stand on the canvas.
void checkPaintedWindow (const Screenshot& shot)
{
    ASSERT_TRUE (shot.image.isValid());

    // The strip above the panels, and the gap between the sample panel and the meter column.
    expectNear (shot.atCanvas (340, 62), backgroundAt (340, 62), 5, "background above the panels");
    expectNear (shot.atCanvas (1106, 240), backgroundAt (1106, 240), 5, "background between the panels");

    // The tops of the EQ panel and the meter column, where a panel is lighter than the
    // background behind it.
    expectNear (shot.atCanvas (1092, 398), juce::Colour (0xff11222d), 4, "top of the EQ panel");
    expectNear (shot.atCanvas (1258, 77), juce::Colour (0xff11222d), 4, "top of the meter column");

    // The logo's cyan ring in its 56 by 56 box, and none of that cyan beside it.
    EXPECT_GT (shot.cyanPixelsIn ({ 16, 8, 56, 56 }), 150);
    EXPECT_EQ (shot.cyanPixelsIn ({ 300, 8, 90, 56 }), 0);
}

// Counts what a host takes for an unsaved change that no parameter shows: the VST 3 "dirty"
// call, which the framework's hosting hands on as a non-parameter state change.
struct UnsavedChanges : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        count += details.nonParameterStateChanged ? 1 : 0;
    }

    int count = 0;
};

// The path of the sample in the state that the host would save now.
juce::String savedSamplePath (thudwellhost::HostedPlugin& plugin)
{
    const auto state = thudwellhost::componentStateOf (thudwellhost::getHostState (plugin));
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    return xml != nullptr ? xml->getStringAttribute ("samplePath") : juce::String();
}
} // namespace

TEST (HostWindow, OpensResizesClosesWithTheDialogOpenAndReopens)
{
    // Two folders of kicks: the window opens on the first, the host then restores a state
    // whose sample lies in the second.
    juce::TemporaryFile firstFolder, secondFolder;
    for (const auto* folder : { &firstFolder, &secondFolder })
        ASSERT_TRUE (folder->getFile().createDirectory());
    for (const auto* name : { "Deep 1.wav", "Deep 2.wav", "Deep 10.wav" })
        ASSERT_TRUE (writeKick (firstFolder.getFile().getChildFile (name), 55.0));
    for (const auto* name : { "Sub 1.wav", "Sub 2.wav" })
        ASSERT_TRUE (writeKick (secondFolder.getFile().getChildFile (name), 40.0));

    auto plugin = loadBuiltPlugin (rate, 512);
    ASSERT_NE (plugin.instance, nullptr);
    ASSERT_TRUE (plugin.instance->hasEditor());
    thudwellhost::setHostState (plugin, stateWithSamplePath (firstFolder.getFile().getChildFile ("Deep 1.wav")));

    HostWindow window;
    std::unique_ptr<juce::AudioProcessorEditor> view (plugin.instance->createEditorIfNeeded());
    ASSERT_NE (view, nullptr);
    window.show (*view);
    pump (400);

    // The view opens at its own size.
    EXPECT_EQ (view->getWidth(), 1152);
    EXPECT_EQ (view->getHeight(), 774);

    AudioThread audio (plugin);

    struct Size
    {
        int width, height;
        const char* name;
    };

    // The last size is off the ratio: the plug-in's constraints bring it back.
    for (const auto size : { Size { 1152, 774, "1152x774" }, Size { 960, 645, "960x645" }, Size { 1600, 1075, "1600x1075" }, Size { 1400, 800, "asked-1400x800" } })
    {
        SCOPED_TRACE (size.name);
        view->setSize (size.width, size.height);
        pump (300);

        const auto width = view->getWidth();
        const auto height = view->getHeight();
        EXPECT_GE (width, 960);
        EXPECT_LE (width, 1600);
        EXPECT_NEAR ((double) width / height, 1280.0 / 860.0, 0.005);
        if (size.width * 860 == size.height * 1280)
        {
            EXPECT_EQ (width, size.width);
            EXPECT_EQ (height, size.height);
        }

        const auto shot = takeScreenshot (*view, size.name);
        checkPaintedWindow (shot);

        // The browser followed the loaded sample's folder: its row, the first, is selected.
        EXPECT_GT (shot.cyanPixelsIn (Screenshot::row (0)), 1500);
        EXPECT_GT (shot.lightPixelsIn (Screenshot::row (2)), 20) << "a third row";
    }

    // A state that the host restores while the window is open: the next tick shows the new
    // sample's folder, two rows, with the second selected.
    view->setSize (1152, 774);
    thudwellhost::setHostState (plugin, stateWithSamplePath (secondFolder.getFile().getChildFile ("Sub 2.wav")));
    pump (300);
    const auto restored = takeScreenshot (*view, "restored");
    EXPECT_GT (restored.cyanPixelsIn (Screenshot::row (1)), 1500);
    EXPECT_LT (restored.cyanPixelsIn (Screenshot::row (0)), 100);
    EXPECT_EQ (restored.lightPixelsIn (Screenshot::row (2)), 0) << "no third row";

    // Open the folder dialog with a click on "Open Folder", then close the window under it.
    const auto windowsBefore = XScreen::countMappedTopLevelWindows();
    const auto viewOrigin = view->getScreenPosition();
    ASSERT_TRUE (XScreen::click (viewOrigin.x + juce::roundToInt (128 * 0.9f), viewOrigin.y + juce::roundToInt (141 * 0.9f)));
    pump (500);
    EXPECT_EQ (XScreen::countMappedTopLevelWindows(), windowsBefore + 1) << "the folder dialog did not open";

    view.reset();
    pump (300);
    EXPECT_EQ (XScreen::countMappedTopLevelWindows(), windowsBefore) << "the dialog outlived the window";

    // A new window: the browser follows the loaded sample again.
    view.reset (plugin.instance->createEditorIfNeeded());
    ASSERT_NE (view, nullptr);
    window.show (*view);
    pump (400);
    const auto reopened = takeScreenshot (*view, "reopened");
    checkPaintedWindow (reopened);
    EXPECT_GT (reopened.cyanPixelsIn (Screenshot::row (1)), 1500);

    view.reset();
    pump (100);
    std::cout << "X errors counted (no window manager): " << XErrors::count() << std::endl;
}

TEST (HostWindow, KicksLoadedInTheWindowMarkTheProjectUnsaved)
{
    juce::TemporaryFile kickFolder, dropFolder;
    for (const auto* folder : { &kickFolder, &dropFolder })
        ASSERT_TRUE (folder->getFile().createDirectory());

    const auto kicks = kickFolder.getFile();
    for (const auto* name : { "Deep 1.wav", "Deep 2.wav", "Deep 3.wav" })
        ASSERT_TRUE (writeKick (kicks.getChildFile (name), 55.0));
    // Its name lists it fourth; its bytes are no audio.
    ASSERT_TRUE (kicks.getChildFile ("Deep 4 broken.wav").replaceWithText ("not audio"));

    const auto dropped = dropFolder.getFile().getChildFile ("Dropped.wav");
    const auto droppedBroken = dropFolder.getFile().getChildFile ("Dropped broken.wav");
    ASSERT_TRUE (writeKick (dropped, 45.0));
    ASSERT_TRUE (droppedBroken.replaceWithText ("not audio"));

    auto plugin = loadBuiltPlugin (rate, 512);
    ASSERT_NE (plugin.instance, nullptr);
    thudwellhost::setHostState (plugin, stateWithSamplePath (kicks.getChildFile ("Deep 1.wav")));

    HostWindow window;
    std::unique_ptr<juce::AudioProcessorEditor> view (plugin.instance->createEditorIfNeeded());
    ASSERT_NE (view, nullptr);
    window.show (*view);
    pump (400);
    takeScreenshot (*view, "before-loads");

    UnsavedChanges changes;
    plugin.instance->addListener (&changes);

    // Where a user clicks and drops, from points of the design canvas.
    const auto origin = view->getScreenPosition();
    const auto scale = (float) view->getWidth() / 1280.0f;
    const auto onScreen = [&] (float x, float y)
    { return origin + juce::Point<float> (x * scale, y * scale).roundToInt(); };
    const auto clickAt = [&] (float x, float y)
    {
        const auto point = onScreen (x, y);
        return XScreen::click (point.x, point.y);
    };
    const auto clickRow = [&] (int row)
    { return clickAt (129.0f, 240.0f + 43.0f * (float) row); };
    const auto dropOnWave = [&] (const juce::File& file)
    {
        const auto point = onScreen (600.0f, 190.0f);
        return XScreen::dropFiles (point.x, point.y, { juce::URL (file).toString (false).toStdString() }, []
                                   { pump (10); });
    };

    struct Step
    {
        const char* what;
        std::function<bool()> act;
        juce::File saved;
        bool marksProject;
    };

    const Step steps[] = {
        { "a click on the second row", [&]
          { return clickRow (1); },
          kicks.getChildFile ("Deep 2.wav"),
          true },
        { "a click on \">\"", [&]
          { return clickAt (179.0f, 669.0f); },
          kicks.getChildFile ("Deep 3.wav"),
          true },
        { "a click on the broken file's row", [&]
          { return clickRow (3); },
          kicks.getChildFile ("Deep 3.wav"),
          false },
        { "a file dropped on the window", [&]
          { return dropOnWave (dropped); },
          dropped,
          true },
        { "a broken file dropped on the window", [&]
          { return dropOnWave (droppedBroken); },
          dropped,
          false },
        { "a state that the host restores", [&]
          {
        thudwellhost::setHostState (plugin, stateWithSamplePath (kicks.getChildFile ("Deep 1.wav")));
        return true;
         },
          kicks.getChildFile ("Deep 1.wav"),
          false },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        changes.count = 0;
        ASSERT_TRUE (step.act());
        pump (400);

        EXPECT_EQ (savedSamplePath (plugin), step.saved.getFullPathName());
        EXPECT_EQ (changes.count, step.marksProject ? 1 : 0);
    }

    plugin.instance->removeListener (&changes);
    view.reset();
    pump (100);
}

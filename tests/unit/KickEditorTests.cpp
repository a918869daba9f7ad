// The plug-in window on a real processor: construction, controls and their parameters,
// layout, refresh and handlers. The browser has its own file.

#include "support/EditorFixtures.h"
#include "support/ViewSnapshots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace EditorFixtures;
using SampleFixtures::TempFolder;

namespace
{
juce::Label* textBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

// Counts the change gestures the host is told about.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCounter() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }

    juce::AudioProcessorParameter& parameter;
    int begins = 0, ends = 0, changes = 0;
};
} // namespace

TEST (KickEditorWindow, OpensWithOneRefreshDoneAndTheWindowRules)
{
    OpenEditor open;
    auto ui = open.ui();

    EXPECT_EQ (open.editor->getWidth(), 1152);
    EXPECT_EQ (open.editor->getHeight(), 774);
    EXPECT_EQ (ui.lastSampleVersion(), open.processor.sampleGeneration.load());
    EXPECT_TRUE (ui.isTimerRunning());
    EXPECT_EQ (ui.timerInterval(), 40);

    EXPECT_EQ (ui.sampleName().getText(), "No sample loaded");
    EXPECT_EQ (ui.status().getText(), "Open a folder or drag in a WAV / AIFF / FLAC");
    EXPECT_FALSE (ui.preview().isEnabled());
    EXPECT_FALSE (ui.stop().isEnabled());
    EXPECT_FALSE (ui.previous().isEnabled());
    EXPECT_FALSE (ui.next().isEnabled());

    EXPECT_TRUE (ui.spectrum().getToggleState());
    EXPECT_TRUE (ui.eq().showSpectrum);
    EXPECT_EQ (ui.help().getText(), "Root note: C3. Drag EQ points: Hz / dB. Mouse wheel on Mid: Q. Shift: fine adjustment. Double-click: reset gain.");
    EXPECT_EQ (ui.info().getTooltip(), "About QZ Thudwell");

    const char* bandTexts[] = { "1 Low", "2 Mid", "3 High" };
    for (int b = 0; b < 3; ++b)
    {
        EXPECT_EQ (ui.band (b).getButtonText(), bandTexts[b]);
        EXPECT_EQ (ui.band (b).getToggleState(), b == 1) << b;
    }

    // The window keeps 1280:860 between 0.75 and 1.25 times the canvas.
    auto* constrainer = open.editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_TRUE (open.editor->isResizable());
    EXPECT_EQ (constrainer->getMinimumWidth(), 960);
    EXPECT_EQ (constrainer->getMinimumHeight(), 645);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1600);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1075);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1280.0 / 860.0);
}

TEST (KickEditorWindow, ResizingScalesTheCanvasAndKeepsCanvasBounds)
{
    OpenEditor open;
    auto ui = open.ui();

    struct Size
    {
        int width, height;
    };

    for (const auto size : { Size { 960, 645 }, Size { 1152, 774 }, Size { 1600, 1075 }, Size { 1400, 700 } })
    {
        SCOPED_TRACE (juce::String (size.width) + "x" + juce::String (size.height));
        open.editor->setSize (size.width, size.height);

        const auto sx = (float) size.width / 1280.0f;
        const auto sy = (float) size.height / 860.0f;

        // Canvas units never change; the window shows them through content's scale, with two
        // factors when a host sets a size off the ratio.
        EXPECT_EQ (ui.list().getBounds(), juce::Rectangle<int> (26, 219, 206, 419));
        EXPECT_EQ (ui.fxKnob (8).getBounds(), juce::Rectangle<int> (1010, 594, 100, 54));

        const auto inWindow = open.editor->getLocalArea (&ui.list(), ui.list().getLocalBounds().toFloat());
        EXPECT_NEAR (inWindow.getX(), 26.0f * sx, 1.0e-3f);
        EXPECT_NEAR (inWindow.getY(), 219.0f * sy, 1.0e-3f);
        EXPECT_NEAR (inWindow.getWidth(), 206.0f * sx, 1.0e-3f);
        EXPECT_NEAR (inWindow.getHeight(), 419.0f * sy, 1.0e-3f);
    }

    // The constrainer keeps what a corner drag or a host asks for inside the limits.
    auto* constrainer = open.editor->getConstrainer();
    for (const auto asked : { Size { 3000, 2000 }, Size { 400, 300 }, Size { 1300, 700 } })
    {
        auto bounds = juce::Rectangle<int> (asked.width, asked.height);
        constrainer->checkBounds (bounds, open.editor->getBounds(), {}, false, false, true, true);
        EXPECT_GE (bounds.getWidth(), 960);
        EXPECT_LE (bounds.getWidth(), 1600);
        EXPECT_GE (bounds.getHeight(), 645);
        EXPECT_LE (bounds.getHeight(), 1075);
        EXPECT_NEAR ((double) bounds.getWidth() / bounds.getHeight(), 1280.0 / 860.0, 0.002);
    }
}

TEST (KickEditorControls, EveryKnobIsBoundWithItsTextBoxAndDefault)
{
    OpenEditor open;
    auto ui = open.ui();

    struct Row
    {
        const char* id;
        const char* suffix;
        int textBoxWidth, textBoxHeight;
    };

    const Row rows[] = {
        { "start", " ms", 100, 22 },
        { "length", " ms", 100, 22 },
        { "fade", " ms", 100, 22 },
        { "pitch", " st", 100, 22 },
        { "gain", " dB", 100, 22 },
        { "attack", " dB", 88, 20 },
        { "sustain", " dB", 88, 20 },
        { "lowHz", " Hz", 88, 20 },
        { "lowDb", " dB", 88, 20 },
        { "midHz", " Hz", 88, 20 },
        { "midDb", " dB", 88, 20 },
        { "midQ", "", 88, 20 },
        { "highHz", " Hz", 88, 20 },
        { "highDb", " dB", 88, 20 },
        { "stereoMono", " %", 98, 20 },
        { "bassMonoHz", " Hz", 98, 20 },
    };

    const auto knobs = ui.knobs();
    ASSERT_EQ (knobs.size(), std::size (rows));

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        auto& slider = *knobs[i].first;
        const auto& row = rows[i];
        SCOPED_TRACE (row.id);
        ASSERT_EQ (knobs[i].second, row.id);

        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (open.processor.parameters.getParameter (row.id));
        ASSERT_NE (parameter, nullptr);
        const auto defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());

        EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
        EXPECT_TRUE (slider.isTextBoxEditable());
        EXPECT_EQ (slider.getTextBoxWidth(), row.textBoxWidth);
        EXPECT_EQ (slider.getTextBoxHeight(), row.textBoxHeight);
        EXPECT_EQ (slider.getTextValueSuffix(), row.suffix);
        EXPECT_TRUE (slider.isDoubleClickReturnEnabled());
        EXPECT_FLOAT_EQ ((float) slider.getDoubleClickReturnValue(), defaultValue);
        EXPECT_EQ (slider.getMinimum(), parameter->getNormalisableRange().start);
        EXPECT_EQ (slider.getMaximum(), parameter->getNormalisableRange().end);

        // Both ways: the knob moves the parameter inside one gesture, the host moves the knob.
        {
            GestureCounter gestures (*parameter);
            const auto target = parameter->getNormalisableRange().convertFrom0to1 (0.75f);
            textBoxOf (slider)->setText (juce::String (target, 2), juce::sendNotificationSync);
            EXPECT_NEAR (open.processor.parameters.getRawParameterValue (row.id)->load(), target, 0.011f);
            EXPECT_EQ (gestures.begins, 1);
            EXPECT_EQ (gestures.ends, 1);
        }

        parameter->setValueNotifyingHost (0.25f);
        EXPECT_NEAR (slider.getValue(), parameter->convertFrom0to1 (0.25f), 1.0e-4);
    }
}

TEST (KickEditorControls, TextThatIsNoFiniteNumberLeavesTheParameterAlone)
{
    OpenEditor open;
    auto ui = open.ui();
    auto& length = ui.mainKnob (1);
    auto& raw = *open.processor.parameters.getRawParameterValue ("length");

    textBoxOf (length)->setText ("250", juce::sendNotificationSync);
    ASSERT_FLOAT_EQ (raw.load(), 250.0f);

    for (const auto* text : { "abc", "nan", "NaN ms", "inf", "-inf", "1e999", "-1e999", "", "   ", "--5", "ms", ".", "+" })
    {
        textBoxOf (length)->setText (text, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (raw.load(), 250.0f) << "'" << text << "'";
        EXPECT_EQ (textBoxOf (length)->getText(), "250.00 ms") << "'" << text << "'";
    }

    // Numbers still work in the forms people type; beyond the range they stop at its end.
    struct Row
    {
        const char* text;
        float expected;
    };

    for (const auto row : { Row { "120 ms", 120.0f }, Row { " 75.5", 75.5f }, Row { "+300", 300.0f }, Row { "1e3", 1000.0f }, Row { ".5e3", 500.0f }, Row { "99999", 3000.0f }, Row { "1e30", 3000.0f }, Row { "-40", 10.0f } })
    {
        textBoxOf (length)->setText (row.text, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (raw.load(), row.expected) << row.text;
    }

    // Whatever the text, no knob's parameter ever leaves its range or becomes no number.
    for (auto& [slider, id] : ui.knobs())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (open.processor.parameters.getParameter (id));
        for (const auto* text : { "nan", "1e999", "-1e999", "1e39", "-1e39", "abc" })
        {
            textBoxOf (*slider)->setText (text, juce::sendNotificationSync);
            const auto value = open.processor.parameters.getRawParameterValue (id)->load();
            EXPECT_TRUE (std::isfinite (value)) << id << " " << text;
            EXPECT_GE (value, parameter->getNormalisableRange().start) << id << " " << text;
            EXPECT_LE (value, parameter->getNormalisableRange().end) << id << " " << text;
        }
    }
}

TEST (KickEditorControls, SwitchesFollowTheHostAndSetTheirParameters)
{
    OpenEditor open;
    auto ui = open.ui();

    const std::pair<juce::ToggleButton*, const char*> switches[] = {
        { &ui.velocity(), "velocity" }, { &ui.eqOn(), "eqOn" }, { &ui.shaperOn(), "transientOn" }, { &ui.monoBelow(), "bassMonoOn" }
    };

    for (auto [button, id] : switches)
    {
        SCOPED_TRACE (id);
        auto* parameter = open.processor.parameters.getParameter (id);
        auto& raw = *open.processor.parameters.getRawParameterValue (id);

        parameter->setValueNotifyingHost (1.0f);
        EXPECT_TRUE (button->getToggleState());

        GestureCounter gestures (*parameter);
        button->triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_FALSE (button->getToggleState());
        EXPECT_EQ (raw.load(), 0.0f);
        EXPECT_EQ (gestures.begins, 1);
        EXPECT_EQ (gestures.ends, 1);
    }
}

TEST (KickEditorRefresh, EnableStatesAndDimmingFollowTheirSwitches)
{
    OpenEditor open;
    auto ui = open.ui();
    auto& parameters = open.processor.parameters;

    struct Row
    {
        bool transientOn, eqOn, bassMonoOn;
    };

    for (const auto row : { Row { false, false, false }, Row { true, false, true }, Row { false, true, false }, Row { true, true, true } })
    {
        parameters.getParameter ("transientOn")->setValueNotifyingHost (row.transientOn ? 1.0f : 0.0f);
        parameters.getParameter ("eqOn")->setValueNotifyingHost (row.eqOn ? 1.0f : 0.0f);
        parameters.getParameter ("bassMonoOn")->setValueNotifyingHost (row.bassMonoOn ? 1.0f : 0.0f);
        ui.tick();

        for (int i = 0; i < 9; ++i)
        {
            const auto on = i < 2 ? row.transientOn : row.eqOn;
            EXPECT_EQ (ui.fxKnob (i).isEnabled(), on) << i;
            EXPECT_NEAR (ui.fxCaption (i).getAlpha(), on ? 1.0f : 0.45f, 0.5f / 255.0f) << i; // stored in 8 bits
        }

        EXPECT_EQ (ui.bassMonoKnob().isEnabled(), row.bassMonoOn);
        EXPECT_NEAR (ui.bassMonoCaption().getAlpha(), row.bassMonoOn ? 1.0f : 0.45f, 0.5f / 255.0f);
        EXPECT_TRUE (ui.stereoMonoKnob().isEnabled());
    }
}

TEST (KickEditorRefresh, MonoAndStereoLightFromTheAmountTheParameterHolds)
{
    OpenEditor open;
    auto ui = open.ui();
    auto* amount = open.processor.parameters.getParameter ("stereoMono");
    auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (amount);

    struct Row
    {
        float value;
        bool mono, stereo;
    };

    // Set as a host sets them, on the 0..1 scale, and through the knob's text box: each
    // lands on the parameter's grid in its own rounding.
    for (const auto row : { Row { 100.0f, true, false }, Row { 99.99f, true, false }, Row { 99.98f, false, false }, Row { 50.0f, false, false }, Row { 0.02f, false, false }, Row { 0.01f, false, true }, Row { 0.0f, false, true } })
    {
        SCOPED_TRACE (row.value);

        amount->setValueNotifyingHost (ranged->convertTo0to1 (row.value));
        ui.tick();
        EXPECT_EQ (ui.mono().getToggleState(), row.mono);
        EXPECT_EQ (ui.stereo().getToggleState(), row.stereo);

        amount->setValueNotifyingHost (0.5f);
        textBoxOf (ui.stereoMonoKnob())->setText (juce::String (row.value, 2), juce::sendNotificationSync);
        ui.tick();
        EXPECT_EQ (ui.mono().getToggleState(), row.mono);
        EXPECT_EQ (ui.stereo().getToggleState(), row.stereo);
    }

    // Every step of the host's scale near the ends lights exactly as its displayed value says.
    for (int step = 0; step <= 10000; ++step)
    {
        const auto hostValue = (float) step / 10000.0f;
        amount->setValueNotifyingHost (hostValue);
        ui.tick();
        const auto shown = ranged->getText (amount->getValue(), 0).getDoubleValue();
        ASSERT_EQ (ui.mono().getToggleState(), shown >= 99.99) << hostValue << " shows " << shown;
        ASSERT_EQ (ui.stereo().getToggleState(), shown <= 0.01) << hostValue << " shows " << shown;
    }
}

TEST (KickEditorHandlers, MonoAndStereoSetTheAmountInOneGestureAndLightAtTheNextTick)
{
    OpenEditor open;
    auto ui = open.ui();
    auto& raw = *open.processor.parameters.getRawParameterValue ("stereoMono");
    GestureCounter gestures (*open.processor.parameters.getParameter ("stereoMono"));

    ui.mono().onClick();
    EXPECT_EQ (raw.load(), 100.0f);
    EXPECT_EQ (ui.stereoMonoKnob().getValue(), 100.0);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    EXPECT_FALSE (ui.mono().getToggleState());
    ui.tick();
    EXPECT_TRUE (ui.mono().getToggleState());
    EXPECT_FALSE (ui.stereo().getToggleState());

    ui.stereo().onClick();
    EXPECT_EQ (raw.load(), 0.0f);
    EXPECT_EQ (gestures.begins, 2);
    EXPECT_EQ (gestures.ends, 2);
    ui.tick();
    EXPECT_TRUE (ui.stereo().getToggleState());
}

TEST (KickEditorHandlers, RequestsAreServedOnceByTheNextBlock)
{
    TempFolder temp;
    OpenEditor open;
    auto ui = open.ui();
    ASSERT_TRUE (open.processor.loadSampleFile (writeKick (temp.file ("kick.wav"))));
    open.processor.setRateAndBufferSizeDetails (48000.0, 256);
    open.processor.prepareToPlay (48000.0, 256);
    ui.tick();
    ASSERT_TRUE (ui.preview().isEnabled());
    ASSERT_TRUE (ui.stop().isEnabled());

    ui.preview().onClick();
    ui.preview().onClick();
    ui.resetMeter().onClick();
    EXPECT_TRUE (open.processor.previewRequested.load());
    EXPECT_TRUE (open.processor.resetMeterRequested.load());

    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    open.processor.processBlock (block, midi);
    EXPECT_FALSE (open.processor.previewRequested.load());
    EXPECT_FALSE (open.processor.resetMeterRequested.load());
    EXPECT_GT (block.getMagnitude (0, 0, 256), 0.0f);

    ui.stop().onClick();
    EXPECT_TRUE (open.processor.stopRequested.load());
    open.processor.processBlock (block, midi);
    EXPECT_FALSE (open.processor.stopRequested.load());
    EXPECT_EQ (block.getMagnitude (0, 0, 256), 0.0f);
}

TEST (KickEditorHandlers, BandButtonsAndTheEqViewKeepOneBandLit)
{
    OpenEditor open;
    auto ui = open.ui();

    int bandCallbacks = 0;
    auto editorCallback = ui.eq().onBandSelected;
    ui.eq().onBandSelected = [&]
    { ++bandCallbacks; editorCallback(); };

    for (const auto band : { 2, 0, 0, 1 })
    {
        ui.band (band).onClick();
        EXPECT_EQ (ui.eq().selectedBand, band);
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ (ui.band (b).getToggleState(), b == band) << band;
    }

    // Clicking the band already selected still reports it.
    EXPECT_EQ (bandCallbacks, 4);

    // A band the EQ view selects itself moves the buttons through its callback.
    ui.eq().selectedBand = 2;
    ui.eq().onBandSelected();
    EXPECT_TRUE (ui.band (2).getToggleState());
    EXPECT_FALSE (ui.band (1).getToggleState());

    // Every EQ knob stays where it was whichever band is selected.
    EXPECT_TRUE (ui.fxKnob (2).isVisible());
    EXPECT_EQ (ui.fxKnob (2).getBounds(), juce::Rectangle<int> (280, 594, 100, 54));

    ui.spectrum().setToggleState (false, juce::dontSendNotification);
    ui.spectrum().onClick();
    EXPECT_FALSE (ui.eq().showSpectrum);
    ui.spectrum().setToggleState (true, juce::dontSendNotification);
    ui.spectrum().onClick();
    EXPECT_TRUE (ui.eq().showSpectrum);
}

TEST (KickEditorRefresh, NameLineShowsRateAndChannels)
{
    TempFolder temp;
    OpenEditor open;
    auto ui = open.ui();

    struct Row
    {
        const char* name;
        double rate;
        int channels;
        const char* line;
    };

    for (const auto row : { Row { "low.wav", 22050.0, 1, "low.wav  |  22.1 kHz  |  Mono" },
                            Row { "Kick 01.wav", 44100.0, 2, "Kick 01.wav  |  44.1 kHz  |  Stereo" },
                            Row { "hi.wav", 96000.0, 2, "hi.wav  |  96.0 kHz  |  Stereo" },
                            Row { "plain.wav", 48000.0, 1, "plain.wav  |  48.0 kHz  |  Mono" } })
    {
        ASSERT_TRUE (open.processor.loadSampleFile (writeKick (temp.file (row.name), row.rate, row.channels)));
        ui.tick();
        EXPECT_EQ (ui.sampleName().getText(), row.line);
        EXPECT_EQ (ui.wave().sample, open.processor.getCurrentSample());
    }
}

namespace
{
juce::Colour backgroundAt (float x, float y)
{
    const auto t = (x * 1280.0f + y * 860.0f) / (1280.0f * 1280.0f + 860.0f * 860.0f);
    return juce::Colour (0xff172b38).interpolatedWith (juce::Colour (0xff09131d), t);
}

// Pixels of the empty-list hint's colour inside the list's canvas area.
int hintPixels (const juce::Image& image, float scale)
{
    int count = 0;
    for (int y = juce::roundToInt (219 * scale); y < juce::roundToInt (638 * scale); ++y)
        for (int x = juce::roundToInt (26 * scale); x < juce::roundToInt (232 * scale); ++x)
            count += ViewSnapshots::near (image.getPixelAt (x, y), juce::Colour (0xff819aaa), 4) ? 1 : 0;
    return count;
}
} // namespace

TEST (KickEditorPaint, BackdropFollowsTheContextsScaleAndTheHintTheRows)
{
    TempFolder temp;
    OpenEditor open;
    auto ui = open.ui();

    const auto empty = ViewSnapshots::paint (*open.editor);
    ViewSnapshots::save (empty, "editor-1152x774-no-folder");
    EXPECT_EQ (ui.backdrop().getWidth(), 1152);
    EXPECT_GT (hintPixels (empty, 0.9f), 20) << "Open a folder / or drag it here";

    ASSERT_TRUE (open.processor.loadSampleFile (writeKick (temp.file ("Kick 01.wav"), 44100.0, 2)));
    writeKick (temp.file ("Kick 02.wav"));
    ui.tick();
    ASSERT_EQ (ui.rows().size(), 2);

    for (const auto scale : { 1.0f, 2.0f, 1.0f })
    {
        SCOPED_TRACE (scale);
        const auto image = ViewSnapshots::paint (*open.editor, scale);
        const auto pixels = 0.9f * scale;

        // A display scaled by the host gets a backdrop drawn at its own pixel scale.
        EXPECT_EQ (ui.backdrop().getWidth(), juce::roundToInt (1152 * scale));
        EXPECT_TRUE (ViewSnapshots::near (image.getPixelAt (juce::roundToInt (340 * pixels), juce::roundToInt (62 * pixels)), backgroundAt (340, 62), 4));
        EXPECT_TRUE (ViewSnapshots::near (image.getPixelAt (juce::roundToInt (1092 * pixels), juce::roundToInt (398 * pixels)), juce::Colour (0xff11222d), 4));
        EXPECT_EQ (hintPixels (image, pixels), 0);

        if (scale == 2.0f)
            ViewSnapshots::save (image, "editor-1152x774-browsing-at-2x");
    }

    // A folder without samples: "No kicks found".
    TempFolder none;
    ui.rescan (none.getFolder());
    EXPECT_GT (hintPixels (ViewSnapshots::paint (*open.editor), 0.9f), 20);
}

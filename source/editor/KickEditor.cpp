/*
 * Builds the editor and ties its controls to the processor's parameters. Two tables describe most
 * of the knobs; each knob passes through configureKnob for its looks and then attachKnob for its
 * parameter link and text checking. The constructor parents the controls to the content canvas,
 * connects their callbacks, and only then sizes the window, starts the timer and runs a first
 * refresh, as those steps reach across the finished controls. The destructor first stops the
 * timer, then takes back the pointers to the editor and its look-and-feel.
 */
#include "editor/KickEditor.h"

#include "processor/KickProcessor.h"

#include <BinaryData.h>

#include <cmath>

namespace
{
// One knob's fixed data. The strings are literals, so the tables own nothing and can be built at
// compile time. The id has to match a parameter of the processor, since the attachment looks it up
// by that text.
struct KnobRow
{
    const char* parameterId;
    const char* caption;
    const char* suffix;
    // In the units of the suffix, not normalised: 350.0 means 350 Hz.
    double doubleClickValue;
};

// The sample knobs and the transient and EQ knobs, in the order of their arrays. Each
// double-click value is the parameter's default.
constexpr KnobRow mainKnobs[] = {
    { "start", "Start", " ms", 0.0 },
    { "length", "Length", " ms", 500.0 },
    { "fade", "Fade Out", " ms", 20.0 },
    { "pitch", "Pitch", " st", 0.0 },
    { "gain", "Volume", " dB", -6.0 },
};

// The constructor walks the slider array and uses the same index here, so both must have nine
// entries: a shorter table would be read past its end and extra rows would get no knob. mainKnobs
// is tied to its five sliders in the same way.
constexpr KnobRow fxKnobs[] = {
    { "attack", "Attack", " dB", 0.0 },
    { "sustain", "Sustain", " dB", 0.0 },
    { "lowHz", "Low Hz", " Hz", 80.0 },
    { "lowDb", "Low Gain", " dB", 0.0 },
    { "midHz", "Mid Hz", " Hz", 350.0 },
    { "midDb", "Mid Gain", " dB", 0.0 },
    { "midQ", "Mid Q", "", 1.0 },
    { "highHz", "High Hz", " Hz", 5000.0 },
    { "highDb", "High Gain", " dB", 0.0 },
};

// True when the text starts with a number (one optional sign, then digits with an optional
// fraction and exponent) that is finite as a double: "abc", "nan", "inf", "--5", "1e999" and
// empty text are no numbers.
bool startsWithFiniteNumber (const juce::String& text)
{
    const auto t = text.trim();
    // Points into the storage of t, which therefore has to be a named local that lives to the end
    // of the function.
    const auto* p = t.toRawUTF8();

    if (*p == '+' || *p == '-')
        ++p;

    // A plain range test also copes with the bytes of non-ASCII text, which can be negative as
    // char and are not valid arguments for std::isdigit.
    const auto isDigit = [] (char c)
    { return c >= '0' && c <= '9'; };
    // A leading point needs a digit behind it: ".5" and "-.5" pass, "." does not. p[1] is read
    // only after p[0] proved to be a point, so the read cannot pass the terminator.
    if (! (isDigit (p[0]) || (p[0] == '.' && isDigit (p[1]))))
        return false;

    // Only the start was checked, so a typed unit as in "120 Hz" does no harm. What remains to be
    // caught is a number too large for a double.
    return std::isfinite (t.getDoubleValue());
}

const juce::String helpText { "Root note: C3. Drag EQ points: Hz / dB. Mouse wheel on Mid: Q. Shift: fine adjustment. Double-click: reset gain." };
} // namespace

// The processor is kept by reference, here and in the EQ view, so it has to outlive the editor.
KickEditor::KickEditor (KickProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit),
      processor (processorToEdit),
      wave (processorToEdit),
      meter (processorToEdit),
      eq (processorToEdit)
{
    // Data that cannot be decoded leaves logo as a null image and does not stop the construction.
    logo = juce::ImageFileFormat::loadFrom (BinaryData::qz_symbol_png, (size_t) BinaryData::qz_symbol_pngSize);

    lookAndFeel.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xff31d5f1));
    lookAndFeel.setColour (juce::Slider::thumbColourId, juce::Colours::white);
    lookAndFeel.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xff293744));
    lookAndFeel.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff243544));
    lookAndFeel.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff17232f));
    lookAndFeel.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff17232f));

    // Set on the editor alone; the controls inherit it through their parents.
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (content);

    // Browser group.
    for (auto* button : { &openFolderButton, &previousButton, &nextButton, &previewButton, &stopButton })
        content.addAndMakeVisible (button);

    content.addAndMakeVisible (kickList);
    kickList.setRowHeight (43);
    kickList.setMultipleSelectionEnabled (false);
    kickList.setOutlineThickness (0);

    // The element type is spelled out because the pointers have different types; the list of
    // buttons above can do without, as they are all TextButtons.
    for (auto* child : std::initializer_list<juce::Component*> { &searchBox, &wave, &sampleNameLabel, &statusLabel, &helpLabel, &velocityButton })
        content.addAndMakeVisible (child);

    sampleNameLabel.setFont (juce::Font (16.0f, juce::Font::bold));
    statusLabel.setFont (juce::Font (12.0f, juce::Font::plain));
    helpLabel.setFont (juce::Font (12.0f, juce::Font::plain));
    helpLabel.setColour (juce::Label::textColourId, juce::Colour (0xff9aaaba));
    searchBox.setTextToShowWhenEmpty ("Search kicks...", juce::Colours::grey);

    searchBox.onTextChange = [this]
    { onSearchTextChanged(); };
    openFolderButton.onClick = [this]
    { onOpenFolderClicked(); };
    previousButton.onClick = [this]
    { selectPreviousKick(); };
    nextButton.onClick = [this]
    { selectNextKick(); };
    previewButton.onClick = [this]
    { requestPreview(); };
    stopButton.onClick = [this]
    { requestStop(); };

    // Sample knobs.
    for (size_t i = 0; i < mainSliders.size(); ++i)
    {
        const auto& row = mainKnobs[i];
        content.addAndMakeVisible (mainSliders[i]);
        content.addAndMakeVisible (mainLabels[i]);
        configureKnob (mainSliders[i], mainLabels[i], row.caption, 100, 22, row.suffix, row.doubleClickValue);
        mainAttachments[i] = attachKnob (mainSliders[i], row.parameterId);
    }

    velocityAttachment = std::make_unique<ButtonAttachment> (processor.parameters, "velocity", velocityButton);

    content.addAndMakeVisible (meter);
    content.addAndMakeVisible (eqOnButton);
    content.addAndMakeVisible (shaperOnButton);
    content.addAndMakeVisible (resetMeterButton);
    resetMeterButton.onClick = [this]
    { requestMeterReset(); };
    eqOnAttachment = std::make_unique<ButtonAttachment> (processor.parameters, "eqOn", eqOnButton);
    transientOnAttachment = std::make_unique<ButtonAttachment> (processor.parameters, "transientOn", shaperOnButton);

    // Transient and EQ knobs.
    for (size_t i = 0; i < fxSliders.size(); ++i)
    {
        const auto& row = fxKnobs[i];
        content.addAndMakeVisible (fxSliders[i]);
        content.addAndMakeVisible (fxLabels[i]);
        configureKnob (fxSliders[i], fxLabels[i], row.caption, 88, 20, row.suffix, row.doubleClickValue);
        fxLabels[i].setFont (juce::Font (12.0f, juce::Font::plain));
        fxAttachments[i] = attachKnob (fxSliders[i], row.parameterId);
    }

    content.addAndMakeVisible (eq);
    content.addAndMakeVisible (spectrumButton);
    // This switch has no parameter attachment, so it is set by hand to match showSpectrum, which
    // starts as true. No notification is sent, as nothing has to change.
    spectrumButton.setToggleState (true, juce::dontSendNotification);
    spectrumButton.onClick = [this]
    { onSpectrumToggled(); };
    // The selection can change from both sides: the view reports through this callback, the band
    // buttons through the handlers set below.
    eq.onBandSelected = [this]
    { onEqBandSelected(); };

    const char* bandTexts[] = { "1 Low", "2 Mid", "3 High" };
    for (int band = 0; band < 3; ++band)
    {
        auto& button = bandButtons[(size_t) band];
        content.addAndMakeVisible (button);
        button.setButtonText (bandTexts[band]);
        // The band is captured by value because the loop variable is gone by the time of a click.
        button.onClick = [this, band]
        { onBandButtonClicked (band); };
    }

    helpLabel.setText (helpText, juce::dontSendNotification);

    // Stereo group.
    for (auto* child : std::initializer_list<juce::Component*> { &stereoMonoSlider, &bassMonoFreqSlider, &stereoMonoLabel, &bassMonoFreqLabel, &monoBelowButton, &monoButton, &stereoButton, &infoButton })
        content.addAndMakeVisible (child);

    infoButton.setTooltip ("About QZ Thudwell");
    infoButton.onClick = [this]
    { showAboutBox(); };
    configureKnob (stereoMonoSlider, stereoMonoLabel, "Stereo > Mono", 98, 20, " %", 0.0);
    configureKnob (bassMonoFreqSlider, bassMonoFreqLabel, "Frequency", 98, 20, " Hz", 120.0);
    stereoMonoAttachment = attachKnob (stereoMonoSlider, "stereoMono");
    bassMonoHzAttachment = attachKnob (bassMonoFreqSlider, "bassMonoHz");
    bassMonoOnAttachment = std::make_unique<ButtonAttachment> (processor.parameters, "bassMonoOn", monoBelowButton);
    // Mono and Stereo are plain push buttons with no attachment of their own, so a click acts only
    // through these handlers.
    monoButton.onClick = [this]
    { onMonoClicked(); };
    stereoButton.onClick = [this]
    { onStereoClicked(); };

    previewButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff16536a));

    // Sizing lays out every control, so it comes after the last one exists.
    setResizable (true, true);
    // Both limits and the opening size keep the canvas ratio of 1280 to 860, at scales of 0.75,
    // 1.25 and 0.9. A limit with another ratio would clash with the fixed aspect ratio.
    setResizeLimits (960, 645, 1600, 1075);
    getConstrainer()->setFixedAspectRatio ((double) canvasWidth / (double) canvasHeight);
    setSize (1152, 774);

    layoutEqControls();

    startTimerHz (25);
    // Called by hand so that the window opens with current values instead of waiting 40 ms for the
    // first tick.
    timerCallback();
}

KickEditor::~KickEditor()
{
    stopTimer();
    // The list is destroyed after this body has run, so it must let go of the editor as its model
    // first.
    kickList.setModel (nullptr);
    // The look-and-feel is a member and goes before the editor's Component base does, which must
    // not be left referring to it.
    setLookAndFeel (nullptr);
}

// Sets only what needs no parameter; range and current value come with the attachment.
void KickEditor::configureKnob (juce::Slider& slider,
                                juce::Label& caption,
                                const char* captionText,
                                int textBoxWidth,
                                int textBoxHeight,
                                const char* suffix,
                                double doubleClickValue)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // The false leaves the text box editable, which is why attachKnob has to deal with typed text.
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, textBoxWidth, textBoxHeight);
    slider.setTextValueSuffix (suffix);
    // With the modifier given, a single click with Alt held resets the knob as well as a
    // double-click.
    slider.setDoubleClickReturnValue (true, doubleClickValue, juce::ModifierKeys::altModifier);

    caption.setText (captionText, juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centred);
}

std::unique_ptr<KickEditor::SliderAttachment> KickEditor::attachKnob (juce::Slider& slider, const char* parameterId)
{
    // Comes first because the attachment installs the slider's text function, which is wrapped
    // below. Wrapped earlier, the check would be overwritten.
    auto attachment = std::make_unique<SliderAttachment> (processor.parameters, parameterId, slider);

    // The framework reads any text as a number ("abc" as 0, "nan" as not a number), so a typo
    // would move the knob; text that is no finite number keeps the value instead.
    if (auto fromText = slider.valueFromTextFunction)
    {
        // The old function is copied into the new one. The slider can be held by reference because
        // the function is stored in that same slider.
        slider.valueFromTextFunction = [&slider, fromText] (const juce::String& text)
        {
            if (! startsWithFiniteNumber (text))
                return slider.getValue();

            const auto value = fromText (text);
            // Passing the first check does not prove that the wrapped conversion yields a finite
            // value, so its result is tested too.
            return std::isfinite (value) ? value : slider.getValue();
        };
    }

    return attachment;
}

/*
 * Declares the editor as a single object that is window, timer, file drop target and list model at
 * once, and that owns its controls, views and parameter attachments. The processor is only
 * referred to. Knobs are held in parallel arrays, where one index names a slider, its label, its
 * attachment and its table row. Members are destroyed in reverse order of declaration, so the
 * order below matters: attachments stand after the controls they listen to, and the look-and-feel
 * stands before the controls that use it.
 */
#pragma once

#include "editor/GraphicEQ.h"
#include "editor/KickMeter.h"
#include "editor/KickWave.h"
#include "editor/TarvexLook.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class KickProcessor;

// The plug-in window: the sample browser, the waveform, meter and EQ views, a knob or switch
// for every parameter, and a 25 Hz refresh that mirrors the sound engine. Every control lies
// on a 1280 by 860 design canvas that is scaled to the window.
//
// Its functions are spread over one source file per concern: building (KickEditor.cpp),
// layout, the browser, the refresh and handlers, and painting with the About box.
class KickEditor : public juce::AudioProcessorEditor,
                   private juce::Timer,
                   public juce::FileDragAndDropTarget,
                   private juce::ListBoxModel
{
public:
    explicit KickEditor (KickProcessor& processorToEdit);
    ~KickEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // Design units, not screen pixels: at the opening size of 1152 by 774 one unit is 0.9 of a
    // window unit.
    static constexpr int canvasWidth = 1280;
    static constexpr int canvasHeight = 860;

private:
    friend struct KickEditorTestAccess;

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    // The constructor also calls this directly as its last step, so it has to work before any
    // timer tick has happened.
    void timerCallback() override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    juce::String getTooltipForRow (int row) override;

    // Building.
    void configureKnob (juce::Slider& slider, juce::Label& caption, const char* captionText, int textBoxWidth, int textBoxHeight, const char* suffix, double doubleClickValue);
    // The caller owns the result and must destroy it before the slider, because the attachment
    // listens to the slider. Dropping the result at once would cut the link to the parameter.
    std::unique_ptr<SliderAttachment> attachKnob (juce::Slider& slider, const char* parameterId);

    // Layout.
    void layoutEqControls();

    // Browser.
    void rescanFolder (const juce::File& folder);
    void refreshVisibleList();
    void onSearchTextChanged();
    void onOpenFolderClicked();
    void openFolderChooser();
    void selectPreviousKick();
    void selectNextKick();
    bool loadKick (const juce::File& file);

    // Handlers.
    void onMonoClicked();
    void onStereoClicked();
    void setStereoMonoAmount (float amount);
    void requestPreview();
    void requestStop();
    void requestMeterReset();
    void onBandButtonClicked (int band);
    void onEqBandSelected();
    void onSpectrumToggled();
    bool isSwitchOn (const char* parameterId) const;
    float rawValue (const char* parameterId) const;

    // Painting.
    void paintBackdrop (juce::Graphics& g);
    void drawPanel (juce::Graphics& g, float x, float y, float w, float h);
    void showAboutBox();

    bool updatingList = false;
    KickProcessor& processor;
    // Has to stay ahead of the controls, so that it is still there while they are destroyed.
    TarvexLook lookAndFeel;
    juce::Image logo;
    // The common parent of the controls and views, which lets them keep their canvas coordinates
    // while the window changes size.
    juce::Component content;
    // Being a child of the editor, it shows tips inside the plug-in window; a tip appears after
    // the mouse has rested for 700 ms.
    juce::TooltipWindow tooltips { this, 700 };

    KickWave wave;
    KickMeter meter;
    GraphicEQ eq;

    juce::Slider stereoMonoSlider;
    juce::Slider bassMonoFreqSlider;
    juce::Label stereoMonoLabel;
    juce::Label bassMonoFreqLabel;
    juce::ToggleButton monoBelowButton { "Mono Below" };
    juce::TextButton monoButton { "Mono" };
    juce::TextButton stereoButton { "Stereo" };
    juce::TextButton infoButton { "INFO" };
    // Declared after the sliders and the switch they link, here and in the groups below, so they
    // are released first.
    std::unique_ptr<SliderAttachment> stereoMonoAttachment;
    std::unique_ptr<SliderAttachment> bassMonoHzAttachment;
    std::unique_ptr<ButtonAttachment> bassMonoOnAttachment;

    juce::ToggleButton spectrumButton { "Spectrum" };
    // The index is the band number used by GraphicEQ::selectedBand: 0 Low, 1 Mid, 2 High.
    std::array<juce::TextButton, 3> bandButtons;
    juce::ToggleButton eqOnButton { "EQ ON" };
    juce::ToggleButton shaperOnButton { "SHAPER ON" };
    juce::TextButton resetMeterButton { "Reset peak / clip" };
    // In the order of fxKnobs, so index 0 is Attack and index 6 is Mid Q. A new knob needs a
    // larger count in all three arrays and a row in the table.
    std::array<juce::Slider, 9> fxSliders;
    std::array<juce::Label, 9> fxLabels;
    std::array<std::unique_ptr<SliderAttachment>, 9> fxAttachments;
    std::unique_ptr<ButtonAttachment> eqOnAttachment;
    std::unique_ptr<ButtonAttachment> transientOnAttachment;

    juce::TextButton openFolderButton { "Open Folder" };
    juce::TextButton previousButton { "<" };
    juce::TextButton nextButton { ">" };
    juce::TextButton previewButton { "Preview" };
    juce::TextButton stopButton { "Stop" };
    // The editor is handed over as the model here, and its destructor takes it back.
    juce::ListBox kickList { "Kick browser", this };
    juce::TextEditor searchBox;
    juce::Label sampleNameLabel;
    juce::Label statusLabel;
    juce::Label helpLabel;
    // In the order of mainKnobs, from Start at index 0 to Volume at index 4.
    std::array<juce::Slider, 5> mainSliders;
    std::array<juce::Label, 5> mainLabels;
    juce::ToggleButton velocityButton { "MIDI Velocity" };
    std::array<std::unique_ptr<SliderAttachment>, 5> mainAttachments;
    std::unique_ptr<ButtonAttachment> velocityAttachment;

    // A member and not a local, because a chooser opened asynchronously must stay alive until its
    // callback has run.
    std::unique_ptr<juce::FileChooser> chooser;
    juce::Array<juce::File> allFiles;
    juce::Array<juce::File> visibleFiles;
    juce::File currentFolder;
    int lastSampleVersion = -1;

    // What paint draws behind the controls at the current size; remade when the size changes.
    juce::Image backdrop;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KickEditor)
};

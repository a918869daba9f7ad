/*
 * Wraps a reference to one editor and hands out its private controls and browser state, so a test
 * can drive the real widgets and read what they did. The control accessors return references into
 * the editor itself, so a change made through them acts on the live editor. A test can also call
 * the timer callback or a folder scan directly, then look at the rows and labels that result. The
 * two list builders at the end gather values from several members for checks that loop over all
 * rows or knobs.
 */
#pragma once

#include "editor/KickEditor.h"

// The tests' view of the editor's controls and browser state.
struct KickEditorTestAccess
{
    // Held by reference, so the editor must outlive this object and whatever was obtained through
    // it.
    explicit KickEditorTestAccess (KickEditor& e) : editor (e) {}

    KickEditor& editor;

    juce::Component& content() { return editor.content; }
    juce::ListBox& list() { return editor.kickList; }
    juce::TextEditor& searchBox() { return editor.searchBox; }
    juce::Label& sampleName() { return editor.sampleNameLabel; }
    juce::Label& status() { return editor.statusLabel; }
    juce::Label& help() { return editor.helpLabel; }
    juce::TextButton& openFolder() { return editor.openFolderButton; }
    juce::TextButton& previous() { return editor.previousButton; }
    juce::TextButton& next() { return editor.nextButton; }
    juce::TextButton& preview() { return editor.previewButton; }
    juce::TextButton& stop() { return editor.stopButton; }
    juce::TextButton& mono() { return editor.monoButton; }
    juce::TextButton& stereo() { return editor.stereoButton; }
    juce::TextButton& info() { return editor.infoButton; }
    juce::TextButton& resetMeter() { return editor.resetMeterButton; }
    // The index is only cast, not checked: b must be a valid, non-negative position in
    // bandButtons. The same goes for the knob and caption accessors below.
    juce::TextButton& band (int b) { return editor.bandButtons[(size_t) b]; }
    juce::ToggleButton& spectrum() { return editor.spectrumButton; }
    juce::ToggleButton& eqOn() { return editor.eqOnButton; }
    juce::ToggleButton& shaperOn() { return editor.shaperOnButton; }
    juce::ToggleButton& monoBelow() { return editor.monoBelowButton; }
    juce::ToggleButton& velocity() { return editor.velocityButton; }
    juce::Slider& mainKnob (int i) { return editor.mainSliders[(size_t) i]; }
    juce::Slider& fxKnob (int i) { return editor.fxSliders[(size_t) i]; }
    juce::Label& fxCaption (int i) { return editor.fxLabels[(size_t) i]; }
    juce::Slider& stereoMonoKnob() { return editor.stereoMonoSlider; }
    juce::Slider& bassMonoKnob() { return editor.bassMonoFreqSlider; }
    juce::Label& bassMonoCaption() { return editor.bassMonoFreqLabel; }
    KickWave& wave() { return editor.wave; }
    GraphicEQ& eq() { return editor.eq; }

    const juce::Array<juce::File>& rows() const { return editor.visibleFiles; }
    const juce::Array<juce::File>& allFiles() const { return editor.allFiles; }
    const juce::File& folder() const { return editor.currentFolder; }
    int lastSampleVersion() const { return editor.lastSampleVersion; }
    // Null while the editor holds no chooser. The editor keeps ownership, so the pointer must not
    // be deleted or kept for long.
    juce::FileChooser* chooser() { return editor.chooser.get(); }
    const juce::Image& backdrop() const { return editor.backdrop; }

    // Runs the callback at once on the calling thread, so a test need not wait for the message
    // loop to deliver a timer tick.
    void tick() { editor.timerCallback(); }
    void rescan (const juce::File& folder) { editor.rescanFolder (folder); }
    bool isTimerRunning() const { return editor.isTimerRunning(); }
    int timerInterval() const { return editor.getTimerInterval(); }

    juce::StringArray rowNames() const
    {
        // Built in the order of visibleFiles, so the name at index i belongs to rows()[i].
        juce::StringArray names;
        for (const auto& file : editor.visibleFiles)
            names.add (file.getFileName());
        return names;
    }

    // Every knob with the parameter it is bound to.
    std::vector<std::pair<juce::Slider*, juce::String>> knobs()
    {
        std::vector<std::pair<juce::Slider*, juce::String>> result;
        // Pairing is by position, so both tables must follow the order of the slider arrays:
        // mainKnob (3) goes with "pitch" and fxKnob (2) with "lowHz". The loop limits 5 and 9 are
        // the table lengths and have to change with them.
        const char* mainIds[] = { "start", "length", "fade", "pitch", "gain" };
        const char* fxIds[] = { "attack", "sustain", "lowHz", "lowDb", "midHz", "midDb", "midQ", "highHz", "highDb" };
        for (int i = 0; i < 5; ++i)
            result.emplace_back (&mainKnob (i), mainIds[i]);
        for (int i = 0; i < 9; ++i)
            result.emplace_back (&fxKnob (i), fxIds[i]);
        // These two sliders are single members outside the arrays, so they are added by hand,
        // giving 5 + 9 + 2 = 16 pairs.
        result.emplace_back (&stereoMonoKnob(), "stereoMono");
        result.emplace_back (&bassMonoKnob(), "bassMonoHz");
        return result;
    }
};

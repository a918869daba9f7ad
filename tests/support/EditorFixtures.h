#pragma once

#include "editor/KickEditor.h"
#include "processor/KickProcessor.h"
#include "support/KickEditorTestAccess.h"
#include "support/SampleFixtures.h"

#include <memory>

// A processor with its window, as a host opens it, and the helpers the editor tests share.
namespace EditorFixtures
{
struct OpenEditor
{
    OpenEditor() : editor (std::make_unique<KickEditor> (processor)) {}

    // Closes the window and opens a new one, as a host does.
    void reopen()
    {
        editor.reset();
        editor = std::make_unique<KickEditor> (processor);
    }

    KickEditorTestAccess ui() { return KickEditorTestAccess (*editor); }

    KickProcessor processor;
    std::unique_ptr<KickEditor> editor;
};

// True when an X server is there for windows, dialogs and alerts; the tests that need one
// say so and skip without it (CI and the sanitizer stages run them under xvfb-run).
bool hasDesktop();

// A short WAV of the given rate and channel count.
juce::File writeKick (const juce::File& file, double sampleRate = 48000.0, int channels = 1);

}

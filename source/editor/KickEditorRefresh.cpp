#include "editor/KickEditor.h"

#include "processor/KickProcessor.h"

namespace
{
// The amounts that light "Mono" and "Stereo". The parameter holds values on a 0.01 grid in
// single precision, so the threshold is taken with a margin far below half a step: 99.99
// lights "Mono" however it rounded on its way in, 99.98 does not.
constexpr float gridMargin = 0.0025f;
constexpr float fullMonoAmount = 99.99f - gridMargin;
constexpr float fullStereoAmount = 0.01f + gridMargin;

juce::String describeSample (const KickSample& sample)
{
    return sample.name + "  |  " + juce::String (sample.sampleRate / 1000.0, 1) + " kHz  |  "
           + (sample.buffer.getNumChannels() == 2 ? "Stereo" : "Mono");
}
} // namespace

void KickEditor::timerCallback()
{
    if (const auto generation = processor.sampleGeneration.load(); generation != lastSampleVersion)
    {
        lastSampleVersion = generation;
        wave.sample = processor.getCurrentSample();

        if (const auto* sample = wave.sample.get())
        {
            sampleNameLabel.setText (describeSample (*sample), juce::dontSendNotification);

            // A path saved on another system is not resolved against the host's working
            // folder: the browser follows only a folder that this system can name.
            const auto folder = juce::File::isAbsolutePath (sample->path) ? juce::File (sample->path).getParentDirectory()
                                                                          : juce::File();

            if (folder != juce::File() && folder.isDirectory() && folder != currentFolder)
                rescanFolder (folder);
            else
                refreshVisibleList();
        }
        else
        {
            sampleNameLabel.setText ("No sample loaded", juce::dontSendNotification);
        }
    }

    statusLabel.setText (processor.getStatusMessage(), juce::dontSendNotification);

    const auto hasSample = wave.sample != nullptr;
    previewButton.setEnabled (hasSample);
    stopButton.setEnabled (hasSample);

    const auto hasRows = ! visibleFiles.isEmpty();
    previousButton.setEnabled (hasRows);
    nextButton.setEnabled (hasRows);

    const auto bassMonoOn = isSwitchOn ("bassMonoOn");
    bassMonoFreqSlider.setEnabled (bassMonoOn);
    bassMonoFreqLabel.setAlpha (bassMonoOn ? 1.0f : 0.45f);

    wave.repaint();
    meter.repaint();
    eq.updateSpectrum();

    const auto stereoMono = rawValue ("stereoMono");
    monoButton.setToggleState (stereoMono >= fullMonoAmount, juce::dontSendNotification);
    stereoButton.setToggleState (stereoMono <= fullStereoAmount, juce::dontSendNotification);

    const auto transientOn = isSwitchOn ("transientOn");
    const auto eqOn = isSwitchOn ("eqOn");

    for (size_t i = 0; i < fxSliders.size(); ++i)
    {
        const auto on = i < 2 ? transientOn : eqOn;
        fxSliders[i].setEnabled (on);
        fxLabels[i].setAlpha (on ? 1.0f : 0.45f);
    }
}

float KickEditor::rawValue (const char* parameterId) const
{
    if (const auto* value = processor.parameters.getRawParameterValue (parameterId))
        return value->load();

    return 0.0f;
}

bool KickEditor::isSwitchOn (const char* parameterId) const
{
    return rawValue (parameterId) > 0.5f;
}

void KickEditor::setStereoMonoAmount (float amount)
{
    if (auto* parameter = processor.parameters.getParameter ("stereoMono"))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (amount));
        parameter->endChangeGesture();
    }
}

void KickEditor::onMonoClicked()
{
    setStereoMonoAmount (100.0f);
}

void KickEditor::onStereoClicked()
{
    setStereoMonoAmount (0.0f);
}

void KickEditor::requestPreview()
{
    processor.previewRequested.store (true);
}

void KickEditor::requestStop()
{
    processor.stopRequested.store (true);
}

void KickEditor::requestMeterReset()
{
    processor.resetMeterRequested.store (true);
}

void KickEditor::onBandButtonClicked (int band)
{
    eq.selectedBand = juce::jlimit (0, 2, band);

    if (eq.onBandSelected)
        eq.onBandSelected();

    eq.repaint();
}

void KickEditor::onEqBandSelected()
{
    layoutEqControls();
}

void KickEditor::onSpectrumToggled()
{
    eq.showSpectrum = spectrumButton.getToggleState();
    eq.repaint();
}

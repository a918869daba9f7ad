#include "editor/KickEditor.h"

#include "editor/SampleFolder.h"
#include "processor/KickProcessor.h"
#include "processor/Platform.h"

namespace
{
// The amounts that light "Mono" and "Stereo", compared in single precision as the parameter
// holds them: 99.99 lands on 99.99f exactly and lights "Mono" (in double it would not), 99.98
// does not.
constexpr float fullMonoAmount = 99.99f;
constexpr float fullStereoAmount = 0.01f;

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
            const auto folder = Platform::isAbsolutePath (sample->path) ? juce::File (sample->path).getParentDirectory()
                                                                        : juce::File();

            // Only a folder on a drive of this computer is followed, and told so before the
            // folder is touched: a state from someone else may name a server, which even the
            // check for the folder would contact. The folder shown is not checked again.
            if (folder != currentFolder && Platform::isOnLocalDrive (folder.getFullPathName()) && folder.isDirectory())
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

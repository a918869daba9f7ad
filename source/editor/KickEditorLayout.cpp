/*
 * Places the controls in canvas units and leaves fitting them to the window to one transform on
 * their parent. resized() ends with layoutEqControls(), which sets the EQ knobs and lights the
 * selected band's button; a change of band needs that second part alone.
 */
#include "editor/KickEditor.h"

// Every control keeps one rectangle on the design canvas; only content's scale follows the
// window, so a host that stretches the window away from the ratio stretches the canvas too.
void KickEditor::resized()
{
    content.setBounds (0, 0, canvasWidth, canvasHeight);
    // Width and height have their own factors: a window 1.5 times as wide as the canvas but
    // equally high scales by 1.5 and 1.
    content.setTransform (juce::AffineTransform::scale ((float) getWidth() / (float) canvasWidth,
                                                        (float) getHeight() / (float) canvasHeight));

    openFolderButton.setBounds (30, 123, 196, 36);
    searchBox.setBounds (30, 171, 196, 32);
    kickList.setBounds (26, 219, 206, 419);
    previousButton.setBounds (30, 652, 94, 34);
    nextButton.setBounds (132, 652, 94, 34);
    previewButton.setBounds (30, 698, 196, 38);
    stopButton.setBounds (30, 748, 196, 34);

    sampleNameLabel.setBounds (268, 81, 810, 30);
    wave.setBounds (266, 116, 820, 147);

    for (int i = 0; i < (int) mainSliders.size(); ++i)
    {
        mainLabels[(size_t) i].setBounds (272 + 163 * i, 269, 154, 20);
        mainSliders[(size_t) i].setBounds (272 + 163 * i, 291, 154, 83);
    }

    meter.setBounds (1120, 82, 136, 658);
    resetMeterButton.setBounds (1124, 753, 128, 34);

    eq.setBounds (266, 435, 820, 133);
    eqOnButton.setBounds (982, 402, 102, 24);
    spectrumButton.setBounds (864, 402, 106, 24);

    // Bands start at 550, 647 and 744; the third ends at 833, short of the spectrum button at 864.
    for (int band = 0; band < (int) bandButtons.size(); ++band)
        bandButtons[(size_t) band].setBounds (550 + 97 * band, 402, 89, 24);

    shaperOnButton.setBounds (438, 675, 106, 24);

    // The first two effect sliders belong to the transient panel; the rest are EQ knobs, placed by
    // layoutEqControls().
    for (int i = 0; i < 2; ++i)
    {
        fxLabels[(size_t) i].setBounds (270 + 143 * i, 704, 130, 18);
        fxSliders[(size_t) i].setBounds (270 + 143 * i, 724, 130, 79);
    }

    stereoMonoLabel.setBounds (584, 704, 134, 18);
    stereoMonoSlider.setBounds (584, 724, 134, 79);
    stereoButton.setBounds (728, 739, 76, 28);
    monoButton.setBounds (808, 739, 70, 28);
    monoBelowButton.setBounds (950, 676, 134, 24);
    bassMonoFreqLabel.setBounds (941, 704, 142, 18);
    bassMonoFreqSlider.setBounds (941, 724, 142, 79);

    infoButton.setBounds (1122, 18, 128, 32);
    velocityButton.setBounds (18, 821, 174, 24);
    statusLabel.setBounds (260, 819, 1000, 18);
    helpLabel.setBounds (260, 838, 1000, 18);

    layoutEqControls();
}

void KickEditor::layoutEqControls()
{
    // The EQ knobs stay in place whichever band is selected; only the band buttons follow it.
    constexpr int eqKnobX[] = { 280, 395, 540, 655, 770, 900, 1010 };

    // Slider 2 takes the first position in eqKnobX. The table has seven entries, so fxSliders must
    // not grow beyond nine without a new entry here.
    for (size_t i = 2; i < fxSliders.size(); ++i)
    {
        fxSliders[i].setVisible (true);
        fxLabels[i].setVisible (true);
        fxLabels[i].setBounds (eqKnobX[i - 2], 575, 100, 17);
        fxSliders[i].setBounds (eqKnobX[i - 2], 594, 100, 54);
    }

    // Set without notification, so that showing the selection does not count as a click on the
    // button.
    for (int band = 0; band < (int) bandButtons.size(); ++band)
        bandButtons[(size_t) band].setToggleState (band == eq.selectedBand, juce::dontSendNotification);
}

#pragma once

#include "processor/BiquadCoefficients.h"
#include "processor/KickProcessor.h"
#include "processor/SpectrumFifo.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

// The three-band EQ drawn over a live spectrum of the output. Dragging a handle sets its band's
// frequency and gain, a double-click resets its gain, the wheel sets the Mid band's Q. Every
// geometric value comes from the current bounds, so the view needs no resized().
//
// Message thread only. Parameters change only while "eqOn" is on and only inside change
// gestures: a drag holds the band's frequency and gain gestures open until it ends.
class GraphicEQ : public juce::Component
{
public:
    explicit GraphicEQ (KickProcessor& processorToUse);
    ~GraphicEQ() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;

    // Once per editor tick: lets the held spectrum fall, takes a waiting block from the
    // processor's hand-off (also while the spectrum is hidden, so the audio thread can publish
    // again) and repaints.
    void updateSpectrum();

    // The plot's axes, in the component's own units: 20 Hz to the top frequency from left to
    // right, +36 dB to -36 dB from top to bottom.
    float frequencyToX (double frequency) const;
    float gainToY (double gainDb) const;

    // The band whose handle is nearest to the position and closer than the hit radius, or -1.
    int hitTestBand (juce::Point<float> position) const;

    // |H| of one section at a frequency, in dB, never below -240.
    static double magnitudeDb (const BiquadCoefficients& coefficients, double frequency, double sampleRate);

    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numBins = fftSize / 2 + 1;
    static constexpr float floorDb = -100.0f;

    bool showSpectrum = true;
    std::function<void()> onBandSelected;

private:
    friend struct GraphicEQTestAccess;

    // The plot: margins of 38 units left and right and 24 at the top and bottom; 20 Hz at its
    // left edge, +36 dB at its top and -36 dB at its bottom.
    static constexpr float plotLeft = 38.0f;
    static constexpr float plotTop = 24.0f;
    static constexpr double bottomFrequency = 20.0;
    static constexpr double gainRangeDb = 36.0;
    int plotWidth() const;
    int plotHeight() const;
    double topFrequency() const;
    double curveSampleRate() const;
    bool isEqOn() const;
    double readValue (const char* parameterId) const;

    void setParameterClamped (const char* parameterId, double value);
    void beginGesture (const char* parameterId);
    void endGesture (const char* parameterId);
    void endDrag();

    void analyseCapture();
    juce::String infoText (int band) const;
    juce::String captionText (bool eqOn) const;
    static juce::String frequencyLabel (double frequency);
    static juce::String gainLabel (int gainDb);

    KickProcessor& processor;
    static constexpr const char* freqIds[3] { "lowHz", "midHz", "highHz" };
    static constexpr const char* gainIds[3] { "lowDb", "midDb", "highDb" };

public:
    int selectedBand = 1; // 0 Low, 1 Mid, 2 High; also set by the editor's band buttons

private:
    int dragBand = -1;
    juce::Point<float> dragStart;
    double dragStartFreq = 350.0;
    double dragStartGain = 0.0;

    juce::dsp::FFT fft { fftOrder };
    SpectrumFifo::Block capture {};
    std::array<float, 2 * fftSize> fftL {}; // the framework's transform works in place on twice its size
    std::array<float, 2 * fftSize> fftR {};
    std::array<float, fftSize> hannWindow {};
    std::array<float, numBins> spectrumDb {};
    double spectrumSampleRate = 48000.0;
    double windowSum = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphicEQ)
};

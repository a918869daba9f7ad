/*
 * Shared steps for tests that save one processor's state and restore it into another. The helpers
 * reach parameters by id through the processor's parameter tree and pass values in each
 * parameter's own units, not the host's 0 to 1. configureSaved and expectSavedParameters are a
 * pair: a value changed in one must be changed in the other.
 */
#pragma once

#include "processor/KickProcessor.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

// Parameters and saved trees shared by the state tests.
namespace StateFixtures
{
inline const juce::String noSampleRestored { "Choose a folder: no sample was restored" };
constexpr juce::uint32 stateMagic = 0x21324356;

// The assertion leaves only this function, so after an unknown id the calling test runs on with
// that parameter unset.
inline void setParameter (KickProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline float parameterValue (KickProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

inline std::map<juce::String, float> allParameters (KickProcessor& processor)
{
    std::map<juce::String, float> values;

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->getParameterID()] = processor.parameters.getRawParameterValue (ranged->getParameterID())->load();

    return values;
}

// The saved side: a few parameters away from their defaults, and the previous processor's
// own settings elsewhere, so that each restored value shows where it came from.
inline void configureSaved (KickProcessor& processor)
{
    setParameter (processor, "gain", -12.0f);
    setParameter (processor, "bassMonoHz", 200.0f);
    setParameter (processor, "midQ", 2.0f);
    setParameter (processor, "eqOn", 1.0f);
}

inline void expectSavedParameters (KickProcessor& processor)
{
    // These are exact comparisons, so a saved value has to come back without rounding.
    EXPECT_EQ (parameterValue (processor, "gain"), -12.0f);
    EXPECT_EQ (parameterValue (processor, "bassMonoHz"), 200.0f);
    EXPECT_EQ (parameterValue (processor, "midQ"), 2.0f);
    EXPECT_EQ (parameterValue (processor, "eqOn"), 1.0f);
    EXPECT_EQ (parameterValue (processor, "stereoMono"), 0.0f);
}

inline std::unique_ptr<juce::XmlElement> savedXml (KickProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

inline std::unique_ptr<juce::XmlElement> savedXmlWithoutSample()
{
    KickProcessor saved;
    configureSaved (saved);
    return savedXml (saved);
}

// Null when no child has that id; otherwise the child still belongs to root and must not outlive
// it.
inline juce::XmlElement* paramChild (juce::XmlElement& root, const char* id)
{
    return root.getChildByAttribute ("id", id);
}
}

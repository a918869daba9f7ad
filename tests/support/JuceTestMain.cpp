#include "support/XErrors.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The parameter tree starts a timer and the host needs a message manager, so every test
// process runs with JUCE initialised on its main thread.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    XErrors::installCountingHandler();
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}

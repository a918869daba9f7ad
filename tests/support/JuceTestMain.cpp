#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#if ! JUCE_WINDOWS
    #include "support/XErrors.h"
#endif

// The parameter tree starts a timer and the host needs a message manager, so every test
// process runs with JUCE initialised on its main thread.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
#if ! JUCE_WINDOWS
    XErrors::installCountingHandler();
#endif
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}

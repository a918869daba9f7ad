/*
 * Forwards to GraphicEQ's private members, which needs that class to grant it friendship; the
 * spectrum comes back as a writable reference, so tests can plant levels.
 */
#pragma once

#include "editor/GraphicEQ.h"

// The tests' view of the EQ view's private state.
struct GraphicEQTestAccess
{
    static std::array<float, GraphicEQ::numBins>& spectrumDb (GraphicEQ& eq) { return eq.spectrumDb; }
    static double spectrumSampleRate (const GraphicEQ& eq) { return eq.spectrumSampleRate; }
    static int dragBand (const GraphicEQ& eq) { return eq.dragBand; }
    static int plotWidth (const GraphicEQ& eq) { return eq.plotWidth(); }
    static int plotHeight (const GraphicEQ& eq) { return eq.plotHeight(); }
};

/*
 * Clears the filter's two delay values for both channels.
 */
#include "processor/StereoBiquad.h"

#include <cstddef>

void StereoBiquad::reset()
{
    z1 = {};
    z2 = {};
}

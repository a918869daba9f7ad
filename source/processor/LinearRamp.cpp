#include "processor/LinearRamp.h"

void LinearRamp::setTarget (double newTarget)
{
    // Written as a negated equality so that a NaN target always restarts the ramp.
    if (! (newTarget == target))
    {
        target = newTarget;
        remaining = steps;
        step = (newTarget - current) / steps;
    }
}

#pragma once
// A blocking sleep that ends on time. A plain sleep of 1 ms commonly lasts 1.05 to 1.1 ms (the
// system's timer slack); over thousands of exchanges that adds up. This one sleeps until just
// before the deadline and yields for the last fraction of a millisecond.

namespace servoprog {

void preciseSleepMs(double ms);

}  // namespace servoprog

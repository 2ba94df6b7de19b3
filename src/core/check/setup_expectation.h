#pragma once

#include "check/output_expectation.h"
#include "mux/mux_setup.h"

namespace corvane {

// What a job formed from this setup asks of its output. The one place that knows how
// the setup stores its choices; the check itself does not.
OutputExpectation expectationOf(const MuxSetup& setup);

} // namespace corvane

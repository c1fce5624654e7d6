// Points at which a test takes hold of the print system's client: the limits
// it keeps, and the steps of a print job, at which a test stops a print
// system of its own (as a hung one is) or slows the job down. The program
// itself sets none of them.
#pragma once

#include "platform/preview/PrintSystem.h"

#include <functional>

namespace preview {

// Sets the limits in force; returns the ones they replace.
PrintSystemLimits SetPrintSystemLimits(PrintSystemLimits limits);

// The points of a print job at which a step set for them runs, on the job's
// own thread.
enum class JobStep {
    Creating,    // just before the print system is asked to create the job
    Sending,     // just before each piece of the document goes
    Finishing,   // the whole document gone, just before its answer is awaited
    Releasing,   // just before the print system is asked to release the job
    Cancelling,  // just before each try to cancel a job given up
};
// Runs `step` at each of those points (none: nothing); returns the one it
// replaces.
std::function<void(JobStep)> SetAtJobStep(std::function<void(JobStep)> step);

}  // namespace preview

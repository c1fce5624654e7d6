// Points at which a test takes hold of the print system's client: the limits
// it keeps, the steps of a print job, at which a test stops a print system of
// its own (as a hung one is) or slows the job down, and the ends of the waits
// that a limit ended. The program itself sets none of them.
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

// Runs `step` on a question's own thread as it gives up a wait for the
// print system that the window thread waits for, because the limit the
// question's thread keeps ran out, with that limit; returns the one it
// replaces.
std::function<void(QDeadlineTimer)> SetAtLimitRanOut(std::function<void(QDeadlineTimer)> step);
// Runs `step` on the window thread as it gives a question up, with the
// deadline that ran out; returns the one it replaces.
std::function<void(QDeadlineTimer)> SetAtQuestionGivenUp(std::function<void(QDeadlineTimer)> step);

}  // namespace preview

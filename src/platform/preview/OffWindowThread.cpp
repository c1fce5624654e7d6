#include "platform/preview/OffWindowThread.h"

#include "platform/Ui.h"
#include "platform/preview/PrintSystemHooks.h"
#include "platform/preview/TestStep.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>

namespace preview {

using std::chrono::milliseconds;

namespace {

// The step a test set for the window thread's giving a question up.
TestStep<QDeadlineTimer>& AtQuestionGivenUp()
{
    static TestStep<QDeadlineTimer> step;
    return step;
}

}  // namespace

std::function<void(QDeadlineTimer)> SetAtQuestionGivenUp(std::function<void(QDeadlineTimer)> step)
{
    return AtQuestionGivenUp().Set(std::move(step));
}

bool PendingQuestion::Progress(QDeadlineTimer until)
{
    std::lock_guard lock(mutex_);
    if (abandoned_) return false;
    if (deadline_ < until) deadline_ = until;
    return true;
}

bool PendingQuestion::Abandoned() const
{
    std::lock_guard lock(mutex_);
    return abandoned_;
}

bool PendingQuestion::Await()
{
    // How often window events pass while the answer is awaited.
    constexpr milliseconds kEventsEvery{20};
    ui::Current().SetBusy(true);
    bool answered = false;
    QDeadlineTimer ranOut;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            const auto wait = std::min<std::chrono::nanoseconds>(kEventsEvery, deadline_.remainingTimeAsDuration());
            answered_.wait_for(lock, wait, [this] { return done_; });
            if (done_) {
                answered = true;
                break;
            }
            if (deadline_.hasExpired()) {
                abandoned_ = true;
                ranOut = deadline_;
                break;
            }
        }
        // The windows repaint; what the user does waits for the answer.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ui::Current().SetBusy(false);
    if (!answered) AtQuestionGivenUp().Run(ranOut);
    return answered;
}

}  // namespace preview

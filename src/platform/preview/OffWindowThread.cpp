#include "platform/preview/OffWindowThread.h"

#include "platform/Ui.h"

#include <QCoreApplication>

#include <algorithm>

namespace preview {

using std::chrono::milliseconds;

bool PendingQuestion::Progress(milliseconds more)
{
    std::lock_guard lock(mutex_);
    if (abandoned_) return false;
    if (deadline_.remainingTimeAsDuration() < more) deadline_ = QDeadlineTimer(more);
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
                break;
            }
        }
        // The windows repaint; what the user does waits for the answer.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ui::Current().SetBusy(false);
    return answered;
}

}  // namespace preview

// A question asked off the window thread, within a time limit: the windows
// repaint while the window thread waits for its answer, with the hourglass
// shown and the user's input held back, and an answer that comes too late
// is handed back to be undone.
#pragma once

#include <QDeadlineTimer>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace preview {

// What a question's own thread and the window thread waiting for it share.
// The window thread either takes the answer or abandons the question, never
// both: the question's thread learns which when it delivers the answer, and
// undoes what no one takes.
class PendingQuestion {
public:
    explicit PendingQuestion(QDeadlineTimer deadline) : deadline_(deadline) {}
    virtual ~PendingQuestion() = default;
    PendingQuestion(const PendingQuestion&) = delete;
    PendingQuestion& operator=(const PendingQuestion&) = delete;

    // On the question's thread: the question has come on; the window thread
    // waits until `until` at least for the rest. False when it waits no
    // longer: the question is abandoned.
    bool Progress(QDeadlineTimer until);
    // True once the window thread waits no longer: the question's thread
    // asks nothing more.
    bool Abandoned() const;

    // On the window thread: lets window events through, user input held back
    // and the hourglass shown, until the answer has come (true) or the
    // deadline has passed (false: the question is abandoned).
    bool Await();

protected:
    // On the question's thread, with the mutex held: whether the window
    // thread still waits; if so, the answer is there once the lock is given
    // back (Answered).
    bool TakenLocked() const { return !abandoned_; }
    void AnsweredLocked() { done_ = true; }
    void Answered() { answered_.notify_all(); }
    mutable std::mutex mutex_;

private:
    std::condition_variable answered_;
    QDeadlineTimer deadline_;
    bool done_ = false;
    bool abandoned_ = false;
};

// Runs `question` on a thread of its own and waits for its answer on the
// window thread until `deadline` (which the question may push on with
// Progress). None when it did not answer in time, threw or no thread could
// be started. An answer that comes when the window thread waits no longer is
// handed to `unwanted` on the question's thread (to undo what it did), then
// dropped. The thread is never waited for: the program ends normally while
// it still waits.
template <typename Answer>
std::optional<Answer> AskOffWindowThread(std::function<Answer(PendingQuestion&)> question, QDeadlineTimer deadline,
                                         std::function<void(Answer&)> unwanted = {})
{
    struct Shared : PendingQuestion {
        using PendingQuestion::PendingQuestion;
        // True when the window thread takes `a`.
        bool Give(std::optional<Answer>& a)
        {
            {
                std::lock_guard lock(mutex_);
                if (!TakenLocked()) return false;
                answer = std::move(a);
                AnsweredLocked();
            }
            Answered();
            return true;
        }
        std::optional<Answer> Take()
        {
            std::lock_guard lock(mutex_);
            return std::move(answer);
        }
        std::optional<Answer> answer;
    };
    auto shared = std::make_shared<Shared>(deadline);
    try {
        std::thread([shared, question = std::move(question), unwanted = std::move(unwanted)] {
            std::optional<Answer> answer;
            try {
                answer = question(*shared);
            } catch (...) {
            }
            if (!shared->Give(answer) && answer && unwanted) {
                try {
                    unwanted(*answer);
                } catch (...) {
                }
            }
        }).detach();
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!shared->Await()) return std::nullopt;
    return shared->Take();
}

}  // namespace preview

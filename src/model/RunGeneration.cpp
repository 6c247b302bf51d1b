/*
 * Numbers successive runs and gives each one a fresh cancellation flag, so callers can recognise
 * the newest run and stop only its work.
 */
#include "model/RunGeneration.h"

namespace harborlite {

std::function<bool()> RunGeneration::Run::isCancelled() const
{
    return CancellationFlag::test(flag);
}

RunGeneration::Run RunGeneration::start()
{
    // Older runs keep their own flag, so a later cancel() reaches only this one.
    flag_ = std::make_shared<CancellationFlag>();
    return {++generation_, flag_};
}

bool RunGeneration::isCurrent(quint64 generation) const
{
    // A generation of 0 means nothing was started yet, so nothing is current.
    return generation_ != 0 && generation == generation_;
}

void RunGeneration::cancel()
{
    if (flag_) {
        flag_->set();
    }
}

bool RunGeneration::isCancelled() const
{
    return flag_ && flag_->isSet();
}

} // namespace harborlite

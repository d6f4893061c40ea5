// When a phrase search asks whether to go on: after so much work, however long no phrase is found.
#include "phrasepace.h"

namespace quorvella {

void PhrasePace::ask()
{
    nextAsk_ = steps_ + (uint64_t(1) << 16);
    if (carryOn_ && !carryOn_())
        stopped_ = true;
}

} // namespace quorvella

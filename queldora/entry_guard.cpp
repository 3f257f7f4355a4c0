// The lock that entry-point calls take turns on.
#include "queldora/entry_guard.h"

namespace queldora {

std::recursive_mutex entry_lock;

}  // namespace queldora

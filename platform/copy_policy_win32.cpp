/*
 * Gives a fixed answer: neither core count nor job size matters.
 */
#include "platform/copy_policy.h"

namespace pelorin {

bool copiesInParallelByDefault() {
    return false;
}

}  // namespace pelorin

/*
 * Gives every caller one serial queue, created on first use and never destroyed.
 */
#include "foundation/BackgroundQueue.hpp"

#include "foundation/SerialQueue.hpp"

namespace spinewise {

Queue& backgroundQueue() {
    static auto* const queue = new SerialQueue("com.brightfold.spinewise.background", "spinewise-bg");
    return *queue;
}

}  // namespace spinewise

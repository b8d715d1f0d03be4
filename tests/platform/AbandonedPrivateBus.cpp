// Starts a private bus, says "ready <address>" and ends at once without
// stopping it, as a test that crashes would: the bus must end by itself.
#include "support/PrivateBus.hpp"

#include <cstdio>
#include <cstdlib>

int main() {
    const spinewise::PrivateBus bus;
    std::printf("ready %s\n", bus.address().toUtf8().constData());
    std::fflush(stdout);
    std::_Exit(EXIT_FAILURE);
}

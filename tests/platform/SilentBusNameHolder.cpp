// Owns Spinewise's name on the session bus and never answers: the service's
// object lives on the main thread, which never runs its event loop. Says
// "ready" once the name is owned, and ends when its standard input closes.
#include "platform/ApplicationBusService.hpp"

#include <QCoreApplication>
#include <QDBusConnectionInterface>

#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    const QCoreApplication application(argc, argv);
    const spinewise::ApplicationBusService service({.showPreferences = [] {}, .checkPosture = [] {}});
    if (QDBusConnection::sessionBus()
            .interface()
            ->serviceOwner(spinewise::ApplicationBusService::kServiceName)
            .value() != QDBusConnection::sessionBus().baseService())
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {}
    return 0;
}

#pragma once

#include "support/PrivateBus.hpp"
#include "support/ReportingProcess.hpp"

#include <QString>
#include <QStringList>

namespace spinewise::testing {

/// The stand-in for the desktop's global shortcuts portal
/// (tests/support/FakeGlobalShortcutsPortal.cpp) running on a private bus:
/// what it reported, line by line, and the activations it is told to send.
/// Tests using it define FAKE_GLOBAL_SHORTCUTS_PORTAL, the helper's path.
class FakePortalProcess : public ReportingProcess {
public:
    FakePortalProcess(const PrivateBus& bus, const QStringList& arguments = {})
        : ReportingProcess(QStringLiteral(FAKE_GLOBAL_SHORTCUTS_PORTAL), arguments, bus.address()) {}

    /// The portal emits Activated for `identifier` in `session`.
    void activate(const QString& session, const QString& identifier) {
        command(QStringLiteral("activate %1 %2").arg(session, identifier));
    }
};

}  // namespace spinewise::testing

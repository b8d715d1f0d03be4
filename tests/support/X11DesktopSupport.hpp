#pragma once

// Reading the screen of the private X server the test runs on, and a
// compositing manager the test starts and stops.

#include <QColor>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QTest>
#include <QWidget>

#include <string>

namespace spinewise::testing {

/// Long enough for a loaded machine; the waits end as soon as their condition holds.
constexpr int kDesktopWaitMilliseconds = 10000;

/// The colour the screen shows at `point` (root coordinates), as the X server has it.
QColor screenPixel(QPoint point);

/// Whether `pixel` lies strictly between `over` and `under` in every channel
/// where they differ: a blend of both, neither of them alone.
bool isBlendOf(const QColor& pixel, const QColor& over, const QColor& under);

std::string describe(const QColor& colour);

/// Waits, handling Qt's events, until the screen's pixel at `point` satisfies `condition`.
template <typename Condition>
bool waitForPixel(QPoint point, Condition condition) {
    return QTest::qWaitFor([&] { return condition(screenPixel(point)); }, kDesktopWaitMilliseconds);
}

/// Whether a compositing manager owns screen 0's selection.
bool compositingManagerRuns();

/// Stands in for a compositing manager on screen 0 while it exists: a window
/// of its own owns the manager's selection, and goes with it.
class CompositingManagerStandIn {
public:
    CompositingManagerStandIn();
    ~CompositingManagerStandIn();
    CompositingManagerStandIn(const CompositingManagerStandIn&) = delete;
    CompositingManagerStandIn& operator=(const CompositingManagerStandIn&) = delete;

private:
    unsigned long window_;
};

/// xcompmgr, running from start() until stop() or the end of its owner.
class CompositingManager {
public:
    CompositingManager() = default;
    ~CompositingManager();
    CompositingManager(const CompositingManager&) = delete;
    CompositingManager& operator=(const CompositingManager&) = delete;

    /// Starts it and waits until it owns its selection.
    bool start();
    /// Ends it and waits until its selection has no owner.
    bool stop();

private:
    QProcess process_;
};

/// A plain window of one colour that bypasses the window manager: what lies below the overlay.
class ColouredWindow final : public QWidget {
public:
    ColouredWindow(const QColor& colour, const QRect& geometry);
};

}  // namespace spinewise::testing

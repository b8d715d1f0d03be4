/*
 * Opens real message boxes through the warning alert and the alert presenter, and checks their
 * icon, texts, buttons and modality. Each call blocks in the box's own modal loop. A polling
 * timer, started before the call, fires inside that loop, records what the box shows and clicks
 * its first button so the call can return. A death test checks that calling the alert off the main
 * thread stops the program with a fatal error naming the main thread.
 */
#include "platform/QtAlertPresenter.hpp"
#include "platform/WarningAlert.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace spinewise {
namespace {

using ::testing::ElementsAre;

/// What a test saw of a message box while it was open.
struct SeenBox {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    QString informativeText;
    std::vector<QString> buttons;
    bool applicationModal = false;
};

/// Waits, inside the alert's own event loop, for the modal message box, notes
/// what it shows and clicks its first button.
class MessageBoxClicker {
public:
    // The timer polls every 5 ms. It only fires inside the modal loop, since the alert call blocks
    // the test thread until the box closes.
    MessageBoxClicker() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { clickIfOpen(); });
        timer_.start();
    }

    std::optional<SeenBox> seen;

private:
    // The timer may fire before the box exists or is visible, so it just waits for the next tick.
    // Stopping the timer once a box is found makes sure only one click happens.
    void clickIfOpen() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        timer_.stop();
        SeenBox noted{
            box->icon(), box->text(), box->informativeText(), {}, box->windowModality() == Qt::ApplicationModal};
        for (const QAbstractButton* button : box->buttons()) noted.buttons.push_back(button->text());
        seen = noted;
        // Clicking the box's own first button ends the modal loop the way a user would.
        QTest::mouseClick(box->buttons().front(), Qt::LeftButton);
    }

    QTimer timer_;
};

TEST(WarningAlert, IsAModalWarningWithBothTextsAndOneOkButtonUntilDismissed) {
    MessageBoxClicker clicker;
    runWarningAlert("Email cannot be sent directly from Spinewise app",
                    "Please send feedback to support@brightfold.com");

    ASSERT_TRUE(clicker.seen);
    EXPECT_EQ(clicker.seen->icon, QMessageBox::Warning);
    EXPECT_EQ(clicker.seen->text, "Email cannot be sent directly from Spinewise app");
    EXPECT_EQ(clicker.seen->informativeText, "Please send feedback to support@brightfold.com");
    EXPECT_THAT(clicker.seen->buttons, ElementsAre("OK"));
    EXPECT_TRUE(clicker.seen->applicationModal);
    // Once the call returns, no modal widget is left open.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(QtAlertPresenter, ShowsTheErrorTextAloneInAWarningBox) {
    MessageBoxClicker clicker;
    QtAlertPresenter().presentAlert("No video devices available — ünïcödé");

    ASSERT_TRUE(clicker.seen);
    EXPECT_EQ(clicker.seen->text, QString::fromUtf8("No video devices available — ünïcödé"));
    EXPECT_TRUE(clicker.seen->informativeText.isEmpty());
    EXPECT_THAT(clicker.seen->buttons, ElementsAre("OK"));
}

TEST(WarningAlertDeathTest, OffTheMainThreadStopsTheProgram) {
    // The threadsafe style runs the death test in a fresh process, which is needed because the
    // test itself starts a worker thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(std::thread([] { runWarningAlert("From a worker"); }).join(), "Fatal error: .*main thread");
}

}  // namespace
}  // namespace spinewise

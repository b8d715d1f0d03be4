#include "windows/AboutWindowController.hpp"

#include "foundation/InfoDictionary.hpp"
#include "windows/CreditsWindow.hpp"
#include "windows/EscapeCloses.hpp"
#include "windows/HyperTextField.hpp"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace spinewise {
namespace {

// The labels can be selected with the mouse, so their text can be copied, but not edited.
QLabel* centredLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Falls back to the primary screen when the window has no screen yet; with no screen at all the
// window stays where it is. The frame geometry is used, so the title bar counts in the centring.
void centreOnScreen(QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

}  // namespace

AboutWindowController::AboutWindowController(const InfoDictionary& info, ResourceBundle resources)
    : info_(info), resources_(std::move(resources)), appName_(QStringLiteral("Spinewise")),
      version_(QStringLiteral("1.0.x")), copyright_(QStringLiteral("Copyright \u00A9 Brightfold")) {}

AboutWindowController::~AboutWindowController() = default;

void AboutWindowController::showWindow() {
    QWidget& shown = window();
    shown.show();
    shown.raise();
    shown.activateWindow();
}

QWidget& AboutWindowController::window() {
    // window_ doubles as the built flag, so windowDidLoad() runs once, on the first call.
    if (!window_) windowDidLoad();
    return *window_;
}

HyperTextField& AboutWindowController::link() {
    // Called for its side effect: link_ is set only when the window is built.
    window();
    return *link_;
}

CreditsWindow& AboutWindowController::showCredits() {
    // The window is the parent (and is built here if needed), so Qt deletes the credits view with
    // it. The pointer is kept, so later calls reuse the same view.
    if (!credits_) credits_ = new CreditsWindow(resources_.root() / kCreditsResource, &window());
    credits_->show();
    credits_->raise();
    credits_->activateWindow();
    return *credits_;
}

void AboutWindowController::windowDidLoad() {
    const auto shortVersion = info_.string(kShortVersionKey);
    const auto revision = info_.string(kRevisionKey);
    const auto copyright = info_.string(kCopyrightKey);
    if (shortVersion && revision && copyright) {
        version_ = QStringLiteral("Version %1 (%2)")
                       .arg(QString::fromStdString(*shortVersion), QString::fromStdString(*revision));
        copyright_ = QString::fromStdString(*copyright);
    }

    // A top-level window with only a title and a close button. It is owned by the controller
    // through window_, not by a Qt parent.
    window_ = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    window_->setWindowTitle(QStringLiteral("About ") + appName_);
    closeOnEscape(*window_);
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(32, 24, 32, 24);
    QLabel* name = centredLabel(appName_, window_.get());
    QFont nameFont = name->font();
    nameFont.setBold(true);
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.5);
    name->setFont(nameFont);
    layout->addWidget(name);
    layout->addWidget(centredLabel(version_, window_.get()));
    layout->addWidget(centredLabel(copyright_, window_.get()));
    QLabel* licence = centredLabel(QString::fromUtf8(kLicenceLine), window_.get());
    licence->setWordWrap(true);
    layout->addWidget(licence);
    link_ = new HyperTextField(QStringLiteral("brightfold.com/spinewise"), window_.get());
    link_->setHref(QStringLiteral("https://brightfold.com/spinewise"));
    layout->addWidget(link_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* credits = new QPushButton(QStringLiteral("Credits"), window_.get());
    // The window is the connection's context, so the connection goes when the window does. The
    // lambda captures this, which holds because the controller owns the window.
    QObject::connect(credits, &QPushButton::clicked, window_.get(), [this] { showCredits(); });
    buttons->addWidget(credits);
    if (feedbackAction_) {
        auto* feedback = new QPushButton(QStringLiteral("Send Feedback..."), window_.get());
        // The action is copied into the lambda, so a later setFeedbackAction() does not change a
        // button that is already built.
        QObject::connect(feedback, &QPushButton::clicked, window_.get(), [action = feedbackAction_] { action(); });
        buttons->addWidget(feedback);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    // The window is sized to its contents before centring, so the centring uses its final frame.
    window_->adjustSize();
    centreOnScreen(*window_);
}

}  // namespace spinewise

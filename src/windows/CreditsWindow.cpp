/*
 * Shows the credits file in a read-only, fixed-width text view without line wrapping, closed by
 * Esc. The file is read once, in the constructor; if it cannot be opened, the view shows a line
 * naming the file and the error instead. The initial size comes from the width of 82 characters in
 * that font.
 */
#include "windows/CreditsWindow.hpp"

#include "windows/EscapeCloses.hpp"
#include "windows/ScreenFitting.hpp"

#include <QFile>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace spinewise {
namespace {

// The file is opened in text mode and its bytes are decoded as UTF-8. On failure the message gives
// the file name and Qt's error string.
QString creditsText(const std::filesystem::path& creditsFile) {
    QFile file(QString::fromStdString(creditsFile.string()));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("The credits cannot be read from %1: %2.").arg(file.fileName(), file.errorString());
    return QString::fromUtf8(file.readAll());
}

}  // namespace

CreditsWindow::CreditsWindow(const std::filesystem::path& creditsFile, QWidget* parent)
    : QWidget(parent, Qt::Window), text_(new QPlainTextEdit(this)) {
    setWindowTitle(QStringLiteral("Credits"));
    text_->setReadOnly(true);
    // The licence texts are laid out in fixed columns.
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setPlainText(creditsText(creditsFile));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_);
    // The width of 82 'm' glyphs in the fixed font, with a height of three quarters of that: 600
    // px wide gives 450 px high. Both go through sizeWithinAvailableArea before the resize.
    const int columns = text_->fontMetrics().horizontalAdvance(QString(82, QLatin1Char('m')));
    resize(sizeWithinAvailableArea(*this, QSize(columns, columns * 3 / 4)));
    closeOnEscape(*this);
}

QString CreditsWindow::text() const { return text_->toPlainText(); }

}  // namespace spinewise

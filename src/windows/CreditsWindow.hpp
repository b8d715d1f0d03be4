#pragma once

#include <QString>
#include <QWidget>

#include <filesystem>

class QPlainTextEdit;

namespace spinewise {

/// The "Credits" view: the credits and third-party notices with the full
/// licence texts, as installed beside the program, read when the view is
/// built; where the file cannot be read, a line saying so. Esc closes it.
class CreditsWindow final : public QWidget {
    Q_OBJECT

public:
    explicit CreditsWindow(const std::filesystem::path& creditsFile, QWidget* parent = nullptr);

    /// The text shown.
    QString text() const;

private:
    QPlainTextEdit* text_;
};

}  // namespace spinewise

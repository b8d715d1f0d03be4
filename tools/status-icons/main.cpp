// Renders every status icon as the program draws it (StatusImages) on a
// light and on a dark panel, for the README:
//
//   spinewise-status-icons <output folder>
//
// writes status-icons-light.png and status-icons-dark.png: good posture, poor
// posture, no face, standing by, paused, no camera, left to right, shown at
// twice their size without smoothing.
#include "foundation/ResourceBundle.hpp"
#include "posture/StatusImage.hpp"
#include "shell/StatusImages.hpp"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using spinewise::Posture;
using spinewise::StatusActivity;
using spinewise::statusImage;

constexpr int kGap = 10;
constexpr int kScale = 2;

QImage panelStrip(spinewise::StatusImages& images, const QColor& panel) {
    const std::array choices{
        statusImage(StatusActivity::watching, Posture{.state = Posture::State::correct}),
        statusImage(StatusActivity::watching, Posture{.state = Posture::State::poor}),
        statusImage(StatusActivity::watching, Posture{.state = Posture::State::unknown}),
        statusImage(StatusActivity::standingBy),
        statusImage(StatusActivity::paused),
        statusImage(StatusActivity::cameraUnavailable),
    };
    constexpr int size = spinewise::StatusImages::kSize;
    QImage strip(kGap + static_cast<int>(choices.size()) * (size + kGap), size + kGap, QImage::Format_RGB32);
    strip.fill(panel);
    QPainter painter(&strip);
    int x = kGap;
    for (const auto& choice : choices) {
        painter.drawImage(x, kGap / 2, images.image(choice));
        x += size + kGap;
    }
    painter.end();
    return strip.scaled(strip.size() * kScale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: spinewise-status-icons <output folder>\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const std::filesystem::path folder = argv[1];
    spinewise::StatusImages images(spinewise::ResourceBundle::main());
    const struct {
        const char* file;
        QColor panel;
    } panels[] = {{"status-icons-light.png", QColor(0xff, 0xff, 0xff)},
                  {"status-icons-dark.png", QColor(0x2e, 0x34, 0x36)}};
    for (const auto& [file, panel] : panels) {
        const auto path = folder / file;
        if (!panelStrip(images, panel).save(QString::fromStdString(path.string()))) {
            std::fprintf(stderr, "spinewise-status-icons: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

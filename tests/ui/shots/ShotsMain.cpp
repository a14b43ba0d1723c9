// The screenshot program: renders every registered scene offscreen, in the light and the dark
// appearance, at device pixel ratios 1 and 2, and writes <scene>-<light|dark>@<1|2>x.png and
// <scene>-sheet.png (the four together) into the output folder.
//
//   build/test/tests/ui/shots/ck_shots --out /tmp/shots                 every scene
//   build/test/tests/ui/shots/ck_shots --out /tmp/shots --scene tiles   one scene (repeatable)
//   build/test/tests/ui/shots/ck_shots --list                           the scene names
//   build/test/tests/ui/shots/ck_shots --out /tmp/shots --shard 3/8     every 8th scene from the 3rd
//   build/test/tests/ui/shots/ck_shots --out /tmp/shots --screen 1024x700  on a screen of that size
//
// The screen is the offscreen platform's own (800 × 800 pixels) unless --screen gives its size in
// points, the same at both ratios.
//
// A scene is a function in a file named *Scenes.cpp anywhere under tests/ui/ (picked up when
// CMake next configures), registered with CK_SCENE(name) from Scene.h. Shots use Fusion, DejaVu
// Sans at 13 px, no icon theme and instant motion. Ratio 2 is drawn by a child process of this
// program started with QT_SCALE_FACTOR=2, so widgets really paint at 2x. A scene that crashes or
// gives an empty image makes the program fail. CTest runs it over every scene in shards, so that the
// shards run side by side and no one program holds up the end of a test run.

#include "Scene.h"

#include "support/FailureBound.h"
#include "ui/kit/AppearanceMode.h"
#include "ui/kit/Motion.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QStyleFactory>
#include <QSize>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

std::map<std::string, SceneMaker>& scenes()
{
    static std::map<std::string, SceneMaker> all;
    return all;
}

bool registerScene(const char* name, SceneMaker make)
{
    return scenes().emplace(name, make).second;
}

namespace {

const QString family = QStringLiteral("DejaVu Sans");

struct Options {
    QString out = QStringLiteral("/tmp/shots");
    std::vector<std::string> only;
    bool list = false;
    bool child = false; // ratio 2, started by the program itself
    int shard = 1; // of `shards`, counted from 1
    int shards = 1;
    QSize screen; // in points; invalid: the platform's own
};

[[noreturn]] void usage(const char* why)
{
    std::fprintf(stderr, "%s\nusage: ck_shots [--out DIR] [--scene NAME]... [--shard K/N] [--screen WxH] [--list]\n", why);
    std::exit(2);
}

Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const auto value = [&]() -> const char* {
            if (i + 1 >= argc)
                usage("an option lacks its value");
            return argv[++i];
        };
        if (!std::strcmp(argv[i], "--out"))
            o.out = QString::fromLocal8Bit(value());
        else if (!std::strcmp(argv[i], "--scene"))
            o.only.emplace_back(value());
        else if (!std::strcmp(argv[i], "--shard")) {
            const char* text = value();
            char rest = 0;
            if (std::sscanf(text, "%d/%d%c", &o.shard, &o.shards, &rest) != 2 || o.shards < 1 || o.shard < 1 ||
                o.shard > o.shards)
                usage("a shard is K/N, 1 <= K <= N");
        } else if (!std::strcmp(argv[i], "--screen")) {
            int w = 0;
            int h = 0;
            char rest = 0;
            if (std::sscanf(value(), "%dx%d%c", &w, &h, &rest) != 2 || w < 1 || h < 1)
                usage("a screen is WxH, in points");
            o.screen = QSize(w, h);
        } else if (!std::strcmp(argv[i], "--list"))
            o.list = true;
        else if (!std::strcmp(argv[i], "--child"))
            o.child = true;
        else
            usage("unknown option");
    }
    return o;
}

// A file telling the offscreen platform of one screen of `pixels`; its path.
std::string screenConfig(const QSize& pixels)
{
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("ck_shots_screen_" + std::to_string(::getpid()) + ".json")).string();
    std::ofstream file(path);
    file << "{\"screens\": [{\"name\": \"shots\", \"x\": 0, \"y\": 0, \"width\": " << pixels.width()
         << ", \"height\": " << pixels.height() << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n";
    return path;
}

// The look every shot shares. False (with a message) when the font is not what it must be.
bool setLook()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont font(family);
    font.setPixelSize(13);
    QApplication::setFont(font);
    const QFontInfo info(QApplication::font());
    if (info.family() != family || info.pixelSize() != 13) {
        std::fprintf(stderr, "ck_shots: the font is %s %d px, not %s 13 px (fonts-dejavu-core)\n",
                     qPrintable(info.family()), info.pixelSize(), qPrintable(family));
        return false;
    }
    QIcon::setThemeSearchPaths({});
    QIcon::setThemeName(QString());
    QIcon::setFallbackThemeName(QString());
    Motion::setInstant(true);
    return true;
}

// All visible top-level windows, each where it stands, on the window colour.
QImage capture(QWidget* main)
{
    QList<QWidget*> windows{main};
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != main && w->isVisible() && w->isWindow())
            windows.append(w);
    }
    QRect area;
    for (QWidget* w : windows)
        area = area.united(w->frameGeometry());
    const qreal ratio = main->devicePixelRatioF();
    QImage image((QSizeF(area.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(main->palette().color(QPalette::Window));
    QPainter painter(&image);
    for (QWidget* w : windows)
        painter.drawPixmap(w->geometry().topLeft() - area.topLeft(), w->grab());
    return image;
}

bool looksEmpty(const QImage& image)
{
    return image.isNull() || image.width() == 0 || image.height() == 0;
}

QString shotName(const std::string& scene, const char* appearance, int ratio)
{
    return QStringLiteral("%1-%2@%3x.png").arg(QString::fromStdString(scene), QLatin1String(appearance)).arg(ratio);
}

// Renders the scenes at this process's ratio. False when one fails.
bool render(const Options& o, const std::vector<std::string>& names, int ratio)
{
    bool ok = true;
    for (const std::string& name : names) {
        for (const auto& [mode, label] :
             {std::pair{AppearanceMode::light, "light"}, std::pair{AppearanceMode::dark, "dark"}}) {
            AppearanceMode::apply(mode);
            const QWidgetList before = QApplication::topLevelWidgets();
            QWidget* main = scenes().at(name)();
            if (!main) {
                std::fprintf(stderr, "ck_shots: scene %s made no window\n", name.c_str());
                ok = false;
                continue;
            }
            main->show();
            if (!QTest::qWaitForWindowExposed(main, failureBoundMs))
                std::fprintf(stderr, "ck_shots: scene %s was not exposed\n", name.c_str());
            QApplication::processEvents();
            const QImage image = capture(main);
            const QString file = QDir(o.out).filePath(shotName(name, label, ratio));
            if (looksEmpty(image) || !image.save(file)) {
                std::fprintf(stderr, "ck_shots: scene %s (%s, %dx) gave no image\n", name.c_str(), label, ratio);
                ok = false;
            }
            // Guarded: deleting one window deletes the windows it owns (a bubble of its own),
            // which are on the list too.
            QList<QPointer<QWidget>> made;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!before.contains(w) && !w->parentWidget())
                    made.append(w);
            }
            for (const QPointer<QWidget>& w : made)
                delete w.data();
            QApplication::processEvents();
        }
    }
    return ok;
}

// The four shots of a scene on one sheet: 1x on top (drawn 2x larger, pixel for pixel), 2x below.
bool sheet(const Options& o, const std::string& name)
{
    QImage shots[2][2];
    int cellW = 0;
    int cellH[2] = {0, 0};
    for (int r = 0; r < 2; ++r) {
        for (int a = 0; a < 2; ++a) {
            QImage image(QDir(o.out).filePath(shotName(name, a == 0 ? "light" : "dark", r + 1)));
            if (image.isNull())
                return false;
            image.setDevicePixelRatio(1);
            if (r == 0)
                image = image.scaled(image.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            shots[r][a] = image;
            cellW = std::max(cellW, image.width());
            cellH[r] = std::max(cellH[r], image.height());
        }
    }
    constexpr int gap = 16;
    constexpr int caption = 22;
    QImage out(2 * cellW + 3 * gap, cellH[0] + cellH[1] + 2 * caption + 3 * gap, QImage::Format_ARGB32_Premultiplied);
    out.fill(QColor(0x80, 0x80, 0x80));
    QPainter painter(&out);
    QFont font(family);
    font.setPixelSize(13);
    painter.setFont(font);
    int y = gap;
    for (int r = 0; r < 2; ++r) {
        for (int a = 0; a < 2; ++a) {
            const int x = gap + a * (cellW + gap);
            painter.setPen(Qt::white);
            painter.drawText(
                QRect(x, y, cellW, caption), Qt::AlignLeft | Qt::AlignVCenter,
                QStringLiteral("%1 @%2x%3").arg(a == 0 ? "light" : "dark").arg(r + 1).arg(r == 0 ? " (shown 2x)" : ""));
            painter.drawImage(x, y + caption, shots[r][a]);
        }
        y += caption + cellH[r] + gap;
    }
    painter.end();
    return out.save(QDir(o.out).filePath(QString::fromStdString(name) + QStringLiteral("-sheet.png")));
}

} // namespace

int main(int argc, char** argv)
{
    const Options o = parse(argc, argv);
    // Shots are always offscreen; the parent draws at 1x, its child at 2x.
    const std::string screenFile = o.screen.isValid() ? screenConfig(o.screen * (o.child ? 2 : 1)) : std::string();
    setenv("QT_QPA_PLATFORM", screenFile.empty() ? "offscreen" : ("offscreen:configfile=" + screenFile).c_str(), 1);
    if (!o.child)
        setenv("QT_SCALE_FACTOR", "1", 1);
    QApplication app(argc, argv);
    if (!screenFile.empty())
        std::remove(screenFile.c_str());

    // Scenes of one file sit side by side in the order of names, so taking every Nth spreads the
    // slow families over the shards.
    std::vector<std::string> names;
    int position = 0;
    for (const auto& [name, make] : scenes()) {
        if (!o.only.empty() && std::find(o.only.begin(), o.only.end(), name) == o.only.end())
            continue;
        if (position++ % o.shards == o.shard - 1)
            names.push_back(name);
    }
    for (const std::string& wanted : o.only) {
        if (!scenes().count(wanted))
            usage(("no scene " + wanted).c_str());
    }
    if (o.list) {
        for (const std::string& name : names)
            std::printf("%s\n", name.c_str());
        return 0;
    }
    if (!setLook())
        return 1;
    const int ratio = o.child ? 2 : 1;
    if (qRound(app.devicePixelRatio()) != ratio) {
        std::fprintf(stderr, "ck_shots: device pixel ratio %g, expected %d\n", app.devicePixelRatio(), ratio);
        return 1;
    }
    if (!QDir().mkpath(o.out)) {
        std::fprintf(stderr, "ck_shots: cannot create %s\n", qPrintable(o.out));
        return 1;
    }

    bool ok = render(o, names, ratio);
    if (o.child)
        return ok ? 0 : 1;
    // A child given no scene would draw them all.
    if (names.empty()) {
        std::printf("ck_shots: no scene in this shard\n");
        return 0;
    }

    QStringList childArgs{QStringLiteral("--child"), QStringLiteral("--out"), o.out};
    if (o.screen.isValid())
        childArgs << QStringLiteral("--screen") << QStringLiteral("%1x%2").arg(o.screen.width()).arg(o.screen.height());
    for (const std::string& name : names)
        childArgs << QStringLiteral("--scene") << QString::fromStdString(name);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), childArgs);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "ck_shots: the 2x renderer failed\n");
        return 1;
    }
    for (const std::string& name : names) {
        if (!sheet(o, name)) {
            std::fprintf(stderr, "ck_shots: no sheet for %s\n", name.c_str());
            ok = false;
        }
    }
    std::printf("ck_shots: %zu scene(s) written to %s\n", names.size(), qPrintable(o.out));
    return ok ? 0 : 1;
}

// Scenes of the preview panel for the screenshot program.

#include "ui/shots/Scene.h"

#include "platform/TypeRegistry.h"
#include "thumbnails/DngFixture.h"
#include "thumbnails/HeicCodec.h"
#include "ui/browser/PreviewPanel.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <fcntl.h>

namespace {

// One temporary folder holds the files of all the scenes. It is made at the first call and, being
// static, removed only when the program ends, so a path given out stays good while a panel is on
// screen. Scenes share it, so each needs its own file name: writing a name twice replaces the
// first file's bytes.
QTemporaryDir& sceneFiles()
{
    static QTemporaryDir dir;
    return dir;
}

// A landscape picture with an arrow pointing up and a label, so a wrong turn shows at a glance.
QImage markedPicture(int w, int h, const QString& label)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(40, 110, 160));
    QPainter p(&image);
    // The ground is the lower third: for h = 2000 it starts at row 1333 and is 666 rows high.
    p.fillRect(QRect(0, h * 2 / 3, w, h / 3), QColor(80, 150, 70));
    p.setPen(QPen(Qt::white, w / 60.0));
    p.drawLine(w / 2, h / 4, w / 2, h * 3 / 4);
    // The two strokes of the arrowhead run back from the tip at 45 degrees. With w = 1600 and h =
    // 1000 the tip is at (800, 250) and each stroke goes 133 pixels sideways and down.
    p.drawLine(w / 2, h / 4, w / 2 - w / 12, h / 4 + w / 12);
    p.drawLine(w / 2, h / 4, w / 2 + w / 12, h / 4 + w / 12);
    QFont font;
    font.setPixelSize(h / 10);
    p.setFont(font);
    p.drawText(QRect(0, 0, w, h / 5), Qt::AlignCenter, label);
    return image;
}

// The turn is written as orientation metadata; the pixels are stored as they come. A caller that
// sets it must therefore pass a picture already turned the opposite way.
QByteArray jpegOf(const QImage& image, QImageIOHandler::Transformations turn = QImageIOHandler::TransformationNone)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setTransformation(turn);
    writer.write(image);
    return bytes;
}

QuickLook::Preview liveFile(const QString& name, const QByteArray& bytes)
{
    const QString path = sceneFiles().filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    // Closing flushes what QFile still buffers. The file is opened again by its path below, and
    // without this a reader could find it short or empty.
    file.close();
    QuickLook::Preview preview;
    preview.title = name;
    preview.liveFile = std::make_shared<FileDescriptor>(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    // The type comes from the name alone, so a scene's extension must suit the bytes it passes.
    preview.type = TypeRegistry::shared().identifierForFileName(name.toStdString());
    return preview;
}

// The panel has no parent, so whoever takes it from the scene must delete it.
QWidget* panelWith(QuickLook::Preview preview)
{
    auto* panel = new PreviewPanel(nullptr, nullptr);
    panel->resize(520, 420);
    panel->show();
    panel->showPreview(std::move(preview));
    return panel;
}

} // namespace

// The first photo shown after the panel opens, through the preview as the browser asks for it.
CK_SCENE(preview_first_photo)
{
    const QString name = QStringLiteral("IMG_0004.JPG");
    QFile file(sceneFiles().filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(jpegOf(markedPicture(3000, 2000, QStringLiteral("first"))));
    file.close();
    auto* owner = new QWidget;
    auto* quickLook = new QuickLook(nullptr, owner, owner);
    // The scene folder stands in as the mounted volume's root and the bare name as the path on it,
    // so the lookup finds the file written above.
    quickLook->toggle(QuickLook::Item{std::nullopt, name,
                                      QuickLook::Archived{"SCENE", name.toStdString(),
                                                          sceneFiles().path().toStdString(), false,
                                                          TypeRegistry::shared().identifierForFileName(
                                                              name.toStdString())}});
    PreviewPanel* panel = quickLook->panel();
    // The panel is a child of the owner window, but the scene hands out only the panel. Its end
    // therefore has to take the owner along, and deleteLater waits until the panel's destructor
    // has finished.
    QObject::connect(panel, &QObject::destroyed, owner, &QObject::deleteLater);
    return panel;
}

CK_SCENE(preview_panel_jpeg)
{
    return panelWith(liveFile(QStringLiteral("IMG_0001.JPG"), jpegOf(markedPicture(1600, 1000, QStringLiteral("JPEG")))));
}

CK_SCENE(preview_panel_exif6_portrait)
{
    // A portrait stored lying on its side, as cameras write it: orientation 6 turns it upright.
    const QImage lying = markedPicture(1000, 1600, QStringLiteral("EXIF 6")).transformed(QTransform().rotate(-90));
    // The lying picture is 1600 × 1000 with its arrow pointing left; the clockwise quarter turn in
    // the metadata points it up again.
    return panelWith(liveFile(QStringLiteral("IMG_0002.JPG"), jpegOf(lying, QImageIOHandler::TransformationRotate90)));
}

CK_SCENE(preview_panel_raw)
{
    return panelWith(liveFile(QStringLiteral("DSC_0003.DNG"),
                              DngFixture::make(jpegOf(markedPicture(1200, 800, QStringLiteral("RAW preview"))), 1)));
}

CK_SCENE(preview_panel_text)
{
    // Markup stands in both the name and the text, so a panel that reads either as rich text shows
    // bold letters instead of tags. The accents are valid two-byte UTF-8, while 0xff can occur
    // nowhere in UTF-8.
    return panelWith(liveFile(QStringLiteral("notes <b>.txt"),
                              QByteArray("Shopping list\n- <b>not bold</b>\n- caf\xc3\xa9 & cr\xc3\xa8me\n- bad byte: \xff\n")));
}

CK_SCENE(preview_panel_stored_thumbnail)
{
    QuickLook::Preview preview;
    preview.title = QStringLiteral("clip.mov (offline)");
    // No live file is set, so these encoded bytes are the only picture the panel gets.
    preview.stored = HeicCodec::encode(markedPicture(256, 160, QStringLiteral("stored")));
    return panelWith(preview);
}

CK_SCENE(preview_panel_folder)
{
    QuickLook::Preview preview;
    preview.title = QStringLiteral("DCIM");
    preview.folder = true;
    return panelWith(preview);
}

// A 250-byte name: cut in its middle, the panel keeps its width.
CK_SCENE(preview_panel_long_title)
{
    // 11 × 21 + 19 = 250 bytes, all ASCII. Linux file systems commonly stop at 255 bytes for a
    // name, so there is little room to lengthen it before the file can't be created.
    const QString name = QStringLiteral("Holiday on the coast ").repeated(11) + QStringLiteral("IMG_20240101_01.jpg");
    return panelWith(liveFile(name, jpegOf(markedPicture(1600, 1000, QStringLiteral("long name")))));
}

#include "app/AboutPanel.h"

#include "thumbnails/CodecLibraries.h"
#include "ui/kit/ThemeColors.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <sqlite3.h>

namespace AboutPanel {

QStringList credits()
{
    // Only what the program links today; a library joins this list in the change that links it,
    // with the licence of the build it comes from (the distribution's, not the upstream default).
    return {
        QObject::tr("Qt %1 – GNU Lesser General Public License 3").arg(QString::fromLatin1(qVersion())),
        QObject::tr("SQLite %1 – public domain").arg(QString::fromLatin1(sqlite3_libversion())),
        QObject::tr("libmount and libblkid (util-linux) – GNU Lesser General Public License 2.1 or later"),
        QObject::tr("libudev (systemd) – GNU Lesser General Public License 2.1 or later"),
        // FFmpeg's licence depends on how it was configured; the build says which applies.
        QObject::tr("FFmpeg %1 – %2").arg(CodecLibraries::ffmpegVersion(), CodecLibraries::ffmpegLicense()),
        QObject::tr("libheif %1 – GNU Lesser General Public License 3").arg(CodecLibraries::libheifVersion()),
        QObject::tr("x265 – GNU General Public License 2 or later"),
        QObject::tr("libde265 – GNU Lesser General Public License 3"),
        QObject::tr("LibRaw %1 – GNU Lesser General Public License 2.1 or Common Development and Distribution "
                    "License 1.0")
            .arg(CodecLibraries::librawVersion()),
    };
}

namespace {

// The secondary text colour of the palette in effect, so the credits read in light and dark.
class CreditsLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::PaletteChange && !m_recolouring)
            recolour();
    }

public:
    void recolour()
    {
        m_recolouring = true;
        QPalette p = palette();
        p.setColor(QPalette::WindowText, ThemeColors::current().dim.resolve(QApplication::palette()));
        setPalette(p);
        m_recolouring = false;
    }

private:
    bool m_recolouring = false;
};

QDialog* makeDialog()
{
    auto* dialog = new QDialog;
    dialog->setObjectName(QStringLiteral("about"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QObject::tr("About Cairnkeeper"));

    auto* icon = new QLabel;
    icon->setPixmap(QApplication::windowIcon().pixmap(96));
    icon->setAlignment(Qt::AlignCenter);

    auto* name = new QLabel(QStringLiteral("Cairnkeeper"));
    QFont nameFont = name->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.4);
    nameFont.setBold(true);
    name->setFont(nameFont);
    name->setAlignment(Qt::AlignCenter);

    auto* version = new QLabel(QObject::tr("Version %1").arg(QApplication::applicationVersion()));
    version->setObjectName(QStringLiteral("version"));
    version->setAlignment(Qt::AlignCenter);

    auto* creditsLabel = new CreditsLabel(credits().join(QLatin1Char('\n')));
    creditsLabel->setObjectName(QStringLiteral("credits"));
    creditsLabel->setTextFormat(Qt::PlainText);
    creditsLabel->setAlignment(Qt::AlignCenter);
    creditsLabel->setWordWrap(true);
    QFont small = creditsLabel->font();
    small.setPointSizeF(std::max(small.pointSizeF() - 1.0, 8.0));
    creditsLabel->setFont(small);
    creditsLabel->recolour();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);

    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(28, 24, 28, 16);
    column->setSpacing(8);
    column->addWidget(icon);
    column->addWidget(name);
    column->addWidget(version);
    column->addSpacing(8);
    column->addWidget(creditsLabel);
    column->addSpacing(8);
    column->addWidget(buttons);
    dialog->setFixedWidth(420);
    // The wrapped credits' height follows from the width; a window is not sized that way by itself.
    dialog->setFixedHeight(column->totalHeightForWidth(420));
    return dialog;
}

QPointer<QDialog> g_dialog;

} // namespace

void show()
{
    if (!g_dialog)
        g_dialog = makeDialog();
    g_dialog->show();
    g_dialog->raise();
    g_dialog->activateWindow();
}

} // namespace AboutPanel

// Settings as the file holds them after a hand edit: every numeric setting is read within its
// range, a value that is not finite as its default, and a folder that is relative or holds a NUL
// as the default folder, which the Thumbnails pane says; nothing is made from a refused value.

#include "platform/Settings.h"
#include "support/CoordinatorHarness.h"
#include "thumbnails/ThumbnailLibrary.h"
#include "thumbnails/ThumbnailSettings.h"
#include "ui/browser/DriveBrowser.h"
#include "ui/settings/RefusedFolderNote.h"
#include "ui/settings/ThumbnailsPane.h"
#include "ui/window/OverviewRules.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

class StoredSettingsTest : public CoordinatorFixture {
protected:
    // Stored as text, as the INI file holds whatever a person typed.
    void store(const QString& key, const QString& text) { m_settings->setValue(key, text); }
};

TEST_F(StoredSettingsTest, EveryNumericSettingIsReadWithinItsRangeAndNonFiniteValuesAsTheDefault)
{
    AppState& state = start();
    const auto browserScale = [&] { return DriveBrowser(state, Drive{}).scale(); };
    struct Reader {
        QString key;
        std::function<double()> read;
        double byDefault, lowest, highest;
    };
    const std::vector<Reader> readers{
        {QStringLiteral("gridScale"), [&] { return OverviewRules::storedZoom(*m_settings, false); }, 1.0, 0.6, 1.6},
        {QStringLiteral("listScale"), [&] { return OverviewRules::storedZoom(*m_settings, true); }, 1.0, 0.7, 1.5},
        {QStringLiteral("browserScale"), browserScale, 1.0, 0.75, 1.6},
        // Any limit stays in force, however large; none is below nothing.
        {QStringLiteral("thumbsLimitGB"), [&] { return ThumbnailSettings(*m_settings).limitGB(); }, 20, 0, 1e308},
    };
    struct Stored {
        QByteArray text;
        enum { byDefault, lowest, highest, itself } reads;
        double value = 0;
    };
    const std::vector<Stored> values{
        {"nan", Stored::byDefault},  {"inf", Stored::byDefault},     {"-inf", Stored::byDefault},
        {"abc", Stored::byDefault},  {"-1e308", Stored::lowest},      {"-1", Stored::lowest},
        {"1e308", Stored::highest},  {"1.2", Stored::itself, 1.2},
    };
    for (const Reader& reader : readers) {
        for (const Stored& stored : values) {
            store(reader.key, QString::fromLatin1(stored.text));
            const double expected = stored.reads == Stored::byDefault ? reader.byDefault
                                    : stored.reads == Stored::lowest  ? reader.lowest
                                    : stored.reads == Stored::highest ? reader.highest
                                                                      : stored.value;
            EXPECT_DOUBLE_EQ(reader.read(), expected) << reader.key.toStdString() << "=" << stored.text.toStdString();
        }
    }
}

TEST_F(StoredSettingsTest, AFolderThatIsRelativeOrHoldsANulReadsAsTheDefaultAndNothingIsMadeFromIt)
{
    const QString base = m_dir.filePath(QStringLiteral("chosen"));
    const std::string defaultFolder = catalogFolder() + "/Thumbnails";
    struct Case {
        const char* what;
        std::optional<QString> text;
        std::string folder;
        bool refused;
    };
    const std::vector<Case> cases{
        {"absent", std::nullopt, defaultFolder, false},
        {"empty", QStringLiteral(""), defaultFolder, false},
        {"absolute", base, QFile::encodeName(base).toStdString(), false},
        {"relative", QStringLiteral("Thumbs"), defaultFolder, true},
        {"a NUL inside", base + QChar(u'\0') + QStringLiteral("/rest"), defaultFolder, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.text)
            store(QStringLiteral("thumbsLocation"), *c.text);
        else
            m_settings->remove(QStringLiteral("thumbsLocation"));
        EXPECT_EQ(m_settings->refusesFolder(QStringLiteral("thumbsLocation")), c.refused);
        ThumbnailLibrary library(*m_settings, catalogFolder());
        EXPECT_EQ(library.directory(), c.folder);
        if (c.refused) {
            ASSERT_TRUE(library.store("V", true));
            library.forgetAllStores();
            // The part before the NUL, or the relative folder, was never made.
            EXPECT_FALSE(QFileInfo::exists(base));
            EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("Thumbs"))));
            EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(defaultFolder)));
        }
    }
}

TEST_F(StoredSettingsTest, TheThumbnailsPaneSaysThatTheStoredFolderCouldNotBeUsed)
{
    store(QStringLiteral("thumbsLocation"), QStringLiteral("Thumbs"));
    AppState& state = start();
    ThumbnailsPane pane(state);
    auto* note = pane.findChild<RefusedFolderNote*>();
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isHidden());
    EXPECT_TRUE(note->text().contains(QStringLiteral("couldn't be used")));

    // A folder chosen since: the note goes.
    state.settings().setValue(QStringLiteral("thumbsLocation"), m_dir.filePath(QStringLiteral("chosen")));
    EXPECT_TRUE(note->isHidden());
}

} // namespace

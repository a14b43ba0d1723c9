/*
 * Shows the general preferences and writes each change as soon as it is made; there is no Save
 * step. The constructor fills the controls from Settings first and connects them afterwards, so
 * opening the pane stores nothing. Launch at login is the exception: its state is asked from
 * AppState and read again whenever it may have changed, through showLaunchAtLogin().
 */
#include "ui/settings/GeneralPane.h"

#include "catalog/RescanPolicy.h"
#include "core/AppState.h"
#include "platform/Settings.h"
#include "ui/settings/SettingsBox.h"
#include "ui/settings/SettingsRow.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Each key is used for both reading and writing, so changing its text would leave the values
// people have already stored unread.
const QString askDetailsKey = QStringLiteral("askDetailsOnConnect");
const QString askPurchaseKey = QStringLiteral("askPurchaseDate");
const QString connectedFirstKey = QStringLiteral("connectedFirst");
const QString rescanKey = QStringLiteral("rescanPolicy");

} // namespace

GeneralPane::GeneralPane(AppState& state, Settings& settings, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_settings(settings)
    , m_askOnConnect(new SettingsToggle(tr("Show a Notice in the Tray")))
    , m_askDetails(new SettingsToggle(tr("Choose Icon, Type & Brand Manually")))
    , m_askPurchase(new SettingsToggle(tr("Ask for the Purchase Date")))
    , m_connectedFirst(new SettingsToggle(tr("Connected Drives First")))
    , m_rescan(new QComboBox)
    , m_launchAtLogin(new SettingsToggle(tr("Launch at Login")))
{
    setObjectName(QStringLiteral("generalPane"));
    // The visible text is the policy's display name, while the raw value travels along as item
    // data. Only the raw value is stored, so the setting doesn't depend on the wording shown.
    for (const RescanPolicy policy : RescanPolicy::allCases())
        m_rescan->addItem(policy.displayName(), QString::fromLatin1(policy.rawValue()));
    m_rescan->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    // The values as stored, shown without reporting anything back.
    m_askOnConnect->setOn(m_settings.askOnConnect());
    m_askDetails->setOn(m_settings.boolean(askDetailsKey, false));
    m_askPurchase->setOn(m_settings.boolean(askPurchaseKey, false));
    m_connectedFirst->setOn(m_settings.boolean(connectedFirstKey, false));
    {
        // Without a stored value, "manual" is looked up. findData() gives -1 for an unknown text,
        // which leaves the picker blank; the stored text stays untouched until a person picks an
        // item.
        const QSignalBlocker quiet(m_rescan);
        // A text that names no policy selects no item.
        m_rescan->setCurrentIndex(m_rescan->findData(m_settings.text(rescanKey, QStringLiteral("manual"))));
    }
    showLaunchAtLogin();

    // A person's change only: the toggles and the picker report nothing when set from here.
    connect(m_askOnConnect, &SettingsToggle::toggled, this,
            [this](bool on) { m_settings.setValue(QStringLiteral("askOnConnect"), on); });
    connect(m_askDetails, &SettingsToggle::toggled, this, [this](bool on) { m_settings.setValue(askDetailsKey, on); });
    connect(m_askPurchase, &SettingsToggle::toggled, this, [this](bool on) { m_settings.setValue(askPurchaseKey, on); });
    connect(m_connectedFirst, &SettingsToggle::toggled, this, [this](bool on) {
        // Stored before the announcement, so that whatever reacts to it already finds the new
        // value in Settings.
        m_settings.setValue(connectedFirstKey, on);
        m_state.announceDriveOrder();
    });
    // activated comes only from a person's choice, unlike currentIndexChanged, which setting the
    // index from code would also emit. Picking the current item again just writes the same value.
    connect(m_rescan, &QComboBox::activated, this,
            [this](int index) { m_settings.setValue(rescanKey, m_rescan->itemData(index).toString()); });
    // If the change doesn't take effect, the switch goes back to its former position. Setting it
    // from showLaunchAtLogin() doesn't emit toggled, so this can't loop.
    connect(m_launchAtLogin, &SettingsToggle::toggled, this, [this](bool on) {
        m_state.setLaunchAtLogin(on);
        // The system's record, not the click, decides what the switch shows.
        showLaunchAtLogin();
    });
    // The coordinator's announcement follows every change of the login item, failed or not.
    connect(&m_state, &AppState::changed, this, &GeneralPane::showLaunchAtLogin);

    // Given the pane as parent, the layout becomes the pane's own, and the boxes added to it
    // become the pane's children and are deleted with it.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(26);
    column->addWidget(new SettingsBox(
        tr("When a New Drive Is Connected"),
        tr("The notice appears below the Cairnkeeper symbol in the tray. Drives you aren't asked about appear "
           "under “Connected, not in your archive”."),
        {m_askOnConnect, m_askDetails, m_askPurchase}));
    column->addWidget(new SettingsBox(
        tr("Order"),
        tr("Connected drives move to the top of their group; the order you set by dragging is kept for the rest."),
        {m_connectedFirst}));
    column->addWidget(new SettingsBox(tr("Scanning"),
                                      tr("Only names, sizes and dates are read — nothing on the drive is changed."),
                                      {new SettingsRow(tr("Rescan"), std::nullopt, m_rescan)}));
    column->addWidget(new SettingsBox(
        tr("App"), tr("Cairnkeeper starts in the tray and notices drives as they are connected."), {m_launchAtLogin}));
}

void GeneralPane::showEvent(QShowEvent* event)
{
    // The login item can also be changed in the system's own settings, which needn't cause an
    // AppState::changed here, so the switch is read afresh each time the pane is shown.
    showLaunchAtLogin();
    QWidget::showEvent(event);
}

// The one place that sets this switch; it keeps no copy of the state, so calling it often or twice
// in a row, as after a click that also causes an announcement, does no harm.
void GeneralPane::showLaunchAtLogin()
{
    m_launchAtLogin->setOn(m_state.launchAtLogin());
}

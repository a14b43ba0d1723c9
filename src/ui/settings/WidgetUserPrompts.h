#pragma once

#include "core/UserPrompts.h"
#include "ui/settings/ConnectFlag.h"
#include "ui/settings/NewDrivePrompt.h"

#include <QPointer>

#include <memory>

class AlertDialog;
class QDialog;
class Scheduler;
class Settings;

// The prompts of the coordinator as widgets. Once the application quits, every prompt answers at
// once as cancelled (the notice with `dismiss`) and the one on screen closes so.
class WidgetUserPrompts final : public UserPrompts {
public:
    // The scheduler times the new-drive notice (the application's own timer when none is given).
    WidgetUserPrompts(Settings& settings, ConnectFlag::Anchor trayAnchor = {},
                      NewDrivePrompt::Runner runner = NewDrivePrompt::runModal, Scheduler* scheduler = nullptr);

    void showConnectNotice(const MountedVolume& volume, std::function<void(ConnectChoice)> callback) override;

    void setQuitting();
    bool quitting() const { return m_quitting; }

    ConnectFlag& connectFlag() { return m_flag; }

protected:
    std::optional<DriveDetails> detailsQuestion(const MountedVolume& volume) override;
    PurchaseDateAnswer purchaseDateQuestion(const MountedVolume& volume) override;
    void timeMachineAlert(const QString& driveName) override;
    bool unusedThumbnailsQuestion(int count, int64_t bytes) override;
    void ageAlert(const AgeReminder& reminder) override;
    EjectChoice ejectFailedQuestion(const QString& driveName, const EjectRefusal& refusal) override;

public:
    // The question's alert, unshown; "Delete" is its default button.
    static std::unique_ptr<AlertDialog> unusedThumbnailsAlert(int count, int64_t bytes);

protected:
    std::optional<std::string> folderPanel(const std::string& startFolder, const QString& acceptLabel,
                                           const QString& message) override;

    // Runs a question's alert until it is answered and gives the index of the button pressed:
    // -1 when it closed without one or the application quit meanwhile (then at once, unshown).
    // The coordinator's questions are built on it: make the alert, ask, act on the index.
    int ask(AlertDialog& alert);

private:
    int run(QDialog& dialog);

    Settings& m_settings;
    ConnectFlag m_flag;
    NewDrivePrompt::Runner m_runner;
    QPointer<QDialog> m_open;
    bool m_quitting = false;
};

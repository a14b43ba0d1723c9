#pragma once

#include "catalog/Date.h"
#include "catalog/DriveDetails.h"
#include "catalog/DriveKind.h"
#include "catalog/IconStyle.h"
#include "platform/EjectRefusal.h"
#include "volumes/MountedVolume.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <string>

// Everything the coordinator shows to the user and waits for. The application installs the
// widget implementation; the core itself shows nothing.
class UserPrompts {
public:
    // The answer of the new-drive notice.
    enum class ConnectChoice { add, ignore, dismiss };

    // The answer of the purchase-date question: cancelled, or added with or without a date.
    struct PurchaseDateAnswer {
        bool cancelled = true;
        std::optional<Date> date;
    };

    // A drive that reached an age milestone, as its reminder shows it.
    struct AgeReminder {
        // The display name, fit to stand in a sentence.
        QString driveName;
        int milestone = 0;
        QDate purchasedOn;
        DriveKind kind = DriveKind::ssd;
        IconStyle iconStyle = IconStyle::auto_;
    };

    // The answer of the alert after an eject was refused.
    enum class EjectChoice { tryAgain, forceEject, cancel };

    virtual ~UserPrompts() = default;

    // Shows the notice for a newly connected volume and returns at once. A notice still open is
    // first closed with `dismiss`; the callback runs exactly once, also when the notice times out.
    virtual void showConnectNotice(const MountedVolume& volume, std::function<void(ConnectChoice)> callback) = 0;

    // The modal questions below block until answered. While one is open, isAsking() holds, so
    // nothing opens a notice that the modal question would leave unclickable.

    // How the drive should appear; none when cancelled.
    std::optional<DriveDetails> askDetails(const MountedVolume& volume)
    {
        const Asking asking(*this);
        return detailsQuestion(volume);
    }
    PurchaseDateAnswer askPurchaseDate(const MountedVolume& volume)
    {
        const Asking asking(*this);
        return purchaseDateQuestion(volume);
    }
    // "“<name>” couldn't be fully scanned" for a Time Machine volume.
    void timeMachineNotice(const QString& driveName)
    {
        const Asking asking(*this);
        timeMachineAlert(driveName);
    }
    // "“<name>” is now <milestone> years old", with one "OK".
    void ageReminder(const AgeReminder& reminder)
    {
        const Asking asking(*this);
        ageAlert(reminder);
    }
    // "“<name>” couldn't be ejected.", with the refusal's cause: try again, force the eject (offered
    // only when programs hold the drive) or leave it; `cancel` once quitting.
    EjectChoice askEjectFailed(const QString& driveName, const EjectRefusal& refusal)
    {
        const Asking asking(*this);
        return ejectFailedQuestion(driveName, refusal);
    }
    // A panel that picks one folder, opened at `startFolder`; none when cancelled.
    std::optional<std::string> chooseFolder(const std::string& startFolder, const QString& acceptLabel,
                                            const QString& message)
    {
        const Asking asking(*this);
        return folderPanel(startFolder, acceptLabel, message);
    }

    // "Delete unused thumbnails?" for `count` store files of `bytes` in all of drives no longer
    // archived; gives whether to delete them.
    bool askDeleteUnusedThumbnails(int count, int64_t bytes)
    {
        const Asking asking(*this);
        return unusedThumbnailsQuestion(count, bytes);
    }

    bool isAsking() const { return m_asking > 0; }
    // Runs whenever the last open modal question has closed.
    void setAskingEndedHandler(std::function<void()> handler) { m_askingEnded = std::move(handler); }

protected:
    virtual std::optional<DriveDetails> detailsQuestion(const MountedVolume& volume) = 0;
    virtual PurchaseDateAnswer purchaseDateQuestion(const MountedVolume& volume) = 0;
    virtual void timeMachineAlert(const QString& driveName) = 0;
    virtual bool unusedThumbnailsQuestion(int count, int64_t bytes) = 0;
    virtual void ageAlert(const AgeReminder& reminder) = 0;
    virtual EjectChoice ejectFailedQuestion(const QString& driveName, const EjectRefusal& refusal) = 0;
    virtual std::optional<std::string> folderPanel(const std::string& startFolder, const QString& acceptLabel,
                                                   const QString& message) = 0;

    // Marks a modal question as open for its lifetime; every modal question opens with one.
    class Asking {
    public:
        explicit Asking(UserPrompts& prompts)
            : m_prompts(prompts)
        {
            ++m_prompts.m_asking;
        }
        ~Asking()
        {
            if (--m_prompts.m_asking == 0 && m_prompts.m_askingEnded)
                m_prompts.m_askingEnded();
        }
        Asking(const Asking&) = delete;
        Asking& operator=(const Asking&) = delete;

    private:
        UserPrompts& m_prompts;
    };

private:
    int m_asking = 0;
    std::function<void()> m_askingEnded;
};

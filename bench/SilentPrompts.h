/*
 * Answers every question at once with a fixed reply (dismiss, cancel, false or an empty value) and
 * drops the alerts, so a run never waits for a person.
 */
#pragma once

#include "core/UserPrompts.h"

// Benchmarks ask the user nothing.
class SilentPrompts final : public UserPrompts {
public:
    void showConnectNotice(const MountedVolume&, std::function<void(ConnectChoice)> callback) override
    {
        // The callback runs before showConnectNotice returns, so callers need their state ready
        // beforehand; an empty one would throw std::bad_function_call.
        callback(ConnectChoice::dismiss);
    }

protected:
    std::optional<DriveDetails> detailsQuestion(const MountedVolume&) override { return std::nullopt; }
    PurchaseDateAnswer purchaseDateQuestion(const MountedVolume&) override { return {}; }
    bool unusedThumbnailsQuestion(int, int64_t) override { return false; }
    void timeMachineAlert(const QString&) override {}
    void ageAlert(const AgeReminder&) override {}
    EjectChoice ejectFailedQuestion(const QString&, const EjectRefusal&) override { return EjectChoice::cancel; }
    std::optional<std::string> folderPanel(const std::string&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
};

/*
 * Pure static functions that turn a tunnel draft, an optional connection state and the current
 * time into what the tunnel detail shows: title, connect button, warnings, status line, banner and
 * unsaved bar. None of them keeps state; the caller passes in everything, and nextStatusChange
 * says when the status text must be worked out again. Texts are translated in the TunnelDetail
 * context.
 */
#include "Burrowlight/Models/DetailModel.h"

#include "Burrowlight/Core/BlankText.h"
#include "Burrowlight/Core/ConfigHosts.h"
#include "Burrowlight/Core/Texts/MainWindowTexts.h"
#include "Burrowlight/Core/Texts/StateTexts.h"
#include "Burrowlight/Core/Texts/TunnelTexts.h"

#include <QDateTime>
#include <QLocale>

namespace burrowlight {

using tunnelkit::Date;
using tunnelkit::TunnelState;

QString DetailModel::title(bool isNew, const tunnelkit::Tunnel* saved) {
    if (isNew) {
        return tr("New Tunnel");
    }
    // An id the controller doesn't know gives an empty title.
    return saved ? texts::shownName(*saved) : QString();
}

std::optional<DetailModel::ConnectButton> DetailModel::connectButton(const std::optional<TunnelState>& state,
                                                                     const TunnelDraft& draft) {
    if (!state) {
        return std::nullopt;
    }
    // Disconnect is offered, and enabled, for any active state, saved or not.
    if (state->isActive()) {
        return ConnectButton{tr("Disconnect"), true, true, {}};
    }
    // Connecting runs the saved tunnel, so it waits for a new or changed draft to be saved. It is
    // also disabled while disconnecting is still under way.
    const bool mustSave = draft.isNew() || draft.hasUnsavedChanges();
    return ConnectButton{tr("Connect"), false, !mustSave && !state->is<TunnelState::Disconnecting>(),
                         mustSave ? tr("Save the changes first.") : QString()};
}

bool DetailModel::showsHostWarning(const TunnelDraft& draft) {
    // A new draft shows the warning only once its problems are revealed. A saved draft with a
    // blank host shows it at once.
    return trimmedBlanks(draft.hostText()).isEmpty() && (draft.showsProblems() || !draft.isNew());
}

QString DetailModel::hostWarning() {
    return tr("Write the server's name, address or alias.");
}

QString DetailModel::serverRowHelp() {
    return tr("Empty fields leave the choice to ssh and to ~/.ssh/config.");
}

int DetailModel::retrySeconds(Date now, Date at) {
    // If the retry moment is now or past, the count is 0 rather than a negative number.
    if (at <= now) {
        return 0;
    }
    // Rounding up: 2.3 s left shows as 3, and exactly 2 s shows as 2.
    return int(std::chrono::ceil<std::chrono::seconds>(at - now).count());
}

QString DetailModel::retryCountdownText(Date now, Date at) {
    return tr("Retrying in %n s", nullptr, retrySeconds(now, at));
}

QString DetailModel::statusText(const TunnelState& state, Date now) {
    if (const auto* connected = state.as<TunnelState::Connected>()) {
        // The connection time is turned into milliseconds since the epoch so that QDateTime can
        // show its local time in the locale's short format.
        const auto since = QDateTime::fromMSecsSinceEpoch(
            std::chrono::duration_cast<std::chrono::milliseconds>(connected->since.time_since_epoch())
                .count());
        return tr("Connected since %1").arg(QLocale().toString(since.time(), QLocale::ShortFormat));
    }
    if (const auto* retrying = state.as<TunnelState::Retrying>()) {
        return retryCountdownText(now, retrying->at);
    }
    return texts::text(state);
}

std::optional<std::chrono::milliseconds> DetailModel::nextStatusChange(const TunnelState& state, Date now) {
    const auto* retrying = state.as<TunnelState::Retrying>();
    if (!retrying || retrying->at <= now) {
        return std::nullopt;
    }
    // The next moment the rounded-up count drops: a whole number of seconds before `at`.
    const auto left = retrying->at - now;
    // With 2.3 s left, floor gives 2 s and untilTick 0.3 s: in 300 ms the shown count drops from 3
    // to 2.
    const auto untilTick = left - std::chrono::floor<std::chrono::seconds>(left);
    // With a whole number of seconds left, such as exactly 2 s, untilTick is zero. The next drop,
    // from 2 to 1, is then a full second away.
    const auto wait = untilTick > Date::duration::zero() ? untilTick : std::chrono::seconds(1);
    // Rounding up to whole milliseconds keeps the wait from ending before the count has actually
    // dropped.
    return std::chrono::ceil<std::chrono::milliseconds>(wait);
}

std::optional<tunnelkit::ResolvedHost> DetailModel::draftConfigHost(const TunnelDraft& draft,
                                                                    const ConfigHosts& hosts) {
    const QString host = trimmedBlanks(draft.hostText());
    if (host.isEmpty()) {
        return std::nullopt;
    }
    // A given host may still have no config host, for example when it has not been resolved yet.
    return hosts.host(host.toStdString());
}

QString DetailModel::userPrompt(const std::optional<tunnelkit::ResolvedHost>& host,
                                const QString& loginName) {
    // The config user is named only when it differs from the login name; otherwise the login name
    // is shown as the default.
    if (host && QString::fromStdString(host->user) != loginName) {
        return tr("from config: %1").arg(QString::fromStdString(host->user));
    }
    return tr("default: %1").arg(loginName);
}

QString DetailModel::portPrompt(const std::optional<tunnelkit::ResolvedHost>& host) {
    // Without a config host the prompt shows ssh's usual port, 22.
    return QString::number(host ? host->port : 22);
}

bool DetailModel::showsProblemBanner(const std::optional<TunnelState>& state,
                                     const std::optional<tunnelkit::TunnelProblem>& problem) {
    // A banner needs both a problem and a state that is failed or retrying; other states keep
    // their problem out of sight.
    return state && problem && (state->is<TunnelState::Failed>() || state->is<TunnelState::Retrying>());
}

DetailModel::Banner DetailModel::banner(const TunnelState& state, const tunnelkit::TunnelProblem& problem) {
    const bool failed = state.is<TunnelState::Failed>();
    // Only a retrying state offers to retry. A failed one gets the warning symbol instead of the
    // arrow.
    return Banner{
        failed, failed ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("arrow.clockwise"),
        texts::message(problem, texts::Quoting::isolated), state.is<TunnelState::Retrying>()};
}

bool DetailModel::showsUnsavedBar(const TunnelDraft& draft) {
    return draft.isNew() || draft.hasUnsavedChanges();
}

DetailModel::UnsavedBar DetailModel::unsavedBar(const TunnelDraft& draft,
                                                const std::optional<TunnelState>& state,
                                                bool changesConnection) {
    UnsavedBar bar;
    bar.title = draft.isNew() ? tr("New tunnel, not saved yet") : tr("Unsaved Changes");
    const auto problem = draft.problem();
    const bool hostGiven = !draft.hostText().trimmed().isEmpty();
    // A blank host names no problem in the bar, since the host warning covers it under the same
    // condition. A new draft's problem appears only once problems are revealed.
    if ((draft.showsProblems() || !draft.isNew()) && hostGiven && problem) {
        bar.problem = problem;
    }
    // Saving is disabled whenever a problem exists, even one the bar does not name.
    const bool canSave = !problem;
    // Only while the connection is active and the save would change it are there two buttons: a
    // plain Save, and Save and Reconnect as the prominent last one.
    if (state && state->isActive() && changesConnection) {
        bar.saveButtons.push_back(SaveButton{tr("Save"), false, false, canSave});
        bar.saveButtons.push_back(SaveButton{tr("Save and Reconnect"), true, true, canSave});
    } else {
        bar.saveButtons.push_back(SaveButton{tr("Save"), false, true, canSave});
    }
    return bar;
}

} // namespace burrowlight

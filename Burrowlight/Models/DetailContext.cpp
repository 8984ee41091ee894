/*
 * Ties one tunnel's draft to the live application while its detail is open. The constructor
 * connects the draft, the engine and the editor focus to this object and re-emits what they send
 * as its own signals, so the detail's parts listen only here. Whenever the stored tunnels change,
 * followSavedTunnel rebases the draft and resolves the stored host if it differs from the one last
 * resolved. Leaving the host field reveals the draft's problems and resolves the typed host.
 * Connection queries each require a saved tunnel first, and saveDraft and cancelDraft hand the
 * draft back to the app's drafts collection.
 */
#include "Burrowlight/Models/DetailContext.h"

#include "Burrowlight/Core/AppModel.h"
#include "Burrowlight/Core/BlankText.h"
#include "Burrowlight/Core/ConfigHosts.h"
#include "Burrowlight/Core/Texts/StorageTexts.h"
#include "Burrowlight/Models/DetailModel.h"

#include <algorithm>

namespace burrowlight {

using tunnelkit::Forward;
using tunnelkit::Tunnel;
using tunnelkit::TunnelState;
using tunnelkit::Uuid;

DetailContext::DetailContext(AppModel& app, TunnelActions& actions, TunnelDrafts::Draft draft,
                             WindowSources sources, QObject* parent)
    : QObject(parent), app_(app), actions_(actions), draft_(std::move(draft)), sources_(std::move(sources)) {
    // Draft edits are passed on as draftChanged, so the parts never connect to the draft directly.
    connect(draft_.get(), &TunnelDraft::changed, this, &DetailContext::draftChanged);
    auto& engine = app_.engine();
    // Connected before the link to followSavedTunnel below. Parts that connect to
    // savedTunnelChanged later are called after the draft has been rebased.
    connect(&engine, &EngineBridge::tunnelsChanged, this, &DetailContext::savedTunnelChanged);
    // The engine reports changes for every tunnel by id. Only changes for this one become
    // connectionChanged; a state change of another tunnel is ignored.
    const auto forThisTunnel = [this](const Uuid& changed) {
        if (changed == id()) {
            emit connectionChanged();
        }
    };
    connect(&engine, &EngineBridge::stateChanged, this, forThisTunnel);
    connect(&engine, &EngineBridge::problemChanged, this, forThisTunnel);
    connect(&engine, &EngineBridge::sessionChanged, this, forThisTunnel);
    connect(&engine, &EngineBridge::connectionTunnelChanged, this, forThisTunnel);
    connect(this, &DetailContext::savedTunnelChanged, this, &DetailContext::followSavedTunnel);
    // This only clears the problem. A new storage error is taken up by saveDraft, not here.
    connect(&engine, &EngineBridge::storageErrorChanged, this, [this] {
        if (!app_.controller().storageError()) {
            setStorageProblem(std::nullopt);
        }
    });
    // The focus state passes on the focus it is leaving, which followFocus needs in order to
    // notice the host field losing the cursor.
    connect(&focus_, &EditorFocusState::changed, this,
            [this](const std::optional<EditorFocus>& old) { followFocus(old); });
    // The draft stays registered among the open drafts for as long as this context lives.
    app_.drafts().registerDraft(draft_);
    // The first sync rebases the draft and asks for the stored host once, before any signal
    // arrives.
    followSavedTunnel();
    refreshSavedSecrets();
}

DetailContext::~DetailContext() {
    // The drafts collection lets the draft go only when it holds no changes.
    app_.drafts().releaseIfUnchanged(draft_);
}

void DetailContext::detachViews() {
    // Closing the focus state first keeps focus changes sent by departing widgets from reaching
    // followFocus. Disconnecting every signal this object sends cuts off the views, along with its
    // own link to followSavedTunnel.
    focus_.close();
    disconnect(this, nullptr, nullptr, nullptr);
}

// A new draft or an id the controller no longer holds leaves the draft alone. The host is asked
// about again only when its stored value changes, so saving other fields asks ssh nothing.
void DetailContext::followSavedTunnel() {
    const Tunnel* saved = savedTunnel();
    if (!saved) {
        return;
    }
    draft_->rebase(*saved);
    if (saved->host != resolvedSavedHost_) {
        resolvedSavedHost_ = saved->host;
        resolveHost(QString::fromStdString(saved->host));
    }
}

// Only leaving the host field counts: problems become visible and the trimmed host text is
// resolved. A blank host resolves nothing.
void DetailContext::followFocus(const std::optional<EditorFocus>& old) {
    if (old != EditorFocus{editorFocus::Host{}}) {
        return;
    }
    draft_->setShowsProblems(true);
    const QString host = trimmedBlanks(draft_->hostText());
    if (!host.isEmpty()) {
        resolveHost(host);
    }
}

void DetailContext::resolveHost(const QString& host) {
    auto& hosts = app_.configHosts();
    // A host already asked about is not resolved a second time, whatever the answer was.
    if (host.isEmpty() || hosts.asked().contains(host.toStdString())) {
        return;
    }
    hosts.resolve(host.toStdString());
}

bool DetailContext::saveDraft(bool reconnect) {
    // This is read before saving, so the hand-over below depends on whether the draft was new when
    // the save began.
    const bool wasNew = draft_->isNew();
    // A refused save only reveals the problems. The storage problem stays as it was.
    if (!draft_->save(app_.controller(), app_.configHosts(), reconnect)) {
        draft_->setShowsProblems(true);
        return false;
    }
    const auto& error = app_.controller().storageError();
    // A written save can still leave a storage error; the problem shows that error's message, or
    // clears once there is none.
    setStorageProblem(error ? std::optional(texts::message(*error)) : std::nullopt);
    auto& drafts = app_.drafts();
    // A new tunnel that was saved and is still the drafts' new tunnel leaves that slot and is
    // registered as an ordinary open draft.
    if (wasNew && drafts.newTunnel() == draft_) {
        drafts.dropNewTunnel();
        drafts.registerDraft(draft_);
    }
    // A tunnel that was new until now may have secrets to list now that its id is stored.
    refreshSavedSecrets();
    return true;
}

void DetailContext::cancelDraft() {
    if (!draft_->isNew()) {
        draft_->discardChanges();
        return;
    }
    // Letting the new tunnel go closes its detail, and this context with it: only locals from here.
    auto& drafts = app_.drafts();
    const auto closeNew = closeNew_;
    drafts.dropNewTunnel();
    // Without a closeNew callback, dropping the new tunnel is all that happens.
    if (closeNew) {
        closeNew();
    }
}

void DetailContext::setStorageProblem(std::optional<QString> problem) {
    // Setting the same problem again emits nothing.
    if (problem == storageProblem_) {
        return;
    }
    storageProblem_ = std::move(problem);
    emit storageProblemChanged();
}

const Tunnel* DetailContext::savedTunnel() const {
    if (draft_->isNew()) {
        return nullptr;
    }
    const auto& tunnels = app_.controller().tunnels();
    // This is a linear search by id through the controller's list. The pointer returned is into
    // that list, as the header warns.
    const auto found = std::ranges::find(tunnels, id(), &Tunnel::id);
    return found == tunnels.end() ? nullptr : &*found;
}

std::shared_ptr<tunnelkit::TunnelConnection> DetailContext::connection() const {
    if (!savedTunnel()) {
        return nullptr;
    }
    // The connection is looked up only for a tunnel the controller holds, so a new draft's id
    // never gets one.
    return app_.engine().connection(id());
}

void DetailContext::connectOrDisconnect() {
    const auto shown = connection();
    if (!shown) {
        return;
    }
    // This reads the connection's own state rather than the window's state source.
    if (shown->state().isActive()) {
        app_.controller().disconnect({id()});
    } else {
        app_.controller().connect({id()});
    }
}

std::optional<TunnelState> DetailContext::state() const {
    if (!connection()) {
        return std::nullopt;
    }
    // The state comes from the window's sources, which may differ from the connection's own, but
    // only once a connection exists.
    return sources_.states(id());
}

std::optional<tunnelkit::TunnelProblem> DetailContext::problem() const {
    const auto shown = connection();
    if (!shown) {
        return std::nullopt;
    }
    // Without a problem source, the connection's own problem is shown.
    return sources_.problems ? sources_.problems(id()) : shown->problem();
}

bool DetailContext::isConnected() const {
    const auto now = state();
    return now && now->isConnected();
}

bool DetailContext::isForwardLive(const ForwardDraft& forward) const {
    if (!isConnected()) {
        return false;
    }
    const auto edited = forward.forward();
    const auto launched = app_.engine().launchedTunnel(id());
    if (!edited || !launched) {
        return false;
    }
    // The comparison is against the forwards ssh was launched with. A forward edited since the
    // launch, even only in its port, finds no equal and reads as not live.
    return std::ranges::find(launched->forwards, *edited) != launched->forwards.end();
}

void DetailContext::refreshSavedSecrets() {
    // A new draft lists no secrets without asking the keyring. The signal is emitted only when the
    // list differs from the one held.
    auto keys = draft_->isNew() ? std::vector<tunnelkit::SecretKey>{} : app_.secrets().keys(id());
    if (keys == savedSecrets_) {
        return;
    }
    savedSecrets_ = std::move(keys);
    emit savedSecretsChanged();
}

void DetailContext::forgetSecret(const tunnelkit::SecretKey& key) {
    app_.secrets().deleteSecret(id(), key);
    // Refreshing after the delete lets savedSecretsChanged report the shorter list.
    refreshSavedSecrets();
}

Uuid DetailContext::addForwardAndFocus(Forward::Kind kind) {
    // The new forward's id is both the focus target and the return value.
    const Uuid added = draft_->addForward(kind);
    focus_.set(editorFocus::Forward{added, ForwardDraft::Field::listenPort});
    return added;
}

void DetailContext::showProblems() {
    draft_->setShowsProblems(true);
}

} // namespace burrowlight

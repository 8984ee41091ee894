/*
 * Models the main window: it owns the window state, the tunnel actions, the sidebar and the list,
 * and keeps the detail pane and its title in step with the selection, the sidebar group, the
 * stored tunnels and the new-tunnel draft. App requests, such as importing the ssh config or
 * making a new tunnel, are handled once, each on appearing and whenever they change. The model
 * also builds the context menus for rows, tags and sidebar tags, and acts on them through the
 * controller or the actions. MainWindowTexts gives the window's fixed words.
 */
#include "Burrowlight/Models/MainWindowModel.h"

#include "Burrowlight/Core/AppIdentity.h"
#include "Burrowlight/Core/AppModel.h"
#include "Burrowlight/Core/EmbeddedText.h"
#include "Burrowlight/Models/DetailModel.h"
#include "Burrowlight/Models/TunnelListing.h"
#include "TunnelKit/Text.h"

namespace burrowlight {

using tunnelkit::Tunnel;
using tunnelkit::TunnelState;
using tunnelkit::Uuid;

namespace {

// These empty types supply the TunnelList and Sidebar translation contexts for the menu words.
struct ListMenuWords {
    Q_DECLARE_TR_FUNCTIONS(TunnelList)
};
struct SidebarWords {
    Q_DECLARE_TR_FUNCTIONS(Sidebar)
};

// Connect is also offered while a tunnel is still disconnecting.
bool offersConnect(const TunnelState& state) {
    return state.is<TunnelState::Disconnected>() || state.is<TunnelState::Failed>() ||
           state.is<TunnelState::Disconnecting>();
}

} // namespace

// With no sources given, the window reads the controller's. The sidebar and list are handed
// sources_ as it was settled here, not the optional argument.
MainWindowModel::MainWindowModel(AppModel& app, MainWindowDialogs& dialogs,
                                 std::optional<WindowSources> sources, QObject* parent)
    : QObject(parent), app_(app), dialogs_(dialogs),
      sources_(sources ? *sources : WindowSources::of(app.controller())), actions_(app, state_, dialogs),
      sidebar_(app, sources_), list_(app, sources_) {
    // The list starts out showing the state's current group.
    list_.setGroup(state_.group());
    connect(&app_, &AppModel::requestsConfigImportChanged, this, &MainWindowModel::followRequests);
    connect(&app_, &AppModel::requestsNewTunnelChanged, this, &MainWindowModel::followRequests);
    connect(&state_, &MainWindowState::sidebarChanged, this, &MainWindowModel::followSidebar);
    connect(&app_.drafts(), &TunnelDrafts::focusRequestChanged, this, &MainWindowModel::followFocusRequest);
    connect(&app_.engine(), &EngineBridge::tunnelsChanged, this, [this] {
        // Drafts of tunnels that are gone are pruned before the pane is chosen again, so the pane
        // never settles on a dropped draft.
        app_.drafts().prune(app_.controller().tunnels());
        updateDetailPane();
    });
    connect(&state_, &MainWindowState::searchChanged, this, [this] { list_.setSearch(state_.search()); });
    connect(&state_, &MainWindowState::selectionChanged, this, &MainWindowModel::updateDetailPane);
    connect(&app_.drafts(), &TunnelDrafts::newTunnelChanged, this, &MainWindowModel::updateDetailPane);
}

MainWindowModel::~MainWindowModel() = default;

void MainWindowModel::appear() {
    // Requests made before the window appeared are handled here, as their change signals have
    // already gone by.
    followRequests();
    followFocusRequest();
}

void MainWindowModel::followRequests() {
    // Each flag is cleared before it is acted on, so a request is handled only once.
    if (app_.requestsConfigImport()) {
        app_.setRequestsConfigImport(false);
        state_.setImportingConfig(true);
    }
    if (app_.requestsNewTunnel()) {
        app_.setRequestsNewTunnel(false);
        createNewTunnel();
    }
}

void MainWindowModel::createNewTunnel() {
    // A new tunnel can't be shown in Trash, so the sidebar switches to All first.
    if (state_.group().isTrash()) {
        state_.setSidebar(SidebarItem::all());
    }
    Tunnel tunnel = Tunnel::created();
    const SidebarItem group = state_.group();
    // A new tunnel takes on the group it is made in: a tag group gives it that tag, and the pinned
    // group pins it.
    if (group.kind == SidebarItem::Kind::tag) {
        tunnel.tags = {group.tag};
    } else if (group.kind == SidebarItem::Kind::pinned) {
        tunnel.isPinned = true;
    }
    actions_.edit(app_.drafts().beginNewTunnel(tunnel));
}

void MainWindowModel::followSidebar() {
    const SidebarItem group = state_.group();
    list_.setGroup(group);
    TunnelIds kept;
    const auto& draft = app_.drafts().newTunnel();
    // Changing group clears the selection. The unsaved new tunnel is the one exception: it stays
    // selected, unless the group is Trash.
    if (!group.isTrash() && draft && state_.selection().contains(draft->id())) {
        kept.insert(draft->id());
    }
    state_.setSelection(kept);
    updateDetailPane();
}

void MainWindowModel::followFocusRequest() {
    const auto& request = app_.drafts().focusRequest();
    if (!request) {
        return;
    }
    const auto& draft = app_.drafts().newTunnel();
    const auto tunnel = app_.controller().tunnel(*request);
    // The requested id is selected when it is the new tunnel or a saved tunnel that is not
    // trashed. Any other request is dropped.
    if ((draft && draft->id() == *request) || (tunnel && !tunnel->isTrashed())) {
        state_.setSelection({*request});
    } else {
        app_.drafts().setFocusRequest(std::nullopt);
    }
}

void MainWindowModel::updateDetailPane() {
    auto pane = chooseDetailPane(state_.selection(), state_.group(), app_.controller(), app_.drafts());
    // The pane and title are compared first, so their signals fire only on a real change.
    if (pane != detailPane_) {
        detailPane_ = pane;
        emit detailPaneChanged();
    }
    QString title;
    // Only the editor and trashed panes have a title. The new draft's id gets "New Tunnel", and an
    // id not in the controller gets an empty title.
    if (detailPane_.kind == DetailPane::Kind::editor || detailPane_.kind == DetailPane::Kind::trashed) {
        const auto& draft = app_.drafts().newTunnel();
        const auto saved = app_.controller().tunnel(detailPane_.id);
        title = DetailModel::title(draft && draft->id() == detailPane_.id, saved ? &*saved : nullptr);
    }
    if (title != detailTitle_) {
        detailTitle_ = title;
        emit detailTitleChanged();
    }
}

// Keeps only ids the controller holds, so the unsaved new tunnel is dropped.
TunnelIds MainWindowModel::savedSelection(const TunnelIds& ids) const {
    TunnelIds saved;
    for (const auto& id : ids) {
        if (app_.controller().tunnel(id)) {
            saved.insert(id);
        }
    }
    return saved;
}

Menu MainWindowModel::contextMenu(const TunnelIds& rows) {
    const TunnelIds ids = savedSelection(rows);
    // Rows with nothing saved among them give an empty menu.
    if (ids.empty()) {
        return {};
    }
    auto& controller = app_.controller();
    const auto idVector = idList(ids);
    // In Trash, the only choices are restoring and deleting for good.
    if (state_.group().isTrash()) {
        return {MenuEntry::action(ListMenuWords::tr("Restore"), QStringLiteral("arrow.uturn.backward"),
                                  [&controller, idVector] { controller.restore(idVector); }),
                MenuEntry::action(
                    ListMenuWords::tr("Delete Permanently…"), QStringLiteral("trash"),
                    [this, ids] { actions_.deletePermanently(ids); }, true)};
    }
    Menu menu;
    // Both entries can appear together: selecting one connected and one failed tunnel offers
    // Connect and Disconnect.
    const bool anyOff =
        std::ranges::any_of(ids, [&](const Uuid& id) { return offersConnect(sources_.states(id)); });
    const bool anyOn =
        std::ranges::any_of(ids, [&](const Uuid& id) { return sources_.states(id).isActive(); });
    if (anyOff) {
        menu.push_back(MenuEntry::action(ListMenuWords::tr("Connect"), QStringLiteral("play.circle"),
                                         [&controller, idVector] { controller.connect(idVector); }));
    }
    if (anyOn) {
        menu.push_back(MenuEntry::action(ListMenuWords::tr("Disconnect"), QStringLiteral("stop.circle"),
                                         [&controller, idVector] { controller.disconnect(idVector); }));
    }
    menu.push_back(MenuEntry::separator());
    // Edit, Duplicate and Copy SSH Command are offered only for a single tunnel.
    if (ids.size() == 1) {
        const Uuid id = *ids.begin();
        menu.push_back(MenuEntry::action(ListMenuWords::tr("Edit…"), QStringLiteral("pencil"),
                                         [this, id] { actions_.edit(id); }));
        menu.push_back(MenuEntry::action(ListMenuWords::tr("Duplicate"),
                                         QStringLiteral("plus.square.on.square"),
                                         [this, id] { actions_.duplicate(id); }));
        menu.push_back(MenuEntry::action(ListMenuWords::tr("Copy SSH Command"), QStringLiteral("terminal"),
                                         [this, id] { actions_.copyCommand(id); }));
    }
    // A single unpinned tunnel is enough to offer Pin for all of them. Unpin appears only when
    // every one is already pinned.
    const bool anyUnpinned = std::ranges::any_of(ids, [&](const Uuid& id) {
        const auto tunnel = controller.tunnel(id);
        return tunnel && !tunnel->isPinned;
    });
    menu.push_back(
        anyUnpinned ? MenuEntry::action(ListMenuWords::tr("Pin"), QStringLiteral("pin"),
                                        [&controller, idVector] { controller.setPinned(true, idVector); })
                    : MenuEntry::action(ListMenuWords::tr("Unpin"), QStringLiteral("pin.slash"),
                                        [&controller, idVector] { controller.setPinned(false, idVector); }));
    menu.push_back(MenuEntry::submenu(ListMenuWords::tr("Tags"), QStringLiteral("tag"), tagMenu(ids)));
    menu.push_back(MenuEntry::action(ListMenuWords::tr("Export…"), QStringLiteral("square.and.arrow.up"),
                                     [this, ids] { actions_.exportTunnels(ids); }));
    menu.push_back(MenuEntry::separator());
    menu.push_back(MenuEntry::action(
        ListMenuWords::tr("Move to Trash"), QStringLiteral("trash"),
        [this, ids] { actions_.moveToTrash(ids); }, true));
    return menu;
}

Menu MainWindowModel::tagMenu(const TunnelIds& ids) {
    auto& controller = app_.controller();
    std::vector<Tunnel> tunnels;
    for (const auto& id : ids) {
        if (auto tunnel = controller.tunnel(id)) {
            tunnels.push_back(std::move(*tunnel));
        }
    }
    const auto idVector = idList(ids);
    Menu menu;
    const auto tags = controller.allTags();
    for (const auto& tag : tags) {
        // A tag is checked only when every selected tunnel has it. If one of two has it, the entry
        // is unchecked and choosing it adds the tag to both.
        const bool everyOne = std::ranges::all_of(tunnels, [&](const Tunnel& tunnel) {
            return std::ranges::find(tunnel.tags, tag) != tunnel.tags.end();
        });
        // Only the shown title is shortened; the action keeps the full tag.
        const QString title = shortened(QString::fromStdString(tag));
        menu.push_back(MenuEntry::toggle(title, everyOne, [&controller, tag, everyOne, idVector] {
            if (everyOne) {
                controller.removeTag(tag, idVector);
            } else {
                controller.addTag(tag, idVector);
            }
        }));
    }
    // The separator appears only when there are tags above New Tag.
    if (!tags.empty()) {
        menu.push_back(MenuEntry::separator());
    }
    menu.push_back(
        MenuEntry::action(ListMenuWords::tr("New Tag…"), {}, [this, ids] { actions_.newTag(ids); }));
    return menu;
}

void MainWindowModel::openRows(const TunnelIds& rows) {
    // Opening a row does nothing in Trash, and nothing for several rows or an unsaved one.
    if (state_.group().isTrash()) {
        return;
    }
    const TunnelIds ids = savedSelection(rows);
    if (ids.size() == 1) {
        actions_.edit(*ids.begin());
    }
}

void MainWindowModel::deleteSelection() {
    const TunnelIds ids = savedSelection(state_.selection());
    if (ids.empty()) {
        return;
    }
    // In Trash, deleting is permanent; elsewhere it moves to Trash.
    if (state_.group().isTrash()) {
        actions_.deletePermanently(ids);
    } else {
        actions_.moveToTrash(ids);
    }
}

void MainWindowModel::toggle(const Uuid& id) {
    app_.controller().toggle(id);
}

void MainWindowModel::connectSelection() {
    app_.controller().connect(idList(state_.selection()));
}

void MainWindowModel::disconnectSelection() {
    app_.controller().disconnect(idList(state_.selection()));
}

Menu MainWindowModel::tagRowMenu(const std::string& tag) {
    auto& controller = app_.controller();
    return {
        MenuEntry::action(SidebarWords::tr("Connect All in Tag"), QStringLiteral("play.circle"),
                          [&controller, tag] { controller.connect(tag); }),
        MenuEntry::action(SidebarWords::tr("Disconnect All in Tag"), QStringLiteral("stop.circle"),
                          [&controller, tag] { controller.disconnect(tag); }),
        MenuEntry::separator(),
        MenuEntry::action(SidebarWords::tr("Rename Tag…"), {}, [this, tag] { renameTag(tag); }),
        MenuEntry::action(
            SidebarWords::tr("Delete Tag"), QStringLiteral("trash"), [this, tag] { deleteTag(tag); }, true)};
}

TextPrompt MainWindowModel::renameTagPrompt(const std::string& tag) const {
    return {.title = SidebarWords::tr("Rename Tag"),
            .fieldLabel = SidebarWords::tr("Tag Name"),
            .text = QString::fromStdString(tag),
            .acceptTitle = SidebarWords::tr("Rename"),
            .cancelTitle = SidebarWords::tr("Cancel"),
            .accepts = [](const QString& text) { return !listing::tagPieces(text).empty(); }};
}

void MainWindowModel::renameTag(const std::string& tag) {
    const auto typed = dialogs_.ask(renameTagPrompt(tag));
    if (!typed) {
        return;
    }
    // The tag is renamed to the whole trimmed text. The sidebar, if it showed the old tag, follows
    // only the first piece.
    const auto newTag = tunnelkit::text::trimBlanks(typed->toStdString());
    const auto pieces = listing::tagPieces(QString::fromStdString(newTag));
    if (pieces.empty()) {
        return;
    }
    // This is read before renaming, while the sidebar still names the old tag.
    const bool followed = state_.sidebar() && state_.sidebar()->isTag(tag);
    app_.controller().renameTag(tag, newTag);
    if (followed) {
        state_.setSidebar(SidebarItem::tagged(pieces.front()));
    }
}

void MainWindowModel::deleteTag(const std::string& tag) {
    // If the sidebar shows the tag being deleted, it moves to All before the tag goes.
    if (state_.sidebar() && state_.sidebar()->isTag(tag)) {
        state_.setSidebar(SidebarItem::all());
    }
    app_.controller().deleteTag(tag);
}

void MainWindowModel::configImported(const std::vector<Tunnel>& tunnels) {
    // Imported tunnels are selected, so the sidebar leaves Trash for All first.
    if (state_.group().isTrash()) {
        state_.setSidebar(SidebarItem::all());
    }
    TunnelIds ids;
    for (const auto& tunnel : tunnels) {
        ids.insert(tunnel.id);
    }
    state_.setSelection(ids);
    // The hosts of all imported tunnels are resolved at once, with a completion that does nothing.
    app_.configHosts().resolveAll(tunnels, [] {});
}

QString MainWindowTexts::searchPrompt() {
    return tr("Search Tunnels");
}

QString MainWindowTexts::clearSearch() {
    return tr("Clear Search");
}

QString MainWindowTexts::tunnelsAccessibleName() {
    return tr("Tunnels");
}

QString MainWindowTexts::groupsAccessibleName() {
    return tr("Groups");
}

QString MainWindowTexts::newTunnel() {
    return tr("New Tunnel");
}

QString MainWindowTexts::noTunnelSelected() {
    return tr("No Tunnel Selected");
}

QString MainWindowTexts::noTunnelSelectedHint() {
    return tr("Select a tunnel, or create one to forward ports through SSH.");
}

QString MainWindowTexts::tunnelsSelected(int count) {
    return tr("%n Tunnels Selected", nullptr, count);
}

QString MainWindowTexts::connect() {
    return tr("Connect");
}

QString MainWindowTexts::disconnect() {
    return tr("Disconnect");
}

QString MainWindowTexts::importFromSSHConfig() {
    return tr("Import from SSH Config…");
}

QString MainWindowTexts::importFile() {
    return tr("Import…");
}

QString MainWindowTexts::windowTitle(const QString& detailTitle) {
    // With no detail title, the window title is just the app's name. Otherwise it reads "title —
    // app name".
    return detailTitle.isEmpty() ? appDisplayName()
                                 : inSentence(detailTitle) + QStringLiteral(" — ") + appDisplayName();
}

} // namespace burrowlight

/*
 * Builds the editor page for one tunnel. Its DetailContext holds the draft. The page has an
 * unsaved-changes bar, a storage problem line, and a centred, scrolled column. The column holds
 * the header, a problem banner, the sections DetailSections supplies, and a log card added after
 * the first connection. Every context signal goes to refresh, which updates each of these parts.
 * Config host and SSH-config setting changes only re-check which sections show. Keyboard shortcuts
 * reach the bar's buttons and the header's Connect. TunnelDetails makes these pages, and falls
 * back to placeholders when there is no draft or no tunnel.
 */
#include "Burrowlight/Widgets/Detail/TunnelDetail.h"

#include "Burrowlight/Core/AppModel.h"
#include "Burrowlight/Core/ConfigHosts.h"
#include "Burrowlight/Models/DetailModel.h"
#include "Burrowlight/Models/DetailRules.h"
#include "Burrowlight/Widgets/Detail/TrashedTunnelPage.h"
#include "Burrowlight/Widgets/Style/Look.h"
#include "Burrowlight/Widgets/Style/Sizes.h"

#include <QPointer>
#include <QTimer>

namespace burrowlight {

using tunnelkit::Uuid;

namespace {

// A section the detail is made with shows with the detail: shown on its own before, it would lay
// itself out for a width it never has, which for a long SSH command takes a while.
void showIf(QWidget& section, bool shown) {
    // Calls setVisible only when the state changes. A hidden section asked to show has isHidden()
    // true and shown true, so it shows. A visible one asked to show has false against true, so
    // nothing is done.
    if (section.isHidden() == shown) {
        section.setVisible(shown);
    }
}

} // namespace

// The context is made first from the window's app, actions and sources, with the draft moved in.
// The bar's cancel and save, the header's server field and the banner's retry all act on it.
TunnelDetail::TunnelDetail(MainWindowModel& window, TunnelDrafts::Draft draft, DetailSections& sections,
                           QWidget* parent)
    : QWidget(parent), window_(window),
      context_(window.app(), window.actions(), std::move(draft), window.sources()),
      // Cancelling a new tunnel closes this detail: not while its button is still being clicked.
      bar_(
          [this] { QMetaObject::invokeMethod(&context_, &DetailContext::cancelDraft, Qt::QueuedConnection); },
          [this](bool reconnect) { context_.saveDraft(reconnect); }),
      header_(context_, sections.serverField(context_)), banner_([this] {
          // Retry only has something to act on while a connection exists; otherwise the banner's
          // action does nothing.
          if (const auto connection = context_.connection()) {
              connection->retryNow();
          }
      }) {
    // A new tunnel is closed by clearing the window's selection.
    context_.setCloseNew([&window] { window.state().setSelection({}); });
    layout_.setContentsMargins(0, 0, 0, 0);
    layout_.setSpacing(0);
    layout_.addWidget(&bar_);
    storageProblem_.setTextFormat(Qt::PlainText);
    storageProblem_.setWordWrap(true);
    // The side margins match the column's 24 below, so the message lines up with the header.
    storageProblem_.setContentsMargins(sizes::scaled(QMargins(24, 8, 24, 8)));
    QPalette red = storageProblem_.palette();
    red.setColor(QPalette::WindowText, look::tint(StatusDotLook::Tint::red));
    storageProblem_.setPalette(red);
    layout_.addWidget(&storageProblem_);
    layout_.addWidget(&scroll_, 1);
    scroll_.setColumn(column_);
    scroll_.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // 48 is the column's 24 left and 24 right margins, so the content itself gets up to 820.
    column_.setMaximumWidth(sizes::scaled(820 + 48));
    columnLayout_.setContentsMargins(sizes::scaled(QMargins(24, 24, 24, 24)));
    columnLayout_.setSpacing(sizes::scaled(18));
    columnLayout_.addWidget(&header_);
    columnLayout_.addWidget(&banner_);
    forwards_ = sections.forwardsSection(context_);
    config_ = sections.configSection(context_);
    session_ = sections.sessionSection(context_);
    advanced_ = sections.advancedSection(context_);
    sshCommand_ = sections.sshCommandSection(context_);
    // The list fixes the order of the sections in the column. placeSection skips any section that
    // DetailSections did not supply.
    for (const auto* section : {&forwards_, &config_, &session_, &advanced_, &sshCommand_}) {
        placeSection(*section);
    }
    // The stretch is last, so the sections stay at the top; showLogCard inserts before it.
    columnLayout_.addStretch();
    look::onSurface(*this);

    // The shortcuts fire only while focus is in this detail or one of its children, so other
    // details' shortcuts do not answer the same keys.
    for (QShortcut* shortcut : {&cancel_, &save_, &saveEnter_, &connect_}) {
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    }
    connect(&cancel_, &QShortcut::activated, this, [this] {
        // Cancel acts only while the unsaved bar is shown; the click reaches the bar's cancel
        // callback, which is queued.
        if (bar_.isVisible()) {
            bar_.cancelButton().click();
        }
    });
    connect(&save_, &QShortcut::activated, this, &TunnelDetail::pressSave);
    connect(&saveEnter_, &QShortcut::activated, this, &TunnelDetail::pressSave);
    connect(&connect_, &QShortcut::activated, &header_, &DetailHeader::pressConnect);
    // Cancel and both saves are enabled only while the window's keys are active, and this is
    // checked again when the search focus changes. The Connect shortcut is left enabled.
    const auto followKeys = [this] {
        const bool active = window_.state().keysActive();
        cancel_.setEnabled(active);
        save_.setEnabled(active);
        saveEnter_.setEnabled(active);
    };
    connect(&window.state(), &MainWindowState::searchFocusedChanged, this, followKeys);
    followKeys();

    connect(&context_, &DetailContext::draftChanged, this, &TunnelDetail::refresh);
    connect(&context_, &DetailContext::connectionChanged, this, &TunnelDetail::refresh);
    connect(&context_, &DetailContext::savedTunnelChanged, this, &TunnelDetail::refresh);
    connect(&context_, &DetailContext::storageProblemChanged, this, &TunnelDetail::refresh);
    connect(&context_.app().configHosts(), &ConfigHosts::hostsChanged, this, &TunnelDetail::refreshSections);
    connect(&context_.app().settings(), &AppSettings::usesSSHConfigChanged, this,
            &TunnelDetail::refreshSections);
    // Fills everything in once, before any signal has come.
    refresh();
    connect(&window.app().drafts(), &TunnelDrafts::focusRequestChanged, this,
            &TunnelDetail::takeFocusRequest);
    // Takes a focus request already waiting when the detail is made.
    takeFocusRequest();
}

// Runs before any member is destroyed, while the header and sections still exist.
TunnelDetail::~TunnelDetail() {
    context_.detachViews();
}

void TunnelDetail::placeSection(const std::unique_ptr<QWidget>& section) {
    if (section) {
        columnLayout_.addWidget(section.get());
    }
}

// Only the detail whose id matches takes the request. It clears the request, so the focus is given
// once.
void TunnelDetail::takeFocusRequest() {
    auto& drafts = window_.app().drafts();
    if (drafts.focusRequest() != context_.id()) {
        return;
    }
    drafts.setFocusRequest(std::nullopt);
    // Not tied to the detail: another selection may replace it before the delay is over.
    QTimer::singleShot(focusDelay, [detail = QPointer(this)] {
        // The QPointer is null once the detail is deleted, and the delayed call then does nothing.
        if (detail) {
            detail->context_.focus().set(editorFocus::Name{});
        }
    });
}

// With Save disabled, the key shows the draft's problems instead of doing nothing. Nothing happens
// while the bar is hidden.
void TunnelDetail::pressSave() {
    if (!bar_.isVisible()) {
        return;
    }
    QPushButton& save = bar_.prominentSaveButton();
    if (save.isEnabled()) {
        save.click();
    } else {
        context_.showProblems();
    }
}

// Updates the bar, the title read out for the scroll area, the banner, the storage line, the log
// card and which sections show.
void TunnelDetail::refresh() {
    refreshBar();
    scroll_.setAccessibleName(DetailModel::title(context_.draft().isNew(), context_.savedTunnel()));
    const auto state = context_.state();
    const auto problem = context_.problem();
    banner_.setVisible(DetailModel::showsProblemBanner(state, problem));
    // state and problem are dereferenced only here, so the banner must be shown only when both are
    // set.
    if (banner_.isVisibleTo(this)) {
        banner_.show(DetailModel::banner(*state, *problem));
    }
    const auto& storage = context_.storageProblem();
    storageProblem_.setVisible(storage.has_value());
    // With no problem the text is cleared, as well as hidden.
    storageProblem_.setText(storage.value_or(QString()));
    showLogCard();
    refreshSections();
}

void TunnelDetail::refreshBar() {
    const auto& draft = context_.draft();
    bar_.setVisible(DetailModel::showsUnsavedBar(draft));
    // Filled in also while hidden, so that its buttons have names for whoever reads the window.
    const bool shown = bar_.isVisibleTo(this);
    // Whether saving changes the connection is asked only while the bar is shown, so a hidden bar
    // does not build a command.
    bar_.show(DetailModel::unsavedBar(draft, context_.state(),
                                      shown && draft.changesConnection(context_.app().makeBuilder())));
}

// The config section needs a saved tunnel and the config host for its host. The session section
// needs a connection. The SSH command section shows when a command text can be made.
void TunnelDetail::refreshSections() {
    const tunnelkit::Tunnel* saved = context_.savedTunnel();
    if (config_) {
        const auto host = saved ? context_.app().configHosts().host(saved->host) : std::nullopt;
        showIf(*config_, detail::showsConfigSection(saved, host));
    }
    if (session_) {
        const auto connection = context_.connection();
        showIf(*session_, connection && detail::showsSessionSection(context_.state(), connection->session()));
    }
    if (sshCommand_) {
        showIf(*sshCommand_,
               detail::sshCommandText(context_.draft(), saved, context_.app().makeBuilder()).has_value());
    }
}

// The log card is made on the first connection and then kept; after that only its visibility
// follows the connection.
void TunnelDetail::showLogCard() {
    const auto connection = context_.connection();
    if (logCard_) {
        logCard_->setVisible(connection != nullptr);
        return;
    }
    if (!connection) {
        return;
    }
    // The model is made before the card, which is given a reference to it.
    logModel_ =
        std::make_unique<LogCardModel>(context_.app().engine(), connection, context_.app().settings());
    logCard_ = std::make_unique<LogCard>(*logModel_);
    // Below the sections, above the stretch that closes the column.
    columnLayout_.insertWidget(columnLayout_.count() - 1, logCard_.get());
}

TunnelDetails::TunnelDetails(DetailSections* sections) : sections_(sections ? *sections : standIns_) {}

// sections must not be null, since it is dereferenced here; the detail owns them from then on.
TunnelDetails::TunnelDetails(std::unique_ptr<DetailSections> sections)
    : ownSections_(std::move(sections)), sections_(*ownSections_) {}

std::unique_ptr<QWidget> TunnelDetails::makeEditor(MainWindowModel& window, const Uuid& id) {
    auto& app = window.app();
    auto draft = app.drafts().draft(id, app.controller().tunnel(id));
    if (!draft) {
        // With no draft for the id, a placeholder is shown in place of an editor.
        return placeholders_.makeEditor(window, id);
    }
    return std::make_unique<TunnelDetail>(window, std::move(draft), sections_);
}

std::unique_ptr<QWidget> TunnelDetails::makeTrashedPage(MainWindowModel& window, const Uuid& id) {
    const auto tunnel = window.app().controller().tunnel(id);
    if (!tunnel) {
        // An unknown tunnel gets a placeholder page as well.
        return placeholders_.makeTrashedPage(window, id);
    }
    return std::make_unique<TrashedTunnelPage>(window, *tunnel);
}

} // namespace burrowlight

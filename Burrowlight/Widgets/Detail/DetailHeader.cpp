/*
 * Builds the top of a tunnel's detail from a DetailContext: the name with its Connect button, a
 * user@server:port row, a host warning and a status row. Each field writes what is typed into the
 * context's draft. The context's draftChanged, connectionChanged and savedTunnelChanged signals
 * call back into the refresh methods, which read the draft and state back into the widgets.
 * refreshDraft ends in refreshConnection, which ends in refreshStatus, so one draft change updates
 * every row. The status text is redone by a single-shot timer, set for its next change only while
 * the header is visible.
 */
#include "Burrowlight/Widgets/Detail/DetailHeader.h"

#include "Burrowlight/Core/AppModel.h"
#include "Burrowlight/Core/ConfigHosts.h"
#include "Burrowlight/Models/DetailModel.h"
#include "Burrowlight/Widgets/Detail/DetailParts.h"
#include "Burrowlight/Widgets/Editor/FieldText.h"
#include "Burrowlight/Widgets/Style/EditorLook.h"
#include "Burrowlight/Widgets/Style/Look.h"
#include "Burrowlight/Widgets/Style/Sizes.h"
#include "Burrowlight/Widgets/Style/Theme.h"

#include <QEvent>
#include <QFocusEvent>
#include <pwd.h>
#include <unistd.h>

namespace burrowlight {

using tunnelkit::TunnelState;

namespace {

// The real user's account name from the password database, used in the user field's prompt.
QString loginName() {
    if (const passwd* entry = getpwuid(getuid())) {
        return QString::fromLocal8Bit(entry->pw_name);
    }
    // Reached when getpwuid finds no entry for the uid; the result is empty if USER is unset as
    // well.
    return qEnvironmentVariable("USER");
}

// Stacks a small, secondary caption above a field and returns the widget the layout is set on, so
// the caller adds the whole column to a row. The layout must already be set on a widget, because
// the result is that widget.
QWidget& captioned(QLabel& caption, const QString& text, QWidget& field, QVBoxLayout& layout) {
    layout.setContentsMargins(0, 0, 0, 0);
    layout.setSpacing(sizes::scaled(3));
    caption.setText(text);
    QFont small = caption.font();
    // A caption is 0.85 of the field's size: a 10 point font becomes 8.5 points.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    caption.setFont(small);
    makeSecondary(caption);
    layout.addWidget(&caption);
    layout.addWidget(&field);
    return *layout.parentWidget();
}

} // namespace

// Builds the rows from top to bottom, then the focus bindings, then the signal connections. It
// refreshes once at the end, because the signals only report later changes.
DetailHeader::DetailHeader(DetailContext& context, std::unique_ptr<QWidget> serverField, QWidget* parent)
    : QWidget(parent), context_(context), serverField_(std::move(serverField)) {
    layout_.setContentsMargins(0, 0, 0, 0);
    layout_.setSpacing(sizes::scaled(10));

    name_.setPlaceholderText(tr("Tunnel Name"));
    name_.setAccessibleName(tr("Name"));
    name_.setFrame(false);
    QFont title = name_.font();
    title.setPointSizeF(title.pointSizeF() * 1.55);
    title.setWeight(QFont::DemiBold);
    name_.setFont(title);
    // Without this, the line edit gets no HoverEnter or HoverLeave, and eventFilter could not
    // light it under the pointer.
    name_.setAttribute(Qt::WA_Hover);
    name_.installEventFilter(this);
    // Matches the unlit style set in eventFilter: the padding gives the background room, and the
    // equal negative margin keeps the text in line with the rows below.
    name_.setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; padding: 3px 6px; margin: 0 -6px; }"));
    // Each edit writes the name into the draft's tunnel in place, through editTunnel.
    fieldText::bind(name_, [this](const QString& text) {
        context_.draft().editTunnel([&](tunnelkit::Tunnel& tunnel) { tunnel.name = text.toStdString(); });
    });
    connect(&connect_, &QPushButton::clicked, this, [this] { context_.connectOrDisconnect(); });
    nameLayout_.setContentsMargins(0, 0, 0, 0);
    nameLayout_.setSpacing(sizes::scaled(16));
    nameLayout_.addWidget(&name_, 1);
    nameLayout_.addWidget(&connect_);
    layout_.addWidget(&nameRow_);

    const QFont mono = editorLook::monospaced(font());
    user_.setAccessibleName(tr("User"));
    user_.setFont(mono);
    user_.setMinimumWidth(sizes::scaled(80));
    user_.setMaximumWidth(sizes::scaled(150));
    fieldText::bind(user_, [this](const QString& text) {
        context_.draft().editTunnel([&](tunnelkit::Tunnel& tunnel) { tunnel.user = text.toStdString(); });
    });
    // A server field from the sections replaces the plain one, which is then hidden, never bound,
    // and never filled by refreshDraft. Only the plain field gets a host focus binding and Return
    // handling here.
    QWidget* server = serverField_.get();
    if (!server) {
        plainServer_.setAccessibleName(tr("Server"));
        fieldText::bind(plainServer_, [this](const QString& text) { context_.draft().setHost(text); });
        serverFocus_ = std::make_unique<FocusBinding>(plainServer_, context_.focus(), editorFocus::Host{});
        showProblemsOnReturn(plainServer_, context_);
        server = &plainServer_;
    } else {
        plainServer_.hide();
    }
    server->setFont(mono);
    server->setMinimumWidth(sizes::scaled(140));
    // The limit is on the column, so the caption and the field share it.
    serverColumn_.setMaximumWidth(sizes::scaled(340));
    port_.setAccessibleName(tr("Port"));
    port_.setFont(mono);
    // Sized to fit "65535", the largest port number.
    sizes::setNumberFieldWidth(port_, 56, QStringLiteral("65535"));
    port_.setAlignment(Qt::AlignRight);
    fieldText::bind(port_, [this](const QString& text) { context_.draft().setPort(text); });
    for (QLabel* separator : {&at_, &colon_}) {
        separator->setFont(mono);
        separator->setContentsMargins(sizes::scaled(QMargins(0, 0, 0, 4)));
        makeSecondary(*separator);
    }
    at_.setText(QStringLiteral("@"));
    colon_.setText(QStringLiteral(":"));
    serverLayout_.setContentsMargins(0, 0, 0, 0);
    serverLayout_.setSpacing(sizes::scaled(6));
    // Every column is aligned to the bottom, so the @ and : separators sit level with the fields
    // rather than the captions. Only the server column stretches. The trailing stretch keeps the
    // row to the left once that column reaches its 340 limit.
    serverLayout_.addWidget(&captioned(userCaption_, tr("User"), user_, userColumnLayout_), 0,
                            Qt::AlignBottom);
    serverLayout_.addWidget(&at_, 0, Qt::AlignBottom);
    serverLayout_.addWidget(&captioned(serverCaption_, tr("Server"), *server, serverColumnLayout_), 1,
                            Qt::AlignBottom);
    serverLayout_.addWidget(&colon_, 0, Qt::AlignBottom);
    serverLayout_.addWidget(&captioned(portCaption_, tr("Port"), port_, portColumnLayout_), 0,
                            Qt::AlignBottom);
    serverLayout_.addStretch();
    serverRow_.setToolTip(DetailModel::serverRowHelp());
    layout_.addWidget(&serverRow_);

    showSymbol(hostWarningIcon_, QStringLiteral("exclamationmark.triangle"),
               look::tint(StatusDotLook::Tint::red), 12);
    // The text never changes; refreshDraft sets only whether the warning shows.
    hostWarningText_.setText(DetailModel::hostWarning());
    QPalette red = hostWarningText_.palette();
    red.setColor(QPalette::WindowText, look::tint(StatusDotLook::Tint::red));
    hostWarningText_.setPalette(red);
    QFont caption = hostWarningText_.font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    hostWarningText_.setFont(caption);
    hostWarningLayout_.setContentsMargins(0, 0, 0, 0);
    hostWarningLayout_.setSpacing(sizes::scaled(4));
    hostWarningLayout_.addWidget(&hostWarningIcon_);
    hostWarningLayout_.addWidget(&hostWarningText_, 1);
    layout_.addWidget(&hostWarning_);

    // Plain text, so a status never gets read as rich text.
    status_.setTextFormat(Qt::PlainText);
    statusLayout_.setContentsMargins(0, 0, 0, 0);
    statusLayout_.setSpacing(sizes::scaled(6));
    statusLayout_.addWidget(&dot_);
    statusLayout_.addWidget(&status_, 1);
    layout_.addWidget(&statusRow_);
    // Single shot: refreshStatus starts it again with the wait until the next change, which need
    // not be the same each time.
    tick_.setSingleShot(true);
    connect(&tick_, &QTimer::timeout, this, &DetailHeader::refreshStatus);

    nameFocus_ = std::make_unique<FocusBinding>(name_, context_.focus(), editorFocus::Name{});
    userFocus_ = std::make_unique<FocusBinding>(user_, context_.focus(), editorFocus::User{});
    portFocus_ = std::make_unique<FocusBinding>(port_, context_.focus(), editorFocus::Port{});
    for (QLineEdit* field : {&name_, &user_, &port_}) {
        showProblemsOnReturn(*field, context_);
    }
    // A draft change redoes every field. A connection or saved-tunnel change only needs the button
    // and status. A change in the config hosts can change the user and port prompts.
    connect(&context_, &DetailContext::draftChanged, this, &DetailHeader::refreshDraft);
    connect(&context_, &DetailContext::connectionChanged, this, &DetailHeader::refreshConnection);
    connect(&context_, &DetailContext::savedTunnelChanged, this, &DetailHeader::refreshConnection);
    connect(&context_.app().configHosts(), &ConfigHosts::hostsChanged, this, &DetailHeader::refreshPrompts);
    refreshDraft();
    refreshConnection();
}

DetailHeader::~DetailHeader() {
    // The name's look follows its focus, which it loses as it goes.
    name_.removeEventFilter(this);
}

// click() emits clicked, so the key goes the same way as the mouse, through connectOrDisconnect. A
// hidden or disabled button ignores it.
void DetailHeader::pressConnect() {
    if (connect_.isVisible() && connect_.isEnabled()) {
        connect_.click();
    }
}

// Lights the name's background while it is hovered or focused. The event is always passed on,
// never consumed.
bool DetailHeader::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &name_) {
        const auto type = event->type();
        // Shown from its start while the user is elsewhere; asked to edit it, they continue it.
        if (type == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() == Qt::OtherFocusReason) {
            name_.end(false);
        }
        if (type == QEvent::HoverEnter || type == QEvent::HoverLeave || type == QEvent::FocusIn ||
            type == QEvent::FocusOut) {
            // HoverEnter sets the flag and HoverLeave clears it; focus events keep it as it was.
            hoversName_ = type == QEvent::HoverEnter || (type != QEvent::HoverLeave && hoversName_);
            // On FocusIn, the event itself counts as focus, so the field lights up without
            // depending on hasFocus already reporting it.
            const bool lit = hoversName_ || name_.hasFocus() || type == QEvent::FocusIn;
            name_.setStyleSheet(
                QStringLiteral(
                    "QLineEdit { background: %1; border-radius: 6px; padding: 3px 6px; margin: 0 -6px; }")
                    .arg(lit ? QStringLiteral("rgba(128,128,128,0.12)") : QStringLiteral("transparent")));
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Reads the whole draft into the fields, then updates the connection rows, since the button
// depends on the draft too.
void DetailHeader::refreshDraft() {
    const auto& draft = context_.draft();
    const auto& tunnel = draft.tunnel();
    fieldText::show(name_, nameText_(tunnel.name, &QString::fromStdString));
    fieldText::show(user_, userText_(tunnel.user, &QString::fromStdString));
    if (!serverField_) {
        fieldText::show(plainServer_, draft.hostText());
    }
    fieldText::show(port_, draft.port());
    hostWarning_.setVisible(DetailModel::showsHostWarning(draft));
    // The prompts are worked out again only when the host differs from the one they were made for.
    // Typing in the name, user or port does not redo them.
    if (promptedHost_ != tunnel.host) {
        refreshPrompts();
    }
    refreshConnection();
}

// Finds the config host matching the draft. The user and port prompts come from it, and the local
// login name is passed to the user prompt.
void DetailHeader::refreshPrompts() {
    promptedHost_ = context_.draft().tunnel().host;
    const auto host = DetailModel::draftConfigHost(context_.draft(), context_.app().configHosts());
    user_.setPlaceholderText(DetailModel::userPrompt(host, loginName()));
    port_.setPlaceholderText(DetailModel::portPrompt(host));
}

void DetailHeader::refreshConnection() {
    const auto state = context_.state();
    // Hidden, it still has a name for whoever reads the window's controls.
    const auto button =
        DetailModel::connectButton(state.value_or(TunnelState::disconnected()), context_.draft());
    // With no state, the button and status row are hidden, but the button's text and help are
    // still set from a disconnected state.
    connect_.setVisible(state.has_value());
    if (button) {
        connect_.setText(button->title);
        connect_.setEnabled(button->enabled);
        connect_.setToolTip(button->help);
        // A disconnect button gets the default palette back, which undoes the prominent look it
        // kept from an earlier connect state. If no button is given, the last text stays.
        if (button->disconnects) {
            connect_.setPalette(QPalette());
        } else {
            makeProminent(connect_);
        }
    }
    statusRow_.setVisible(state.has_value());
    refreshStatus();
}

void DetailHeader::refreshStatus() {
    // Stopping first leaves at most one tick waiting. With no state, the hidden row keeps its old
    // text.
    tick_.stop();
    const auto state = context_.state();
    if (!state) {
        return;
    }
    const auto now = context_.sources().now();
    dot_.setState(*state);
    status_.setText(DetailModel::statusText(*state, now));
    // The countdown moves only while someone can see it.
    if (const auto wait = DetailModel::nextStatusChange(*state, now); wait && isVisible()) {
        tick_.start(*wait);
    }
}

// Restarts the countdown stopped by hideEvent and catches up on any change while hidden.
void DetailHeader::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshStatus();
}

void DetailHeader::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    tick_.stop();
}

} // namespace burrowlight

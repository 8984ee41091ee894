/*
 * Holds one tunnel's edit as a State: the saved base, a working record, the typed port and tags,
 * and the forward rows. From it, the draft works out the record the edit makes and whether it can
 * be saved. Every mutation goes through apply, changePart, editTunnel or editNote. Each of these
 * stays silent when nothing differs; otherwise it clears derived_ and emits changed, and the made
 * record, problem, unsaved flag and command are rebuilt on the next query. save and rebase take a
 * stored record back in as the new base.
 */
#include "Burrowlight/Core/TunnelDraft.h"

#include "Burrowlight/Core/ConfigHosts.h"
#include "Burrowlight/Core/Texts/CommandErrorTexts.h"
#include "Burrowlight/Core/Texts/TunnelTexts.h"
#include "Burrowlight/Core/TunnelController.h"
#include "TunnelKit/Text.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace burrowlight {

using tunnelkit::Tunnel;

namespace {

std::string trimmed(const std::string& text) {
    return tunnelkit::text::trimBlanks(text);
}

QString trimmed(const QString& text) {
    return QString::fromStdString(trimmed(text.toStdString()));
}

// The port text, trimmed, when it is a signed decimal integer: an optional sign, then digits.
std::optional<std::string> integerText(const QString& text) {
    std::string digits = trimmed(text.toStdString());
    // The sign is read before it is erased, and "+" or "-" alone leaves nothing, which fails
    // below.
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '+' || negative)) {
        digits.erase(0, 1);
    }
    if (digits.empty() || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    // Leading zeros are dropped but one digit is kept, since npos is capped at size-1. "-007"
    // gives "7" and then "-7"; "-000" gives "0", and the next line drops the sign of zero.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    return negative && digits != "0" ? "-" + digits : digits;
}

// The port as the record holds it; a number beyond an int's range stands as the nearest int, which
// no port range admits either.
std::optional<int> signedInteger(const std::optional<std::string>& digits) {
    if (!digits) {
        return std::nullopt;
    }
    int value = 0;
    const char* end = digits->data() + digits->size();
    // Only a range error can arise here: integerText admits nothing but digits and has already
    // removed any plus sign, which from_chars would reject.
    if (std::from_chars(digits->data(), end, value).ec == std::errc::result_out_of_range) {
        return digits->front() == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    return value;
}

QString portText(const std::optional<int>& port) {
    return port ? QString::number(*port) : QString();
}

QString tagsText(const std::vector<std::string>& tags) {
    QStringList texts;
    for (const auto& tag : tags) {
        texts << QString::fromStdString(tag);
    }
    return texts.join(QStringLiteral(", "));
}

// A row is filled when any of these six texts is non-blank once trimmed; the kind alone does not
// count, so a freshly added row is not filled.
bool isFilled(const ForwardDraft& row) {
    return std::ranges::any_of(std::initializer_list<const QString*>{&row.listenPort, &row.listenPath,
                                                                     &row.address, &row.targetHost,
                                                                     &row.targetPort, &row.note},
                               [](const QString* text) { return !trimmed(*text).isEmpty(); });
}

std::vector<ForwardDraft> filled(const std::vector<ForwardDraft>& rows) {
    std::vector<ForwardDraft> result;
    for (const auto& row : rows) {
        auto normalized = row.normalized();
        if (isFilled(normalized)) {
            result.push_back(std::move(normalized));
        }
    }
    return result;
}

std::vector<ForwardDraft> rowsOf(const Tunnel& tunnel) {
    std::vector<ForwardDraft> rows;
    for (const auto& forward : tunnel.forwards) {
        rows.push_back(ForwardDraft::from(forward));
    }
    return rows;
}

// A row whose forward() is empty is dropped silently; hasUnsavedChanges compares counts to notice
// it.
std::vector<tunnelkit::Forward> convertedForwards(const std::vector<ForwardDraft>& rows) {
    std::vector<tunnelkit::Forward> forwards;
    for (const auto& row : rows) {
        if (auto forward = row.forward()) {
            forwards.push_back(std::move(*forward));
        }
    }
    return forwards;
}

std::vector<std::string> tagTexts(const QString& tags) {
    std::vector<std::string> texts;
    // Empty pieces are skipped, but the others are not trimmed here: "a,,b" gives two tags, and
    // "a, b" gives "a" and " b".
    for (const auto& piece : tags.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        texts.push_back(piece.toStdString());
    }
    return texts;
}

bool sameRun(const tunnelkit::Result<tunnelkit::SSHInvocation, tunnelkit::SSHCommandError>& first,
             const tunnelkit::Result<tunnelkit::SSHInvocation, tunnelkit::SSHCommandError>& second) {
    // Two failures count as the same run whatever their errors; a success matches only an equal
    // success.
    return first.has_value() == second.has_value() && (!first || *first == *second);
}

} // namespace

TunnelDraft::TunnelDraft(const Tunnel& tunnel, bool isNew, QObject* parent)
    : QObject(parent), id_(tunnel.id) {
    // isNew is set first, because loaded keeps every State field it does not reload.
    state_.isNew = isNew;
    state_ = loaded(state_, tunnel);
    // A new tunnel with no forwards starts with one blank local row, which is not filled and so is
    // no unsaved change.
    if (isNew && state_.forwards.empty()) {
        state_.forwards.push_back(ForwardDraft::blank(tunnelkit::Forward::Kind::local));
    }
}

TunnelDraft::State TunnelDraft::loaded(State state, const Tunnel& record) {
    state.base = record;
    state.tunnel = record;
    state.port = portText(record.port);
    state.tags = tagsText(record.tags);
    state.forwards = rowsOf(record);
    return state;
}

void TunnelDraft::apply(State state) {
    if (state == state_) {
        return;
    }
    // This must run before state_ is replaced, because it compares the new note with the current
    // one.
    followNote(state.tunnel);
    state_ = std::move(state);
    // The base may have changed, so its normalized form is worked out again when it is next asked
    // for.
    savedNormalized_.reset();
    announce();
}

void TunnelDraft::change(const std::function<void(State&)>& edit) {
    State state = state_;
    edit(state);
    apply(std::move(state));
}

template <class Part>
void TunnelDraft::changePart(Part State::*part, const std::function<void(Part&)>& edit) {
    // Only this one member is copied and compared. Unlike apply, it neither moves the note
    // revision nor drops savedNormalized_.
    Part edited = state_.*part;
    edit(edited);
    if (edited == state_.*part) {
        return;
    }
    state_.*part = std::move(edited);
    announce();
}

void TunnelDraft::announce() {
    // Cleared before the signal, so that slots reading made(), problem() or commandLine() see the
    // new state.
    derived_ = {};
    emit changed();
}

void TunnelDraft::setShowsProblems(bool shows) {
    changePart<bool>(&State::showsProblems, [&](bool& value) { value = shows; });
}

void TunnelDraft::followNote(const Tunnel& edited) {
    if (edited.note != state_.tunnel.note) {
        ++noteRevision_;
    }
}

void TunnelDraft::editTunnel(const std::function<void(Tunnel&)>& edit) {
    Tunnel edited = state_.tunnel;
    edit(edited);
    if (edited == state_.tunnel) {
        return;
    }
    // This must come before the replacement, since it compares against the old note; a moved
    // revision tells the fields model that the note is no longer what it wrote.
    followNote(edited);
    state_.tunnel = std::move(edited);
    announce();
}

void TunnelDraft::editNote(size_t from, size_t removed, std::string_view inserted) {
    std::string& note = state_.tunnel.note;
    // `from` must not exceed the note's size, or std::string::compare throws std::out_of_range.
    // Identical bytes change nothing.
    if (note.compare(from, removed, inserted) == 0) {
        return;
    }
    note.replace(from, removed, inserted);
    ++noteRevision_;
    // The made record takes the note as it is: the same change keeps it from copying the note.
    std::optional<Tunnel> made = std::move(derived_.made);
    // An already-built made record gets the same splice: note "abc" with (1, 1, "x") gives "axc"
    // in both, so made() need not rebuild it.
    if (made) {
        made->note.replace(from, removed, inserted);
    }
    derived_ = {};
    derived_.made = std::move(made);
    emit changed();
}

void TunnelDraft::setPort(const QString& port) {
    changePart<QString>(&State::port, [&](QString& value) { value = port; });
}

void TunnelDraft::setTags(const QString& tags) {
    changePart<QString>(&State::tags, [&](QString& value) { value = tags; });
}

void TunnelDraft::editForward(const tunnelkit::Uuid& id, const std::function<void(ForwardDraft&)>& edit) {
    changePart<std::vector<ForwardDraft>>(&State::forwards, [&](std::vector<ForwardDraft>& rows) {
        const auto row = std::ranges::find(rows, id, &ForwardDraft::id);
        if (row != rows.end()) {
            edit(*row);
        }
    });
}

void TunnelDraft::load(const Tunnel& tunnel) {
    apply(loaded(state_, tunnel));
}

void TunnelDraft::setHost(const QString& text) {
    std::string host = text.toStdString();
    // Read back from UTF-8, the text would lose a lone surrogate, and a byte order mark at its start.
    if (text.isValidUtf16() && !text.startsWith(QChar::ByteOrderMark)) {
        // This seeds the memo with the field's own QString for this host, which hostText() then
        // returns instead of rebuilding it from UTF-8.
        hostText_.remember(host, text);
    }
    editTunnel([&host](Tunnel& tunnel) { tunnel.host = std::move(host); });
}

const QString& TunnelDraft::hostText() const {
    return hostText_(state_.tunnel.host, &QString::fromStdString);
}

QString TunnelDraft::title() const {
    const Tunnel& record = made();
    if (record.name.empty() && record.host.empty()) {
        return tr("New Tunnel");
    }
    return texts::shownName(record);
}

QString TunnelDraft::summary() const {
    const Tunnel& record = state_.tunnel;
    QStringList parts;
    // Each part comes from a Memo given only its own field, so a keystroke in the tags does not
    // trim the key path again.
    const auto& key = summaryKey_(record.identityFile, [](const std::optional<std::string>& path) {
        return trimmed(path.value_or(""));
    });
    if (!key.empty()) {
        parts << tr("key %1").arg(QString::fromStdString(key));
    }
    if (const auto& jumps =
            summaryJumps_(record.jumpHosts, [](const std::string& text) { return trimmed(text); });
        !jumps.empty()) {
        parts << tr("via %1").arg(QString::fromStdString(jumps));
    }
    const auto& tags = summaryTags_(state_.tags, [](const QString& text) {
        QStringList pieces;
        for (const auto& piece : text.split(QLatin1Char(','))) {
            if (const auto tag = trimmed(piece); !tag.isEmpty()) {
                pieces << tag;
            }
        }
        return pieces;
    });
    if (!tags.isEmpty()) {
        parts << tr("tags %1").arg(tags.join(QStringLiteral(", ")));
    }
    if (record.isPinned) {
        parts << tr("pinned");
    }
    if (record.connectsAtLaunch) {
        parts << tr("connects at launch");
    }
    if (record.retryLimit == 0) {
        parts << tr("doesn't retry");
    }
    if (!record.options.empty()) {
        parts << tr("SSH options: %n", nullptr, static_cast<int>(record.options.size()));
    }
    // Whether anything is left once trimmed, found without trimming a note of megabytes.
    if (noteGiven_(noteRevision_, [&record](quint64) {
            return tunnelkit::text::containsAny(
                record.note, [](char32_t c) { return !tunnelkit::text::isBlankOrLineBreak(c); });
        })) {
        parts << tr("note");
    }
    if (parts.isEmpty()) {
        return tr("key from the SSH agent or config, no jump hosts");
    }
    return parts.join(QStringLiteral(" · "));
}

const TunnelDraft::TypedPort& TunnelDraft::typedPort() const {
    return typedPort_(state_.port, [](const QString& port) {
        // A port of only blanks is blank and means no port. "22" gives the digits "22", and "ssh"
        // gives none, which isNotANumber refuses.
        return TypedPort{trimmed(port).isEmpty(), integerText(port)};
    });
}

bool TunnelDraft::isNotANumber() const {
    const auto& port = typedPort();
    return !port.isBlank && !port.digits;
}

const std::vector<ForwardDraft>& TunnelDraft::filledRows() const {
    return filledRows_(state_.forwards, filled);
}

std::vector<ForwardDraft> TunnelDraft::filledForwards() const {
    return filledRows();
}

const std::vector<tunnelkit::Forward>& TunnelDraft::madeForwards() const {
    return madeForwards_(filledRows(), convertedForwards);
}

const Tunnel& TunnelDraft::made() const {
    if (!derived_.made) {
        Tunnel record = state_.tunnel;
        // A port beyond int's range arrives clamped: "99999999999" becomes INT_MAX.
        record.port = signedInteger(typedPort().digits);
        record.tags = tagTexts_(state_.tags, tagTexts);
        record.forwards = madeForwards();
        derived_.made = normalizer_.normalized(std::move(record));
    }
    return *derived_.made;
}

const Tunnel& TunnelDraft::savedNormalized() const {
    if (!savedNormalized_) {
        savedNormalized_ = state_.base.normalized();
    }
    return *savedNormalized_;
}

Tunnel TunnelDraft::makeTunnel() const {
    return made();
}

std::optional<QString> TunnelDraft::problem() const {
    // The outer optional records that the check ran; the inner one records whether it found a
    // problem.
    if (!derived_.problem) {
        derived_.problem = firstProblem();
    }
    return *derived_.problem;
}

std::optional<QString> TunnelDraft::firstProblem() const {
    // The checks run in order: the typed port, then the filled rows, then the made record's
    // command. The first failure wins.
    if (isNotANumber()) {
        return tr("The port must be a number.");
    }
    if (const auto& blocker = saveBlocker_(filledRows(), saveBlocker)) {
        return blocker;
    }
    if (const auto valid = madeCommand_.validate(made()); !valid) {
        // In the user's digits: the record can't hold a number beyond an int.
        if (valid.error().as<tunnelkit::SSHCommandError::InvalidPort>()) {
            // This shows the typed digits, because the record holds "99999999999" as INT_MAX.
            return texts::invalidPortMessage(QString::fromStdString(*typedPort().digits));
        }
        return texts::message(valid.error(), texts::Quoting::isolated);
    }
    return std::nullopt;
}

bool TunnelDraft::changesConnection(const tunnelkit::SSHCommandBuilder& builder) const {
    if (problem()) {
        return false;
    }
    const Tunnel& saved = savedNormalized();
    if (!sameRun(*madeInvocation(builder).invocation, savedCommand_.invocation(builder, saved))) {
        return true;
    }
    return made().logFile != saved.logFile;
}

bool TunnelDraft::hasUnsavedChanges() const {
    if (!derived_.unsaved) {
        // A port that is not a number makes no port, yet it is no saved port either; a row that does
        // not convert is left out of the made record.
        derived_.unsaved =
            isNotANumber() || made() != savedNormalized() || madeForwards().size() != filledRows().size();
    }
    return *derived_.unsaved;
}

std::optional<QString> TunnelDraft::commandLine(const tunnelkit::SSHCommandBuilder& builder) const {
    if (problem()) {
        return std::nullopt;
    }
    auto& command = madeInvocation(builder);
    if (!command.shown) {
        command.shown = shownCommand(*command.invocation);
    }
    return *command.shown;
}

// The views ask for the command several times for each change of the draft.
TunnelDraft::MadeCommand& TunnelDraft::madeInvocation(const tunnelkit::SSHCommandBuilder& builder) const {
    // Rebuilt after each announce, or when asked under a different builder; it points at the
    // result madeCommand_ holds.
    if (!derived_.command || derived_.command->builder != builder) {
        derived_.command = MadeCommand{builder, &madeCommand_.invocation(builder, made()), std::nullopt};
    }
    return *derived_.command;
}

std::optional<QString> TunnelDraft::savedCommandLine(const Tunnel& saved,
                                                     const tunnelkit::SSHCommandBuilder& builder) const {
    return shownCommand(savedCommand_.invocation(builder, saved));
}

std::optional<QString> TunnelDraft::shownCommand(
    const tunnelkit::Result<tunnelkit::SSHInvocation, tunnelkit::SSHCommandError>& invocation) const {
    // A failed invocation shows no command. A successful one's text comes from a Memo on its
    // display command.
    if (!invocation) {
        return std::nullopt;
    }
    return commandLine_(invocation->displayCommand, &QString::fromStdString);
}

std::optional<Tunnel> TunnelDraft::save(TunnelController& controller, ConfigHosts& hosts, bool reconnect) {
    if (problem()) {
        return std::nullopt;
    }
    // The made record is copied once, so the controller, the host lookup and the reload all see
    // the same record.
    const Tunnel made = makeTunnel();
    controller.save(made);
    hosts.resolve(made.host);
    if (reconnect) {
        controller.connection(made.id)->restart();
    }
    // Reloading from what was saved makes it the new base; the draft stops being new and hides its
    // problems.
    change([&](State& state) {
        state = loaded(state, made);
        state.isNew = false;
        state.showsProblems = false;
    });
    return made;
}

void TunnelDraft::discardChanges() {
    change([&](State& state) {
        state = loaded(state, state.base);
        state.showsProblems = false;
    });
}

bool TunnelDraft::portTextChanged() const {
    // This compares text, not numbers: "022" against a saved 22 counts as changed, though the made
    // port is the same.
    return state_.port != portText(state_.base.port);
}

bool TunnelDraft::rowsChanged() const {
    // Both sides are normalized and stripped of blank rows, so adding an empty row is no change.
    return filledForwards() != filled(rowsOf(state_.base));
}

void TunnelDraft::rebase(const Tunnel& saved) {
    // A new draft has no saved record to follow, and an unchanged base needs no merge.
    if (state_.isNew || state_.base == saved) {
        return;
    }
    // When nothing was touched and no problems are shown, the saved record simply replaces the
    // draft.
    if (!state_.showsProblems && !hasUnsavedChanges() && !portTextChanged() && !rowsChanged()) {
        load(saved);
        return;
    }
    const Tunnel made = makeTunnel();
    const Tunnel old = state_.base.normalized();
    // A field belongs to the user when its made value differs from the old normalized base; the
    // port and rows also count when their typed text differs.
    const bool keepsPort = made.port != old.port || portTextChanged();
    const bool keepsTags = made.tags != old.tags;
    const bool keepsForwards = made.forwards != old.forwards || rowsChanged();
    change([&](State& state) {
        Tunnel& working = state.tunnel;
        // Suppose the user changed the host while the name was changed elsewhere. made.name equals
        // old.name, so the name takes the saved value; made.host differs, so the host stays.
        auto follow = [&](auto member) {
            if (made.*member == old.*member) {
                working.*member = saved.*member;
            }
        };
        follow(&Tunnel::name);
        follow(&Tunnel::host);
        follow(&Tunnel::user);
        follow(&Tunnel::identityFile);
        follow(&Tunnel::certificateFile);
        follow(&Tunnel::jumpHosts);
        follow(&Tunnel::options);
        follow(&Tunnel::note);
        follow(&Tunnel::connectsAtLaunch);
        follow(&Tunnel::retryLimit);
        follow(&Tunnel::isPinned);
        follow(&Tunnel::logFile);
        follow(&Tunnel::createdAt);
        follow(&Tunnel::deletedAt);
        if (!keepsPort) {
            state.port = portText(saved.port);
        }
        if (!keepsTags) {
            state.tags = tagsText(saved.tags);
        }
        if (!keepsForwards) {
            state.forwards = rowsOf(saved);
        }
        state.base = saved;
    });
}

tunnelkit::Uuid TunnelDraft::addForward(tunnelkit::Forward::Kind kind) {
    const auto row = ForwardDraft::blank(kind);
    changePart<std::vector<ForwardDraft>>(&State::forwards,
                                          [&](std::vector<ForwardDraft>& rows) { rows.push_back(row); });
    // Returns the new row's id; since the new row is blank, it alone makes no unsaved change.
    return row.id;
}

void TunnelDraft::removeForward(const tunnelkit::Uuid& id) {
    changePart<std::vector<ForwardDraft>>(&State::forwards, [&](std::vector<ForwardDraft>& rows) {
        std::erase_if(rows, [&](const auto& row) { return row.id == id; });
    });
}

std::optional<QString> TunnelDraft::clash(const tunnelkit::Uuid& id) const {
    const auto& rows = normalizedRows_(state_.forwards, [](const std::vector<ForwardDraft>& forwards) {
        std::vector<ForwardDraft> rows;
        for (const auto& row : forwards) {
            rows.push_back(row.normalized());
        }
        return rows;
    });
    return clashingForward(id, rows);
}

} // namespace burrowlight

/*
 * Passes edits of a tunnel's advanced fields on to a TunnelDraft and re-emits its changed signal;
 * without a draft, setters do nothing. The note is sent as only the span that differs from the
 * text last written, in UTF-8 bytes, while the note revision shows no other change; otherwise the
 * whole note is replaced.
 */
#include "Burrowlight/Models/AdvancedFieldsModel.h"

#include "Burrowlight/Core/SharedText.h"

#include <algorithm>
#include <limits>

namespace burrowlight {

using tunnelkit::Tunnel;

namespace {

std::optional<std::string> Tunnel::*member(AdvancedFieldsModel::File which) {
    switch (which) {
    case AdvancedFieldsModel::File::identity:
        return &Tunnel::identityFile;
    case AdvancedFieldsModel::File::certificate:
        return &Tunnel::certificateFile;
    case AdvancedFieldsModel::File::log:
        break;
    }
    return &Tunnel::logFile;
}

// The bytes of `text` in UTF-8; none where a surrogate stands alone, which Qt writes in ways of its
// own.
std::optional<size_t> utf8Size(QStringView text) {
    // Counts bytes one UTF-16 unit at a time: "é" adds 2 and a valid surrogate pair adds 4. A lone
    // surrogate gives no count at all.
    size_t bytes = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t unit = text[at].unicode();
        if (unit < 0x80) {
            bytes += 1;
        } else if (unit < 0x800) {
            bytes += 2;
        } else if (!QChar::isSurrogate(unit)) {
            bytes += 3;
        } else if (QChar::isHighSurrogate(unit) && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
            bytes += 4;
            ++at;
        } else {
            return std::nullopt;
        }
    }
    return bytes;
}

} // namespace

AdvancedFieldsModel::AdvancedFieldsModel(TunnelDraft& draft, QObject* parent)
    : QObject(parent), draft_(&draft) {
    connect(&draft, &TunnelDraft::changed, this, &AdvancedFieldsModel::changed);
}

void AdvancedFieldsModel::edit(const std::function<void(Tunnel&)>& change) {
    if (draft_) {
        draft_->editTunnel(change);
    }
}

void AdvancedFieldsModel::setJumpHosts(const QString& text) {
    edit([&](Tunnel& tunnel) { tunnel.jumpHosts = text.toStdString(); });
}

std::optional<std::string> AdvancedFieldsModel::file(File which) const {
    return draft_ ? draft_->tunnel().*member(which) : std::nullopt;
}

void AdvancedFieldsModel::setFile(File which, const std::optional<std::string>& path) {
    edit([&](Tunnel& tunnel) { tunnel.*member(which) = path; });
}

void AdvancedFieldsModel::setTags(const QString& text) {
    if (draft_) {
        draft_->setTags(text);
    }
}

void AdvancedFieldsModel::setPinned(bool pinned) {
    edit([&](Tunnel& tunnel) { tunnel.isPinned = pinned; });
}

void AdvancedFieldsModel::setConnectsAtLaunch(bool connects) {
    edit([&](Tunnel& tunnel) { tunnel.connectsAtLaunch = connects; });
}

void AdvancedFieldsModel::setNote(const QString& text) {
    if (!draft_) {
        return;
    }
    // A moved revision means the note changed outside this model, so writtenNote_ no longer
    // mirrors it and the whole text is written.
    if (writtenRevision_ != draft_->noteRevision() || !writeChangeOfNote(text)) {
        writtenNote_ = QString(text.constData(), text.size());
        draft_->editNote(0, draft_->tunnel().note.size(), text.toStdString());
    }
    // Taken after the edit, so the next call matches it.
    writtenRevision_ = draft_->noteRevision();
}

bool AdvancedFieldsModel::writeChangeOfNote(const QString& text) {
    // The change, never splitting a surrogate pair.
    qsizetype start = sharedStart(writtenNote_, text);
    // A shared prefix that ends just after a high surrogate would split the pair, so the change
    // starts one unit earlier.
    if (start > 0 && text[start - 1].isHighSurrogate()) {
        --start;
    }
    qsizetype sameAtEnd = sharedEnd(writtenNote_, text, start);
    // The suffix begins at text[size - sameAtEnd]; a low surrogate there belongs to the change.
    if (sameAtEnd > 0 && text[text.size() - sameAtEnd].isLowSurrogate()) {
        --sameAtEnd;
    }
    const qsizetype removed = writtenNote_.size() - start - sameAtEnd;
    const QStringView inserted = QStringView(text).sliced(start, text.size() - start - sameAtEnd);
    // The byte where the change starts, counted from the nearer end of the note.
    const QStringView written(writtenNote_);
    // Counting from the nearer end scans at most half the note. For "hello" to "help!", start is
    // 3, the suffix is 0, "lo" is removed and "p!" inserted. Since 3 > 2, from = 5 -
    // utf8Size("lo") = 3.
    const bool fromStart = start <= written.size() / 2;
    const auto counted = utf8Size(fromStart ? written.first(start) : written.sliced(start));
    const auto removedBytes = utf8Size(written.sliced(start, removed));
    // A lone surrogate leaves the bytes uncounted; returning false leaves writtenNote_ as it was,
    // and setNote writes the whole note.
    if (!counted || !removedBytes || !utf8Size(inserted)) {
        return false;
    }
    const size_t from = fromStart ? *counted : draft_->tunnel().note.size() - *counted;
    writtenNote_.replace(start, removed, inserted.data(), inserted.size());
    draft_->editNote(from, *removedBytes, inserted.toString().toStdString());
    return true;
}

bool AdvancedFieldsModel::reconnects() const {
    return draft_ && draft_->tunnel().retryLimit > 0;
}

void AdvancedFieldsModel::setReconnects(bool reconnects) {
    // Only turning it on writes the default: a count the switch already shows as on stays.
    if (reconnects == this->reconnects()) {
        return;
    }
    edit([&](Tunnel& tunnel) { tunnel.retryLimit = reconnects ? Tunnel::defaultRetryLimit : 0; });
}

QString AdvancedFieldsModel::attemptsText(const QLocale& locale) const {
    return draft_ ? locale.toString(draft_->tunnel().retryLimit) : QString();
}

bool AdvancedFieldsModel::setAttempts(const QString& text, const QLocale& locale) {
    bool isNumber = false;
    // Text that is not a number, or that is above INT_MAX, is refused with false and leaves the
    // draft untouched.
    const qlonglong typed = locale.toLongLong(text.trimmed(), &isNumber);
    if (!isNumber || typed > std::numeric_limits<int>::max()) {
        return false;
    }
    // Negative values are clamped: "-3" stores 0, which reconnects() then reads as off.
    const int attempts = static_cast<int>(std::max<qlonglong>(typed, 0));
    edit([&](Tunnel& tunnel) { tunnel.retryLimit = attempts; });
    return true;
}

} // namespace burrowlight

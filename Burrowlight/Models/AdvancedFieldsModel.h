#pragma once

#include "Burrowlight/Core/TunnelDraft.h"

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <string>

namespace burrowlight {

// The less common settings of a tunnel draft as the Advanced fields edit them: each control writes
// straight into the draft. Reconnecting is no flag of its own but a retry limit above 0.
class AdvancedFieldsModel : public QObject {
    Q_OBJECT

  public:
    enum class File { identity, certificate, log };

    explicit AdvancedFieldsModel(TunnelDraft& draft, QObject* parent = nullptr);

    TunnelDraft* draft() const { return draft_; }

    void setJumpHosts(const QString& text);
    std::optional<std::string> file(File which) const;
    void setFile(File which, const std::optional<std::string>& path);
    void setTags(const QString& text);
    void setPinned(bool pinned);
    void setConnectsAtLaunch(bool connects);
    // Only what changed since the last note written is converted and written.
    void setNote(const QString& text);

    bool reconnects() const;
    // On asks for the default number of attempts again, whatever was typed before; off for none.
    void setReconnects(bool reconnects);
    // The attempts in the locale's digits.
    QString attemptsText(const QLocale& locale = QLocale()) const;
    // A whole number in the locale's format: a negative one counts as none; text that is no number,
    // or one too large to keep, is refused and changes nothing. Whether it was taken.
    bool setAttempts(const QString& text, const QLocale& locale = QLocale());

  signals:
    void changed();

  private:
    void edit(const std::function<void(tunnelkit::Tunnel&)>& change);
    // Writes only what changed since the note last written; false, having written nothing, where
    // that can't be told in UTF-8 alone.
    bool writeChangeOfNote(const QString& text);

    QPointer<TunnelDraft> draft_;
    // The note last written, a copy of its own (the field's text changes in place), while the
    // draft's note is still what it was made of.
    QString writtenNote_;
    std::optional<quint64> writtenRevision_;
};

} // namespace burrowlight

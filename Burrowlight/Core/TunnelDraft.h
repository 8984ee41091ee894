#pragma once

#include "Burrowlight/Core/ForwardDraft.h"
#include "TunnelKit/Memo.h"
#include "TunnelKit/SSHCommandBuilder.h"
#include "TunnelKit/Tunnel.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace burrowlight {

class ConfigHosts;
class TunnelController;

// The editable copy of one tunnel while the user edits it: the saved record it started from, a
// working record, the port and tags as typed and the forwards as rows. It says whether the edit can
// be saved and why not, whether saving changes the ssh connection, whether anything is unsaved, and
// takes over changes made to the saved tunnel elsewhere without losing what the user typed.
// Every setter announces `changed` only when the value differs. What it works out of a field is kept
// while the field stays the same, so that a keystroke costs what the edit costs: the other fields
// are not checked, trimmed or quoted again.
class TunnelDraft : public QObject {
    Q_OBJECT

  public:
    TunnelDraft(const tunnelkit::Tunnel& tunnel, bool isNew, QObject* parent = nullptr);

    const tunnelkit::Uuid& id() const { return id_; }
    bool isNew() const { return state_.isNew; }
    bool showsProblems() const { return state_.showsProblems; }
    void setShowsProblems(bool shows);
    const tunnelkit::Tunnel& base() const { return state_.base; }
    // The editor binds its fields here, except the port, the tags and the forwards.
    const tunnelkit::Tunnel& tunnel() const { return state_.tunnel; }
    void editTunnel(const std::function<void(tunnelkit::Tunnel&)>& change);
    // Replaces `removed` bytes of the note from byte `from` with `inserted`: a key in a note of
    // megabytes costs what it changes.
    void editNote(size_t from, size_t removed, std::string_view inserted);
    // Changes whenever the note does, however it changes: what was made of the note stays while it
    // does not, without comparing megabytes.
    quint64 noteRevision() const { return noteRevision_; }
    const QString& port() const { return state_.port; }
    void setPort(const QString& port);
    // Comma-separated.
    const QString& tags() const { return state_.tags; }
    void setTags(const QString& tags);
    const std::vector<ForwardDraft>& forwards() const { return state_.forwards; }
    // Nothing for an id no row has.
    void editForward(const tunnelkit::Uuid& id, const std::function<void(ForwardDraft&)>& change);

    void load(const tunnelkit::Tunnel& tunnel);

    // The host as a field holds it; the views take it back as given.
    void setHost(const QString& text);
    // The host as the views take it.
    const QString& hostText() const;

    // "New Tunnel" while neither name nor host is given.
    QString title() const;
    QString summary() const;
    // The rows normalized, those left blank dropped.
    std::vector<ForwardDraft> filledForwards() const;
    // The record the edit stands for, normalized; rows that don't convert are left out.
    tunnelkit::Tunnel makeTunnel() const;
    // The first reason that blocks saving.
    std::optional<QString> problem() const;
    // Whether saving would change the ssh command or the log file, under this builder.
    bool changesConnection(const tunnelkit::SSHCommandBuilder& builder) const;
    bool hasUnsavedChanges() const;
    // The command line of the made record under this builder; none while a problem blocks saving.
    std::optional<QString> commandLine(const tunnelkit::SSHCommandBuilder& builder) const;
    // The command line of the saved tunnel `saved`, as the controller holds it; none when it can't
    // be made.
    std::optional<QString> savedCommandLine(const tunnelkit::Tunnel& saved,
                                            const tunnelkit::SSHCommandBuilder& builder) const;

    // Saves through the controller, resolves the host again in the background and, when asked,
    // restarts the tunnel's connection. None, with nothing changed, while a problem blocks saving.
    std::optional<tunnelkit::Tunnel> save(TunnelController& controller, ConfigHosts& hosts, bool reconnect);
    void discardChanges();
    // Takes over a change of the saved tunnel made elsewhere: fields the user did not touch follow
    // it, the user's edits stay.
    void rebase(const tunnelkit::Tunnel& saved);

    tunnelkit::Uuid addForward(tunnelkit::Forward::Kind kind);
    void removeForward(const tunnelkit::Uuid& id);
    // The name of an earlier row listening on the same port.
    std::optional<QString> clash(const tunnelkit::Uuid& id) const;

  signals:
    void changed();

  private:
    struct State {
        bool isNew = false;
        bool showsProblems = false;
        tunnelkit::Tunnel base;
        tunnelkit::Tunnel tunnel;
        QString port;
        QString tags;
        std::vector<ForwardDraft> forwards;
        bool operator==(const State&) const = default;
    };

    // The made record's invocation, as `madeCommand_` holds it, under the builder it was made with.
    struct MadeCommand {
        tunnelkit::SSHCommandBuilder builder;
        const tunnelkit::Result<tunnelkit::SSHInvocation, tunnelkit::SSHCommandError>* invocation;
        std::optional<std::optional<QString>> shown;
    };

    // What one state of the draft comes to, worked out when first asked.
    struct Derived {
        std::optional<tunnelkit::Tunnel> made;
        std::optional<std::optional<QString>> problem;
        std::optional<bool> unsaved;
        std::optional<MadeCommand> command;
    };

    // The port as typed: blank, or the signed decimal integer it spells, trimmed.
    struct TypedPort {
        bool isBlank = true;
        std::optional<std::string> digits;
    };

    static State loaded(State state, const tunnelkit::Tunnel& record);
    void apply(State state);
    void change(const std::function<void(State&)>& edit);
    // Edits one part of the state; the others are neither copied nor compared.
    template <class Part> void changePart(Part State::*part, const std::function<void(Part&)>& edit);
    void announce();
    // The note's revision moves on when `edited` changes the note.
    void followNote(const tunnelkit::Tunnel& edited);
    // What the user typed differs from the saved record's own text, even where the made record
    // does not show it: a port that is not a number, a row that does not convert.
    bool portTextChanged() const;
    bool rowsChanged() const;

    const TypedPort& typedPort() const;
    bool isNotANumber() const;
    const std::vector<ForwardDraft>& filledRows() const;
    const std::vector<tunnelkit::Forward>& madeForwards() const;
    const tunnelkit::Tunnel& made() const;
    const tunnelkit::Tunnel& savedNormalized() const;
    std::optional<QString> firstProblem() const;
    MadeCommand& madeInvocation(const tunnelkit::SSHCommandBuilder& builder) const;
    std::optional<QString> shownCommand(
        const tunnelkit::Result<tunnelkit::SSHInvocation, tunnelkit::SSHCommandError>& invocation) const;

    tunnelkit::Uuid id_;
    State state_;
    quint64 noteRevision_ = 0;

    mutable Derived derived_;
    mutable std::optional<tunnelkit::Tunnel> savedNormalized_;
    mutable tunnelkit::TunnelNormalizer normalizer_;
    mutable tunnelkit::SSHInvocationCache madeCommand_;
    mutable tunnelkit::SSHInvocationCache savedCommand_;
    mutable tunnelkit::Memo<QString, TypedPort> typedPort_;
    mutable tunnelkit::Memo<QString, std::vector<std::string>> tagTexts_;
    mutable tunnelkit::Memo<std::vector<ForwardDraft>, std::vector<ForwardDraft>> filledRows_;
    mutable tunnelkit::Memo<std::vector<ForwardDraft>, std::vector<ForwardDraft>> normalizedRows_;
    mutable tunnelkit::Memo<std::vector<ForwardDraft>, std::vector<tunnelkit::Forward>> madeForwards_;
    mutable tunnelkit::Memo<std::vector<ForwardDraft>, std::optional<QString>> saveBlocker_;
    mutable tunnelkit::Memo<std::string, QString> hostText_;
    mutable tunnelkit::Memo<std::string, QString> commandLine_;
    mutable tunnelkit::Memo<std::optional<std::string>, std::string> summaryKey_;
    mutable tunnelkit::Memo<std::string, std::string> summaryJumps_;
    mutable tunnelkit::Memo<QString, QStringList> summaryTags_;
    mutable tunnelkit::Memo<quint64, bool> noteGiven_;
};

} // namespace burrowlight

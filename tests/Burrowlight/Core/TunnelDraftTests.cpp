/*
 * Tests TunnelDraft, the editable copy of a tunnel built from a record plus a flag that marks it
 * new. Each slot edits a draft through setPort, setHost, setTags, editTunnel or editForward. It
 * then checks what the draft derives: problem, title, summary, hostText, commandLine,
 * hasUnsavedChanges and changesConnection. The rebase slots hand the draft a record changed
 * elsewhere. They check that fields the user touched stay, the rest follow the new base, and the
 * changed signal fires once per real change.
 */
#include "Burrowlight/Core/Texts/CommandErrorTexts.h"
#include "Burrowlight/Core/TunnelDraft.h"

#include <QSignalSpy>
#include <QTest>

using namespace burrowlight;
using tunnelkit::Endpoint;
using tunnelkit::Forward;
using tunnelkit::Tunnel;

namespace {

// A normalized tunnel with a name, a host, port 2222 and one enabled local forward from 8080 to
// 5432. A draft made from it starts with no problem and nothing unsaved, as firstProblemWins
// checks first.
Tunnel savedTunnel() {
    Tunnel tunnel = Tunnel::created();
    tunnel.name = "db";
    tunnel.host = "db.example.com";
    tunnel.port = 2222;
    tunnel.forwards = {Forward::make(tunnelkit::Uuid::random(), Forward::Kind::local, true,
                                     Endpoint::tcp("localhost", 8080), Endpoint::tcp("localhost", 5432), "")};
    return tunnel.normalized();
}

// One builder value shared by every changesConnection and commandLine call, so results differ only
// by the draft. keptResultsFollowWhatTheyCameFrom copies it and clears usesConfigFiles to get a
// second shape.
tunnelkit::SSHCommandBuilder builder() {
    return tunnelkit::SSHCommandBuilder(tunnelkit::SSHCommandBuilder::defaultExecutable, true,
                                        "/home/someone");
}

// A row typed only halfway: a listening port without a destination port.
tunnelkit::Uuid addHalfTypedRow(TunnelDraft& draft) {
    const auto id = draft.addForward(Forward::Kind::remote);
    // Both typed flags mark the row as touched. With a listen port but no target port the row
    // cannot become a Forward, so later tests see it left out of makeTunnel yet counted as
    // unsaved.
    draft.editForward(id, [](ForwardDraft& row) {
        row.listenPort = QStringLiteral("9000");
        row.listenPortTyped = true;
        row.targetPortTyped = true;
    });
    return id;
}

} // namespace

class TunnelDraftTests : public QObject {
    Q_OBJECT

  private slots:
    // Only one problem is reported at a time, and with several faults the order of the checks
    // decides which one wins.
    void firstProblemWins() {
        TunnelDraft draft(savedTunnel(), false);
        QCOMPARE(draft.problem(), std::nullopt);
        addHalfTypedRow(draft);
        // The half-typed row and a non-numeric port are both present, and the port's message is
        // the one reported.
        draft.setPort(QStringLiteral("abc"));
        QCOMPARE(draft.problem(), std::optional(QStringLiteral("The port must be a number.")));
        // Some problem is still reported with "+22", but no longer the not-a-number one, so the
        // port text here is not what fails.
        draft.setPort(QStringLiteral("+22"));
        QVERIFY(draft.problem().has_value());
        QVERIFY(draft.problem() != std::optional(QStringLiteral("The port must be a number.")));

        // A second draft without the half-typed row, so only the port and then the host decide the
        // problem.
        TunnelDraft far(savedTunnel(), false);
        far.setPort(QStringLiteral("70000"));
        // 70000 is a number outside 1 to 65535, so the message is the one the command builder
        // gives for invalidPort(70000).
        QCOMPARE(far.problem(), texts::message(tunnelkit::SSHCommandError::invalidPort(70000)));
        // Too large for an int, yet a number all the same: the range is what is wrong with it.
        far.setPort(QStringLiteral(" +099999999999"));
        // The message shows the parsed value, 99999999999, without the blank, the plus sign or the
        // leading zero.
        QCOMPARE(far.problem(), std::optional(QStringLiteral("Port 99999999999 isn't between 1 and 65535.")));
        // The out-of-range port differs from the saved 2222, so it is an unsaved change even
        // though it can't be saved.
        QVERIFY(far.hasUnsavedChanges());
        far.setPort(QStringLiteral("-99999999999"));
        QCOMPARE(far.problem(),
                 std::optional(QStringLiteral("Port -99999999999 isn't between 1 and 65535.")));
        // With the host cleared the missing-host message replaces the port one, so the host check
        // ranks ahead of the port check.
        far.editTunnel([](Tunnel& tunnel) { tunnel.host.clear(); });
        QCOMPARE(far.problem(), texts::message(tunnelkit::SSHCommandError::missingHost()));
    }

    // A new draft from Tunnel::created starts with one empty forward row that converts to nothing,
    // and that row alone is not an unsaved change.
    void untouchedNewDraftHasNothingUnsaved() {
        TunnelDraft draft(Tunnel::created(), true);
        QCOMPARE(draft.forwards().size(), size_t(1));
        QVERIFY(draft.filledForwards().empty());
        QVERIFY(!draft.hasUnsavedChanges());
        QCOMPARE(draft.title(), QStringLiteral("New Tunnel"));
        // A bare tunnel's summary still names where the key comes from and that no jump hosts are
        // used.
        QCOMPARE(draft.summary(), QStringLiteral("key from the SSH agent or config, no jump hosts"));

        addHalfTypedRow(draft);
        QVERIFY2(draft.hasUnsavedChanges(), "a row that does not convert is still unsaved");
        // makeTunnel drops the row that does not convert, so the made record has no forwards while
        // the draft still reports unsaved changes.
        QCOMPARE(draft.makeTunnel().forwards.size(), size_t(0));
    }

    // The expected text shows each rule. The identity file is trimmed and the blank tag between
    // commas is dropped. retryLimit 0 reads as "doesn't retry" and one option counts as 1. The
    // whitespace-only note adds nothing, and the parts are joined by " · ".
    void summaryListsWhatIsSet() {
        Tunnel tunnel = savedTunnel();
        tunnel.identityFile = " ~/.ssh/id_db ";
        tunnel.jumpHosts = "bastion";
        tunnel.isPinned = true;
        tunnel.retryLimit = 0;
        tunnel.options = {{tunnelkit::Uuid::random(), "Compression", "yes"}};
        tunnel.note = " \n";
        TunnelDraft draft(tunnel, false);
        draft.setTags(QStringLiteral("work, ,prod"));
        QCOMPARE(draft.summary(),
                 QStringLiteral("key ~/.ssh/id_db · via bastion · tags work, prod · pinned · "
                                "doesn't retry · SSH options: 1"));
    }

    // A note is an unsaved change that leaves the ssh connection alone, while a forward's listen
    // port, the log file and the host each count as connection changes.
    void onlyConnectionFieldsChangeTheConnection() {
        TunnelDraft draft(savedTunnel(), false);
        draft.editTunnel([](Tunnel& tunnel) { tunnel.note = "staging"; });
        QVERIFY(draft.hasUnsavedChanges());
        QVERIFY(!draft.changesConnection(builder()));

        draft.editForward(draft.forwards().front().id, [](ForwardDraft& row) { row.listenPort = "8081"; });
        QVERIFY(draft.changesConnection(builder()));
        // discardChanges returns the draft to its base between cases, so each edit is judged on
        // its own.
        draft.discardChanges();
        QVERIFY(!draft.hasUnsavedChanges());

        draft.editTunnel([](Tunnel& tunnel) { tunnel.logFile = "/tmp/db.log"; });
        QVERIFY(draft.changesConnection(builder()));
        draft.discardChanges();
        draft.editTunnel([](Tunnel& tunnel) { tunnel.host = "db2.example.com"; });
        QVERIFY(draft.changesConnection(builder()));
    }

    // What the draft keeps of its fields between keystrokes follows each field, the saved tunnel
    // and the builder.
    void keptResultsFollowWhatTheyCameFrom() {
        TunnelDraft draft(savedTunnel(), false);
        // A host containing a space is invalid. Its message is quoted in the isolated style, and
        // hostText shows the text as typed.
        draft.editTunnel([](Tunnel& tunnel) { tunnel.host = "db host"; });
        QCOMPARE(draft.hostText(), QStringLiteral("db host"));
        QCOMPARE(draft.problem(),
                 texts::message(tunnelkit::SSHCommandError::invalidHost(), texts::Quoting::isolated));
        // One edit fixes the host and changes the name and note together. The problem must clear
        // and the title must show the name trimmed, so nothing derived may stay stale.
        draft.editTunnel([](Tunnel& tunnel) {
            tunnel.host = "db2.example.com";
            tunnel.name = " renamed ";
            tunnel.note = "a note";
        });
        QCOMPARE(draft.problem(), std::nullopt);
        QCOMPARE(draft.title(), QStringLiteral("renamed"));
        QVERIFY(draft.summary().endsWith(QStringLiteral("note")));
        // A whitespace-only note counts as no note, so "note" leaves the end of the summary.
        draft.editTunnel([](Tunnel& tunnel) { tunnel.note = " \n"; });
        QVERIFY(!draft.summary().endsWith(QStringLiteral("note")));

        auto withoutConfig = builder();
        withoutConfig.usesConfigFiles = false;
        // Going builder, then withoutConfig, then builder again checks that the command line is
        // rebuilt when the builder changes and again when it changes back. Each time it must equal
        // a fresh invocation of the made tunnel.
        for (const auto& shaping : {builder(), withoutConfig, builder()}) {
            QCOMPARE(draft.commandLine(shaping),
                     std::optional(
                         QString::fromStdString(shaping.invocation(draft.makeTunnel())->displayCommand)));
        }
        QVERIFY(draft.changesConnection(builder()));

        // Saved elsewhere as the user has it: nothing is left to save.
        Tunnel moved = draft.base();
        // The moved record carries what the user made. Nothing is unsaved afterwards although the
        // typed name still has spaces around it, so those spaces do not count as a difference.
        moved.host = "db2.example.com";
        moved.name = "renamed";
        moved.note = " \n";
        draft.rebase(moved);
        QVERIFY(!draft.changesConnection(builder()));
        QVERIFY(!draft.hasUnsavedChanges());
    }

    // The views take the host as the field gave it, or as UTF-8 gives it back where the two differ.
    void hostTextIsTheHostReadBack() {
        TunnelDraft draft(savedTunnel(), false);
        for (const QString& typed :
             {QStringLiteral("h\u0301\u0301"), QChar::ByteOrderMark + QStringLiteral("db"),
              QChar(0xD800) + QStringLiteral("db"), QStringLiteral("db") + QChar(0xDC00)}) {
            // The cases are combining marks, a leading byte order mark, and a lone high or low
            // surrogate. A lone surrogate has no UTF-8 form, so the stored std::string read back
            // can differ from the typed text, and hostText is compared with that read-back.
            draft.setHost(typed);
            // The stored host is the UTF-8 conversion of exactly the text given to setHost.
            QCOMPARE(draft.tunnel().host, typed.toStdString());
            QCOMPARE(draft.hostText(), QString::fromStdString(draft.tunnel().host));
        }
    }

    void rebaseKeepsTheUsersFieldsAndFollowsTheRest() {
        const Tunnel saved = savedTunnel();
        TunnelDraft draft(saved, false);
        draft.editTunnel([](Tunnel& tunnel) { tunnel.note = "mine"; });
        // The spy starts after the note edit, so it counts only what the rebase emits.
        QSignalSpy changed(&draft, &TunnelDraft::changed);

        Tunnel outside = saved;
        outside.name = "database";
        outside.host = "db.internal";
        // The user changed only the note, so the outside name and host are taken over, the note
        // stays "mine", and the outside record becomes the base.
        draft.rebase(outside);
        QCOMPARE(draft.tunnel().name, std::string("database"));
        QCOMPARE(draft.tunnel().host, std::string("db.internal"));
        QCOMPARE(draft.tunnel().note, std::string("mine"));
        QVERIFY(draft.base() == outside);
        QCOMPARE(changed.count(), 1);

        // Rebasing onto the record that is already the base changes nothing and emits no further
        // signal.
        draft.rebase(outside);
        QCOMPARE(changed.count(), 1);
    }

    // A port that is not a number leaves the made record equal to the saved one, yet it is a change:
    // it used to show no bar and no problem, and to be thrown away by a rebase and at quit.
    void rebaseKeepsAPortThatIsNotANumber() {
        Tunnel saved = savedTunnel();
        // With the saved port cleared, the unparsable "22a" makes the same record as saved, so the
        // port text is the only difference.
        saved.port.reset();
        TunnelDraft draft(saved, false);
        draft.setPort(QStringLiteral("22a"));
        QVERIFY(draft.makeTunnel() == saved.normalized());
        QVERIFY(draft.hasUnsavedChanges());
        QCOMPARE(draft.problem(), std::optional(QStringLiteral("The port must be a number.")));
        // A blank port means no port, which equals the saved one, so nothing is left unsaved.
        draft.setPort(QStringLiteral(" "));
        QVERIFY(!draft.hasUnsavedChanges());
        draft.setPort(QStringLiteral("22a"));

        Tunnel outside = saved;
        outside.name = "renamed";
        outside.port = 2200;
        // The outside port 2200 does not overwrite the typed "22a", while the outside name is
        // still taken over.
        draft.rebase(outside);
        QCOMPARE(draft.port(), QStringLiteral("22a"));
        QCOMPARE(draft.tunnel().name, std::string("renamed"));
    }

    // A half-typed row is left out of the made record, so the forwards used to compare equal to the
    // saved ones and the rows were rebuilt without it.
    void rebaseKeepsAHalfTypedRow() {
        const Tunnel saved = savedTunnel();
        TunnelDraft draft(saved, false);
        const auto row = addHalfTypedRow(draft);

        Tunnel outside = saved;
        outside.note = "changed elsewhere";
        // The half-typed row survives the rebase at the end of the rows, with its id and its typed
        // listen port, while the outside note is taken.
        draft.rebase(outside);
        QCOMPARE(draft.forwards().size(), size_t(2));
        QCOMPARE(draft.forwards().back().id, row);
        QCOMPARE(draft.forwards().back().listenPort, QStringLiteral("9000"));
        QCOMPARE(draft.tunnel().note, std::string("changed elsewhere"));

        // Untouched rows still follow a change of the saved forwards.
        TunnelDraft untouched(saved, false);
        untouched.editTunnel([](Tunnel& tunnel) { tunnel.note = "mine"; });
        Tunnel moved = saved;
        // Only the saved forward's listen port moves, to 18080.
        moved.forwards.front().listen = Endpoint::tcp("localhost", 18080);
        untouched.rebase(moved);
        // The untouched row shows the moved port, while the user's note stays "mine".
        QCOMPARE(untouched.forwards().front().listenPort, QStringLiteral("18080"));
        QCOMPARE(untouched.tunnel().note, std::string("mine"));
    }
};

// Runs the slots without a GUI application. The moc include supplies the meta-object code that
// Q_OBJECT needs for a class defined in a .cpp file.
QTEST_GUILESS_MAIN(TunnelDraftTests)
#include "TunnelDraftTests.moc"
